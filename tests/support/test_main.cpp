// Entry of every test executable: a Qt application around GoogleTest.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QStandardPaths>
#include <cstdlib>
#include <cstring>

const char* kelvuTestLabel();

int main(int argc, char** argv) {
  bool listing = false;
  for (int i = 1; i < argc; ++i)
    if (std::strcmp(argv[i], "--gtest_list_tests") == 0) listing = true;
  // ui tests draw real windows (xcb, under Xvfb); listing tests and every other test must work
  // without a display.
  const bool ui = std::strcmp(kelvuTestLabel(), "ui") == 0;
  if (listing || !ui || !std::getenv("DISPLAY"))
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
  else
    setenv("QT_QPA_PLATFORM", "xcb", 1);
  setenv("QT_QUICK_CONTROLS_STYLE", "Material", 0);
  // Tests never touch the real user's folders.
  QStandardPaths::setTestModeEnabled(true);
  QGuiApplication app(argc, argv);
  QGuiApplication::setApplicationName(QStringLiteral("Kelvu"));
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
