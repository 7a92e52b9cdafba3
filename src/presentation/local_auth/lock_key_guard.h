#pragma once
// While the passcode lock is up, keys reach only the lock itself: the application's hotkeys are
// held, shortcuts are refused, and key and input-method events for items outside the lock are
// dropped, whichever item has the focus. The lock's own items are the window's screen cover
// (accessible_reach.h) meanwhile. The focus itself is watched: a screen beneath that takes it (a
// layout made anew when the window is turned or resized) is reported, for the lock to take it
// back. The QML type "LockKeyGuard" of "Kelvu.LocalAuth".

#include <QObject>
#include <QPointer>
#include <QQuickItem>

namespace kelvu {

class LockKeyGuard : public QObject {
  Q_OBJECT
  Q_PROPERTY(bool active READ isActive WRITE setActive NOTIFY activeChanged)
  // The lock's own items: keys for them pass.
  Q_PROPERTY(QQuickItem* allowed READ allowed WRITE setAllowed NOTIFY allowedChanged)
 public:
  explicit LockKeyGuard(QObject* parent = nullptr);
  ~LockKeyGuard() override;

  bool isActive() const { return m_active; }
  void setActive(bool active);
  QQuickItem* allowed() const { return m_allowed; }
  void setAllowed(QQuickItem* item);

 signals:
  void activeChanged();
  void allowedChanged();
  // The keyboard focus went to an item outside the lock.
  void focusEscaped();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void updateCover();
  void watchFocus();
  void onFocusMoved();
  bool m_active = false;
  QPointer<QQuickItem> m_allowed;
  // The cover this guard set, to lift only its own.
  QPointer<QQuickItem> m_coverSet;
  QMetaObject::Connection m_focusWatch;
};

}  // namespace kelvu
