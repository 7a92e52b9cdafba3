// Entry of every test executable: a Qt application around GoogleTest.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/injector.h"
#include "support/async.h"
#include "support/own_display.h"
#include "support/paths.h"
#include "support/qml_warnings.h"

const char* kelvuTestLabel();
bool kelvuTestDrawsWithOpenGL();

int main(int argc, char** argv) {
  bool listing = false;
  bool pictures = !qEnvironmentVariableIsEmpty("KELVU_SHOT_DIR");
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--gtest_list_tests") == 0) listing = true;
    if (std::strncmp(argv[i], "--gtest_filter=", 15) == 0 && std::strstr(argv[i], "Screenshots"))
      pictures = true;
  }
  // ui tests draw real windows (xcb, under Xvfb); listing tests and every other test must work
  // without a display.
  const bool ui = std::strcmp(kelvuTestLabel(), "ui") == 0;
  // Each ui test process gets an X server of its own, so that ui tests run side by side: the
  // keyboard focus, the pointer and the window tree are per display.
  // Windows are drawn with Qt's software scene graph, and so are the programs the walks start
  // (they inherit the environment): through Mesa's software OpenGL every frame of the whole
  // window took the processor, most of a screen test's time, and the X server's own OpenGL took
  // a third of its start. The software scene graph draws no shader effects (masks, shadows), so
  // pictures for people to look at (the screenshot cases, KELVU_SHOT_DIR) are drawn through
  // OpenGL as a till draws them, and so is every test of a file with the line
  // "// ctest-renderer: opengl": those that read such effects' pixels, and one walk, so that the
  // path stays tested.
  const bool software = ui && !pictures && !kelvuTestDrawsWithOpenGL();
  if (software) setenv("QT_QUICK_BACKEND", "software", 1);
  kelvu::test::OwnDisplay display;
  if (ui && !listing) display.start(/*openGL=*/!software);
  // The first window makes Qt's accessibility bridge ask for the session bus, and with none
  // named libdbus launched a bus daemon on this process's X server: 0.15 s of processor time
  // for a bus that offers no accessibility bus, so the bridge stayed off all the same. An
  // address of no known kind fails at once, without a daemon. Tests that need a bus start
  // their own and name it (the walks, the keyring tests); the program a walk starts is not
  // given this one.
  if (ui) setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 0);
  if (listing || !ui || !std::getenv("DISPLAY"))
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
  else
    setenv("QT_QPA_PLATFORM", "xcb", 1);
  setenv("QT_QUICK_CONTROLS_STYLE", "Material", 0);
  // Tests never touch the real user's folders, nor each other's: a test process of one checkout
  // may run beside the same test of another, and the documents folder holds the database.
  // The font and shader caches stay shared: they only make start-up faster.
  QTemporaryDir home;
  if (home.isValid()) {
    if (const char* real = std::getenv("HOME"); real && !std::getenv("XDG_CACHE_HOME"))
      setenv("XDG_CACHE_HOME", (std::string(real) + "/.cache").c_str(), 1);
    setenv("HOME", qPrintable(home.path()), 1);
  }
  // Compiled QML is kept in one folder of the build for every test process and every program
  // a walk starts (they inherit the variable): under the fresh home each process compiled the
  // whole QML tree again. The toolkit uses an entry only while its file, the C++ types it
  // names and the toolkit itself are unchanged, and replaces one by renaming a finished file,
  // so processes writing at once never read a half-written entry.
  setenv("QML_DISK_CACHE_PATH", qPrintable(kelvu::test::binaryDir() + QStringLiteral("/qml-cache")),
         0);
  QStandardPaths::setTestModeEnabled(true);
#ifdef KELVU_TEST_GUI_APPLICATION
  QGuiApplication app(argc, argv);
#else
  // The tests below the screens show no window: they start without a platform plugin.
  QCoreApplication app(argc, argv);
#endif
  QCoreApplication::setApplicationName(QStringLiteral("Kelvu"));
  ::testing::InitGoogleTest(&argc, argv);
  // A QML warning (a binding loop, a type error, a picture that does not load) fails the test
  // that caused it. KELVU_FAIL_ON_QML_WARNINGS=0 only lists them, to see them all at once.
  if (qEnvironmentVariable("KELVU_FAIL_ON_QML_WARNINGS") != QLatin1String("0"))
    kelvu::test::failOnQmlWarnings();
  const int failed = RUN_ALL_TESTS();
  // A test may end with a write still on the database thread (a holder's last event handled
  // after the test's own check held): let it finish while the program is whole. At exit it ran
  // on after the crypto library had shut down, and the process crashed after passing.
  if (!kelvu::test::waitUntil([] { return kelvu::test::isIdle(); }, std::chrono::seconds(10)))
    std::fprintf(stderr, "Still busy 10 s after the last test; leaving anyway\n");
  // What the tests left in the registry (databases with their threads, state holders with
  // timers and network access) goes while the application still runs: at the static
  // destruction after it, a test process could crash on its way out after passing.
  kelvu::appInjector().reset();
  return failed != 0 || kelvu::test::qmlWarningCount() > 0 ? 1 : 0;
}
