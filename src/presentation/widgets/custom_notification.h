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

  static void showSuccess(QQuickItem* context, const QString& message);
  static void showError(QQuickItem* context, const QString& message);
  static void showInfo(QQuickItem* context, const QString& message);
  static void showWarning(QQuickItem* context, const QString& message);

  NotificationQueue* queue() const { return &NotificationQueue::instance(); }

  // The QML face of the four operations above.
  Q_INVOKABLE void success(QQuickItem* context, const QString& message) {
    showSuccess(context, message);
  }
  Q_INVOKABLE void error(QQuickItem* context, const QString& message) {
    showError(context, message);
  }
  Q_INVOKABLE void info(QQuickItem* context, const QString& message) { showInfo(context, message); }
  Q_INVOKABLE void warning(QQuickItem* context, const QString& message) {
    showWarning(context, message);
  }

 private:
  static void showNotification(QQuickItem* context, NotificationKind kind, const QString& message);
  static void ensureLayer(QQuickItem* context);
};

}  // namespace kelvu
