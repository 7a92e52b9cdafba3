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
  // The picture is of the window once the start-up check has decided where to go: the first
  // frames, taken while the program still prepares its data, would show a page half made.
  ASSERT_TRUE(test::waitUntil([&] { return app.log().contains("[AuthBloc]"); }, 30s))
      << app.log().toStdString();
  // Xvfb has no window manager: the window sits at the top-left corner of the screen. Its
  // first frames are drawn once the picture there has something on it and stays the same.
  QImage shot;
  const auto drawn = [&] {
    const QImage previous = shot;
    shot = QGuiApplication::primaryScreen()->grabWindow(0).toImage().copy(0, 0, 1280, 800);
    if (shot.isNull() || shot != previous) return false;
    const QRgb first = shot.pixel(0, 0);
    for (int y = 0; y < shot.height(); y += 8)
      for (int x = 0; x < shot.width(); x += 8)
        if (shot.pixel(x, y) != first) return true;
    return false;
  };
  ASSERT_TRUE(test::waitUntil(drawn, 30s)) << "the window drew nothing";
  EXPECT_EQ(app.process().state(), QProcess::Running);
  EXPECT_FALSE(QFile::exists(app.workDir() + "/debug_log_flutter.txt"));
  EXPECT_TRUE(shot.save(test::screenshotDir() + "/app_window.png"));
}
