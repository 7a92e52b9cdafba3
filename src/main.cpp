#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickStyle>
#include <cstdio>

#include "core/logging.h"
#include "root_view.h"
#include "startup.h"
#include "version.h"

namespace {

QCoro::Task<> start(QQmlApplicationEngine& engine) {
  try {
    co_await kelvu::runStartup(kelvu::productionStartupSteps([&engine] {
      if (!kelvu::runRootView(engine)) QCoreApplication::exit(1);
    }));
  } catch (const std::exception& e) {
    kelvu::devLogError(QStringLiteral("start-up failed: ") + QString::fromUtf8(e.what()));
    QCoreApplication::exit(1);
  }
}

}  // namespace

int main(int argc, char* argv[]) {
  QGuiApplication app(argc, argv);
  QGuiApplication::setApplicationName(QStringLiteral("Kelvu"));
  QGuiApplication::setOrganizationName(QStringLiteral("Kelvu"));
  QGuiApplication::setApplicationVersion(QStringLiteral(KELVU_VERSION));
  QQuickStyle::setStyle(QStringLiteral("Material"));
  QQmlApplicationEngine engine;
  QMetaObject::invokeMethod(&app, [&engine] { start(engine); }, Qt::QueuedConnection);
  return app.exec();
}
