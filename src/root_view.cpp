#include "root_view.h"

#include <QQuickWindow>

namespace kelvu {

bool runRootView(QQmlApplicationEngine& engine) {
  engine.load(QUrl(QStringLiteral("qrc:/qml/Main.qml")));
  if (engine.rootObjects().isEmpty()) return false;
  if (auto* window = qobject_cast<QQuickWindow*>(engine.rootObjects().constFirst())) {
    // Listed in the taskbar: never a tool or splash window.
    window->setFlags(window->flags() & ~(Qt::Tool | Qt::SplashScreen));
    if (!window->isVisible()) window->show();
  }
  return true;
}

}  // namespace kelvu
