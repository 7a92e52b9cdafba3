#pragma once
// The flag behind a confirmation layer: the screen that owns the panel shows and hides it.

#include <QObject>

namespace kelvu {

class ConfirmationController : public QObject {
  Q_OBJECT
  Q_PROPERTY(bool visible READ isVisible NOTIFY visibleChanged)

 public:
  using QObject::QObject;
  bool isVisible() const { return m_visible; }
  Q_INVOKABLE void show() { set(true); }
  Q_INVOKABLE void hide() { set(false); }

 signals:
  void visibleChanged();

 private:
  void set(bool visible) {
    if (m_visible == visible) return;
    m_visible = visible;
    emit visibleChanged();
  }
  bool m_visible = false;
};

}  // namespace kelvu
