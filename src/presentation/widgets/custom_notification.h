#pragma once
// Short notices over whatever screen is open: success, error, information and warning.
// QML: CustomNotification.showSuccess(someItem, "Saved"). The item (or a dialog, a drawer) finds
// the window whose notification layer shows the notice; the layer is made on first use.
// A notice about the same `topic` as one still shown takes that one's place (every result of the
// synchronisation with the back office, of one section's download, of one language's test
// print); without a topic, notices stack.

#include <QObject>
#include <QString>

#include "presentation/widgets/notification_queue.h"

class QQuickItem;

namespace kelvu {

class CustomNotification : public QObject {
  Q_OBJECT
  Q_PROPERTY(NotificationQueue* queue READ queue CONSTANT)
  Q_PROPERTY(QString syncTopic READ syncTopic CONSTANT)

 public:
  using QObject::QObject;

  // Shows one notice of the kind in the window of `context` and returns at once. The notices
  // stack clear of the control last pressed or typed into in that window. While a screen cover
  // (the passcode lock) is up, a notice whose context is not the cover's own (a null context
  // included: a notice about the till) waits until it is lifted.
  static void show(QQuickItem* context, NotificationKind kind, const QString& message,
                   const QString& topic = {});

  // The topic of every notice that tells how a synchronisation with the back office went. A
  // section's own download (price types, products) tells its outcome under a topic of its own,
  // so that neither takes the other's place and is read for it.
  static constexpr auto kSyncTopic = "synchronisation";

  NotificationQueue* queue() const { return &NotificationQueue::instance(); }

  static QString syncTopic() { return QString::fromLatin1(kSyncTopic); }

  Q_INVOKABLE void showSuccess(QObject* context, const QString& message,
                               const QString& topic = {}) {
    show(itemOf(context), NotificationKind::Success, message, topic);
  }
  Q_INVOKABLE void showError(QObject* context, const QString& message, const QString& topic = {}) {
    show(itemOf(context), NotificationKind::Error, message, topic);
  }
  Q_INVOKABLE void showInfo(QObject* context, const QString& message, const QString& topic = {}) {
    show(itemOf(context), NotificationKind::Info, message, topic);
  }
  Q_INVOKABLE void showWarning(QObject* context, const QString& message,
                               const QString& topic = {}) {
    show(itemOf(context), NotificationKind::Warning, message, topic);
  }

  // The item a notice about `context` is shown for: the item itself, or what a dialog or a
  // drawer (a popup, which is no item) shows.
  static QQuickItem* itemOf(QObject* context);

  // Where the notice layer's stack of `height` in the column from `left`, `width` wide, starts
  // (see NoticePlacement), clear of the layer's `cause`.
  Q_INVOKABLE qreal stackTop(QQuickItem* layer, qreal left, qreal width, qreal height) const;

  // Tells screen readers that a notice has come: it is shown, and it is an alert to read out
  // (the notice item declares itself a notification named by its message).
  Q_INVOKABLE void announce(QQuickItem* notice);

 private:
  // The window's notice layer, made on first use; null without a window or an engine.
  static QQuickItem* ensureLayer(QQuickItem* context);
};

}  // namespace kelvu
