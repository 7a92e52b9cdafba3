#pragma once
// Whether the windows draw shader effects. Qt's software scene graph (asked for with
// QT_QUICK_BACKEND=software, and taken where OpenGL cannot start) draws none: an item whose
// layer goes through an effect (a shadow, a mask) is not drawn at all there, so the screens
// draw such items plainly instead.

#include <QObject>

namespace kelvu {

class GraphicsEffects : public QObject {
  Q_OBJECT
  Q_PROPERTY(bool drawn READ drawn CONSTANT)
 public:
  using QObject::QObject;
  static bool drawn();
};

}  // namespace kelvu
