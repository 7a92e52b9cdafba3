#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickStyle>
#include <cstdio>

#include "core/logging.h"
#include "core/memory_release.h"
#include "run_root_view.h"
#include "startup.h"
#include "startup_failure.h"
#include "version.h"

namespace {

// Qt Quick gathers small pictures into one shared texture sized to the window rounded up to
// powers of two: 2048x1024 at 1280x800, 2048x2048 at full HD. A software OpenGL holds all of it
// in the program's own memory (8 or 16 MB) from the first picture shown. A picture that does
// not fit a smaller one gets a texture of its own, so the smaller one costs only the memory the
// till's pictures use and at most a few more draw calls.
void limitSharedPictureTexture() {
  if (!qEnvironmentVariableIsSet("QSG_ATLAS_WIDTH")) qputenv("QSG_ATLAS_WIDTH", "512");
  if (!qEnvironmentVariableIsSet("QSG_ATLAS_HEIGHT")) qputenv("QSG_ATLAS_HEIGHT", "512");
}

// The key gate tells a scanner from a person by the X server's key stamps and a round trip to
// it (presentation/widgets/key_gate.h): where an X server is reachable, inside a Wayland
// session too (its X server), the till runs on it. A platform chosen by hand is kept.
void preferX() {
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM") && !qEnvironmentVariableIsEmpty("DISPLAY"))
    qputenv("QT_QPA_PLATFORM", "xcb");
}

QCoro::Task<> start(QQmlApplicationEngine& engine) {
  try {
    co_await kelvu::runStartup(kelvu::productionStartupSteps([&engine] {
      if (!kelvu::runRootView(engine)) QCoreApplication::exit(1);
    }));
  } catch (...) {
    const auto failure = kelvu::describeStartupFailure(std::current_exception());
    kelvu::devLogError(QStringLiteral("start-up failed: ") + failure.detail);
    // The cashier sees what failed; the run ends, with status 1, when the window is closed.
    if (!kelvu::showStartupFailure(engine, failure, [] { QCoreApplication::exit(1); }))
      QCoreApplication::exit(1);
  }
}

}  // namespace

int main(int argc, char* argv[]) {
  kelvu::limitFreedMemoryKept();
  limitSharedPictureTexture();
  preferX();
  QGuiApplication app(argc, argv);
  QGuiApplication::setApplicationName(QStringLiteral("Kelvu"));
  QGuiApplication::setOrganizationName(QStringLiteral("Kelvu"));
  QGuiApplication::setApplicationVersion(QStringLiteral(KELVU_VERSION));
  QQuickStyle::setStyle(QStringLiteral("Material"));
  QQmlApplicationEngine engine;
  QMetaObject::invokeMethod(
      &app, [&engine] { start(engine); }, Qt::QueuedConnection);
  return app.exec();
}
