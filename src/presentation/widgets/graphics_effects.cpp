#include "presentation/widgets/graphics_effects.h"

#include <QQuickWindow>

namespace kelvu {

bool GraphicsEffects::drawn() {
  // Known from the first window on: the scene graph is chosen when it is made, and the software
  // one is also taken, without being asked for, where OpenGL cannot start.
  const QString backend = QQuickWindow::sceneGraphBackend();
  return backend != QLatin1String("software") && backend != QLatin1String("openvg");
}

}  // namespace kelvu

#include "moc_graphics_effects.cpp"
