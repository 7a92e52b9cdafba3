#include "presentation/widgets/scan_target.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QQuickItem>
#include <QQuickWindow>

#include "core/logging.h"
#include "generated/messages.h"
#include "presentation/widgets/accessible_reach.h"
#include "presentation/widgets/custom_notification.h"
#include "presentation/widgets/key_gate.h"

namespace kelvu {

namespace {

// The item that decides what a code scanned now in the window becomes.
struct Place {
  QQuickItem* item = nullptr;
  // The target it declares; none for a popup or question in the way, or when nothing decides.
  ScanTarget* target = nullptr;
  bool asked = false;  // a popup or a question in the way
};

QList<ScanTarget*>& declaredTargets() {
  static QList<ScanTarget*> all;
  return all;
}

template <typename T>
T* attached(QQuickItem* item) {
  return qobject_cast<T*>(qmlAttachedPropertiesObject<T>(item, false));
}

bool inPopup(const QQuickItem* item) {
  for (; item; item = item->parentItem())
    if (item->inherits("QQuickPopupItem")) return true;
  return false;
}

// Whether the popup is on its way out: it still shows while its exit transition runs, but the
// keyboard has gone back to what it covered (a receipt closed just before the next scan).
bool closing(const QObject* popup) {
  const auto* exit = popup->property("exit").value<QObject*>();
  return exit && exit->property("running").toBool();
}

// The item of the modal popup drawn on top of the window, or null when none is open.
QQuickItem* topModalPopup(QQuickWindow* window) {
  QQuickItem* top = nullptr;
  for (QQuickItem* layer : window->contentItem()->childItems()) {
    if (!layer->inherits("QQuickOverlay")) continue;
    for (QQuickItem* item : layer->childItems()) {
      const QObject* popup = item->parent();
      if (item->inherits("QQuickPopupItem") && item->isVisible() && popup &&
          popup->property("modal").toBool() && !closing(popup) && (!top || item->z() >= top->z()))
        top = item;
    }
  }
  return top;
}

// The shown place drawn on top of the window that takes codes or refuses them, or null.
QQuickItem* topTarget(QQuickWindow* window) {
  QQuickItem* top = nullptr;
  for (ScanTarget* target : declaredTargets()) {
    auto* item = qobject_cast<QQuickItem*>(target->parent());
    if (!target->isEnabled() || !item || item->window() != window || !item->isVisible()) continue;
    if (!top || accessibleReach::drawnBeneath(top, item)) top = item;
  }
  return top;
}

Place placeIn(QQuickWindow* window) {
  QQuickItem* start = window->activeFocusItem();
  // No control has the keyboard (a dialog has closed and not yet given it back): the codes go
  // to the place the window shows on top.
  if (!start || start == window->contentItem() || !start->parentItem()) {
    start = topTarget(window);
    if (!start) start = window->contentItem();
  }
  // Under a screen cover the keyboard belongs to the cover, wherever the focus strayed; under a
  // modal dialog that the focus stayed out of, to the dialog.
  const ScreenCover& cover = ScreenCover::instance();
  if (cover.item() && cover.item()->window() == window && !cover.holds(start))
    start = cover.item();
  else if (QQuickItem* dialog = topModalPopup(window); dialog && !inPopup(start))
    start = dialog;
  for (QQuickItem* item = start; item; item = item->parentItem()) {
    auto* target = attached<ScanTarget>(item);
    if (target && target->isEnabled()) return {item, target, false};
    const auto* layer = attached<ModalLayer>(item);
    if (item->inherits("QQuickPopupItem") || (layer && layer->isActive()))
      return {item, nullptr, true};
  }
  return {start, nullptr, false};
}

// The application's gate, started with the application, hands its codes to their place.
void startTheApplicationsGate() {
  if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return;
  KeyGate& gate = KeyGate::instance();
  QObject::connect(&gate, &KeyGate::scanned, &gate, &ScanTarget::route);
  QObject::connect(&gate, &KeyGate::typed, &gate, &ScanTarget::routeTyped);
  gate.start();
}

}  // namespace

ScanTarget::ScanTarget(QObject* item) : QObject(item) { declaredTargets().append(this); }

ScanTarget::~ScanTarget() { declaredTargets().removeAll(this); }

ScanTarget* ScanTarget::qmlAttachedProperties(QObject* object) { return new ScanTarget(object); }

void ScanTarget::setEnabled(bool enabled) {
  if (enabled == m_enabled) return;
  m_enabled = enabled;
  emit changed();
}

void ScanTarget::setRefusal(const QString& refusal) {
  if (refusal == m_refusal) return;
  m_refusal = refusal;
  emit changed();
}

void ScanTarget::setTypedCodes(bool typedCodes) {
  if (typedCodes == m_typedCodes) return;
  m_typedCodes = typedCodes;
  emit changed();
}

void ScanTarget::route(QWindow* w, const QString& code) {
  auto* window = qobject_cast<QQuickWindow*>(w);
  if (!window || code.isEmpty()) {
    devLog(QStringLiteral("A scan for no window of the screens was dropped"),
           QStringLiteral("ScanTarget"));
    return;
  }
  const Place place = placeIn(window);
  QString refused;
  if (place.target && !place.target->refusal().isEmpty()) {
    refused = place.target->refusal();
  } else if (place.target && place.item->isVisible()) {
    emit place.target->scanned(code, KeyGate::printed(code));
    return;
  } else if (place.asked) {
    refused = S::current().scanIgnoredWhileDialogOpen();
  } else {
    refused = S::current().scanIgnoredNotTakenHere();
  }
  CustomNotification::show(place.item, NotificationKind::Error, refused);
}

void ScanTarget::routeTyped(QWindow* w, const QString& code) {
  auto* window = qobject_cast<QQuickWindow*>(w);
  if (!window || code.isEmpty()) return;
  const Place place = placeIn(window);
  if (place.target && place.target->typedCodes() && place.target->refusal().isEmpty() &&
      place.item->isVisible())
    emit place.target->scanned(code, KeyGate::printed(code));
}

Q_COREAPP_STARTUP_FUNCTION(startTheApplicationsGate)

}  // namespace kelvu

#include "moc_scan_target.cpp"
