#include "presentation/widgets/custom_notification.h"

#include <QAccessible>
#include <QGuiApplication>
#include <QPointer>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <utility>

#include "core/logging.h"
#include "presentation/widgets/accessible_reach.h"
#include "presentation/widgets/notice_cause.h"
#include "presentation/widgets/notice_placement.h"

namespace kelvu {

namespace {
const char* const kLayerName = "kelvuNotificationLayer";
// Above the controls' popup overlay, so notices stay visible over open dialogs.
constexpr qreal kLayerZ = 1e7;

// The notices about the till beneath a screen cover (the passcode lock), kept from the screen
// while it is up and shown once it is lifted. Those on screen when it comes up are taken off
// and wait too: a locked till shows nothing of what was done on it. Only the newest few wait,
// each message once: more would only push each other out at the unlock.
class NoticeHold : public QObject {
 public:
  struct Held {
    QPointer<QQuickItem> context;
    NotificationKind kind;
    QString message;
    QString topic;
  };

  static NoticeHold& instance() {
    static NoticeHold* one = new NoticeHold;  // lives as long as the process
    return *one;
  }
  bool holding() const { return m_covered; }
  // A newer notice about the same topic takes the older one's place, as it would on screen.
  void hold(QQuickItem* context, NotificationKind kind, const QString& message,
            const QString& topic) {
    m_held.removeIf([&](const Held& h) {
      return h.message == message || (!topic.isEmpty() && h.topic == topic);
    });
    m_held.append({context, kind, message, topic});
    while (m_held.size() > NotificationQueue::kMaxVisible) m_held.removeFirst();
  }

 private:
  NoticeHold() {
    connect(&ScreenCover::instance(), &ScreenCover::changed, this, &NoticeHold::coverChanged);
  }
  void coverChanged() {
    const bool covered = ScreenCover::instance().item() != nullptr;
    if (covered == m_covered) return;
    m_covered = covered;
    NotificationQueue& queue = NotificationQueue::instance();
    if (covered) {
      for (const auto& notice : queue.notices())
        if (!notice.leaving) hold(nullptr, notice.kind, notice.message, notice.topic);
      queue.clear();
      return;
    }
    for (const Held& held : std::exchange(m_held, {}))
      CustomNotification::show(held.context, held.kind, held.message, held.topic);
  }

  bool m_covered = false;
  QList<Held> m_held;
};
}  // namespace

void CustomNotification::show(QQuickItem* context, NotificationKind kind, const QString& message,
                              const QString& topic) {
  NoticeHold& hold = NoticeHold::instance();
  if (hold.holding() && !ScreenCover::instance().holds(context)) {
    hold.hold(context, kind, message, topic);
    return;
  }
  // A notice nobody sees is a failure told to no one: one about an item no window shows (yet)
  // goes to the window that has the keyboard.
  if (!context || !context->window()) {
    auto* focused = qobject_cast<QQuickWindow*>(QGuiApplication::focusWindow());
    if (focused) context = focused->contentItem();
  }
  if (QQuickItem* layer = ensureLayer(context))
    layer->setProperty("cause", QVariant::fromValue(NoticeCause::lastIn(context->window())));
  NotificationQueue::instance().show(kind, message, topic);
}

QQuickItem* CustomNotification::itemOf(QObject* context) {
  if (auto* item = qobject_cast<QQuickItem*>(context)) return item;
  if (!context) return nullptr;
  // A popup shows its content in the window it opens over, or will.
  for (const char* shown : {"contentItem", "parent"})
    if (auto* item = context->property(shown).value<QQuickItem*>(); item && item->window())
      return item;
  return nullptr;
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
