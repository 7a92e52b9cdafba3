#pragma once
// Short notices over whatever screen is open: success, error, information and warning.
// QML: CustomNotification.showSuccess(someItem, "Saved"). The item finds the window whose
// notification layer shows the notice; the layer is made on first use.

#include <QObject>
#include <QString>

#include "presentation/widgets/notification_queue.h"

class QQuickItem;

namespace kelvu {

class CustomNotification : public QObject {
  Q_OBJECT
  Q_PROPERTY(NotificationQueue* queue READ queue CONSTANT)

 public:
  using QObject::QObject;

  // Shows one notice of the kind in the window of `context` and returns at once. The notices
  // stack clear of the control last pressed or typed into in that window. While a screen cover
  // (the passcode lock) is up, a notice whose context is not the cover's own (a null context
  // included: a notice about the till) waits until it is lifted.
  static void show(QQuickItem* context, NotificationKind kind, const QString& message);

  NotificationQueue* queue() const { return &NotificationQueue::instance(); }

  Q_INVOKABLE void showSuccess(QQuickItem* context, const QString& message) {
    show(context, NotificationKind::Success, message);
  }
  Q_INVOKABLE void showError(QQuickItem* context, const QString& message) {
    show(context, NotificationKind::Error, message);
  }
  Q_INVOKABLE void showInfo(QQuickItem* context, const QString& message) {
    show(context, NotificationKind::Info, message);
  }
  Q_INVOKABLE void showWarning(QQuickItem* context, const QString& message) {
    show(context, NotificationKind::Warning, message);
  }

  // Tells screen readers that a notice has come: it is shown, and it is an alert to read out
  // (the notice item declares itself a notification named by its message).
  Q_INVOKABLE void announce(QQuickItem* notice);

 private:
  // The window's notice layer, made on first use; null without a window or an engine.
  static QQuickItem* ensureLayer(QQuickItem* context);
};

}  // namespace kelvu
