#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickStyle>
#include <cstdio>

#include "core/logging.h"
#include "core/memory_release.h"
#include "root_view.h"
#include "startup.h"
#include "startup_failure.h"
#include "version.h"

namespace {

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
