#include "presentation/widgets/custom_notification.h"

#include <QAccessible>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>

#include "core/logging.h"
#include "presentation/widgets/notice_cause.h"
#include "presentation/widgets/notice_placement.h"

namespace kelvu {

namespace {
const char* const kLayerName = "kelvuNotificationLayer";
// Above the controls' popup overlay, so notices stay visible over open dialogs.
constexpr qreal kLayerZ = 1e7;
}  // namespace

void CustomNotification::show(QQuickItem* context, NotificationKind kind, const QString& message,
                              const QString& topic) {
  if (QQuickItem* layer = ensureLayer(context))
    layer->setProperty("cause", QVariant::fromValue(NoticeCause::lastIn(context->window())));
  NotificationQueue::instance().show(kind, message, topic);
}

qreal CustomNotification::stackTop(QQuickItem* layer, qreal left, qreal width,
                                   qreal height) const {
  auto* cause = layer ? layer->property("cause").value<QQuickItem*>() : nullptr;
  return NoticePlacement::stackTop(layer, cause, left, width, height);
}

void CustomNotification::announce(QQuickItem* notice) {
  if (!notice) return;
  // A notice is made shown, so the layer says nothing of it by itself; readers present a
  // notification when it turns up shown.
  QAccessibleEvent shown(notice, QAccessible::ObjectShow);
  QAccessible::updateAccessibility(&shown);
  QAccessibleEvent alert(notice, QAccessible::Alert);
  QAccessible::updateAccessibility(&alert);
}

QQuickItem* CustomNotification::ensureLayer(QQuickItem* context) {
  if (!context || !context->window()) return nullptr;
  QQuickItem* root = context->window()->contentItem();
  if (auto* layer =
          root->findChild<QQuickItem*>(QLatin1String(kLayerName), Qt::FindDirectChildrenOnly))
    return layer;
  // An item the toolkit made itself (a window's own content item) has no engine of its own;
  // the window, or one of the item's ancestors, was made by one.
  QQmlEngine* engine = qmlEngine(context);
  if (!engine) engine = qmlEngine(context->window());
  for (QQuickItem* up = context->parentItem(); !engine && up; up = up->parentItem())
    engine = qmlEngine(up);
  if (!engine) {
    devLogError(QStringLiteral("No notification layer: the window was not made by QML"),
                QStringLiteral("CustomNotification"));
    return nullptr;
  }
  QQmlComponent component(engine,
                          QUrl(QStringLiteral("qrc:/presentation/widgets/NotificationLayer.qml")));
  QObject* made = component.create(engine->rootContext());
  auto* layer = qobject_cast<QQuickItem*>(made);
  if (!layer) {
    devLogError(QStringLiteral("Notification layer failed: ") + component.errorString(),
                QStringLiteral("CustomNotification"));
    delete made;
    return nullptr;
  }
  layer->setObjectName(QLatin1String(kLayerName));
  layer->setParent(root);
  layer->setParentItem(root);
  layer->setZ(kLayerZ);
  return layer;
}

}  // namespace kelvu

#include "moc_custom_notification.cpp"
