// ctest-label: ui
#include <gtest/gtest.h>

#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>

#include "support/app_process.h"
#include "support/async.h"
#include "support/paths.h"

using namespace kelvu;
using namespace std::chrono_literals;

TEST(AppWindow, StartsWithTheKelvuWindowAndNoStartupLog) {
  test::AppProcess app;
  app.start();
  ASSERT_TRUE(app.process().waitForStarted(10000));
  quint64 window = 0;
  ASSERT_TRUE(test::waitUntil([&] { return (window = test::AppProcess::findWindow("Kelvu")) != 0; }, 30s))
      << "no window titled Kelvu appeared";
  test::pump(1500ms);  // let the first frames render
  EXPECT_EQ(app.process().state(), QProcess::Running);
  EXPECT_FALSE(QFile::exists(app.workDir() + "/debug_log_flutter.txt"));

  // Xvfb has no window manager: the window sits at the top-left corner of the screen.
  const QImage shot = QGuiApplication::primaryScreen()->grabWindow(0).toImage().copy(0, 0, 1280, 800);
  ASSERT_FALSE(shot.isNull());
  EXPECT_TRUE(shot.save(test::screenshotDir() + "/app_window.png"));
}
