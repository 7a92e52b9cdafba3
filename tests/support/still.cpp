#include "support/still.h"

#include <QtQuickTest/quicktest.h>
#include <gtest/gtest.h>

#include <QQmlProperty>
#include <QQuickItem>

#include "support/async.h"

namespace kelvu::test {

namespace {

constexpr int kLoading = 2;  // Image.Loading, Loader.Loading

QString describe(const QObject* object) {
  QString text = QString::fromLatin1(object->metaObject()->className());
  if (!object->objectName().isEmpty()) text += u' ' + object->objectName();
  return text;
}

// An animation that is part of a group counts through its top group, which may run for ever.
bool runsForEver(const QObject* animation) {
  for (auto* a = animation; a && a->inherits("QQuickAbstractAnimation"); a = a->parent())
    if (a->property("loops").toInt() < 0) return true;  // Animation.Infinite
  return false;
}

// What of the item's own (non-item) objects still moves: a Behavior short of its target, a
// finite animation or a transition running.
QString movingObjectOf(const QQuickItem* item) {
  for (auto* child : item->children()) {
    if (child->inherits("QQuickBehavior")) {
      if (!child->property("enabled").toBool()) continue;
      const QVariant target = child->property("targetValue");
      const auto property = child->property("targetProperty").value<QQmlProperty>();
      if (target.isValid() && property.isValid() && property.read() != target)
        return QStringLiteral("a Behavior on %1 of %2").arg(property.name(), describe(item));
      continue;
    }
    if (child->inherits("QQuickAbstractAnimation")) {
      if (child->property("running").toBool() && !child->property("paused").toBool() &&
          !runsForEver(child))
        return describe(child) + QStringLiteral(" of ") + describe(item);
      continue;
    }
    if (child->inherits("QQuickTransition") && child->property("running").toBool())
      return QStringLiteral("a transition of ") + describe(item);
  }
  return {};
}

QString movingItem(const QQuickItem* item) {
  if (!item->isVisible()) return {};
  if (item->inherits("QQuickStackView") && item->property("busy").toBool())
    return describe(item) + QStringLiteral(" pushing or popping");
  if (item->inherits("QQuickPopupItem")) {
    QObject* popup = item->parent();
    if (popup && popup->inherits("QQuickPopup") && !popup->property("opened").toBool())
      return describe(popup) + QStringLiteral(" opening or closing");
  }
  if ((item->inherits("QQuickImageBase") || item->inherits("QQuickLoader")) &&
      item->property("status").toInt() == kLoading)
    return describe(item) + QStringLiteral(" loading");
  if (item->inherits("QQuickFlickable") && item->property("moving").toBool())
    return describe(item) + QStringLiteral(" moving");
  // A list's highlight (a tab bar's underline) glides to the current item on its own timer.
  if (item->inherits("QQuickItemView") && item->property("highlightFollowsCurrentItem").toBool()) {
    const auto* highlight = item->property("highlightItem").value<QQuickItem*>();
    const auto* current = item->property("currentItem").value<QQuickItem*>();
    if (highlight && current && highlight->isVisible() &&
        (qAbs(highlight->x() - current->x()) > 0.5 || qAbs(highlight->y() - current->y()) > 0.5))
      return describe(item) + QStringLiteral(" moving its highlight");
  }
  if (QString own = movingObjectOf(item); !own.isEmpty()) return own;
  for (auto* child : item->childItems())
    if (QString moving = movingItem(child); !moving.isEmpty()) return moving;
  return {};
}

}  // namespace

QString stillMoving(QQuickWindow* window) {
  if (!window) return QStringLiteral("no window");
  if (QQuickTest::qIsPolishScheduled(window)) return QStringLiteral("layouts to be polished");
  // A resize reaches the items only once the window system has answered it: until then a
  // picture shows the new size laid out for the old one.
  if (window->contentItem()->size() != QSizeF(window->size()))
    return QStringLiteral("a resize not yet laid out");
  // From the window's root item, so that the popups on the overlay count.
  QQuickItem* root = window->contentItem();
  while (root->parentItem()) root = root->parentItem();
  return movingItem(root);
}

bool waitStill(QQuickWindow* window, std::chrono::milliseconds timeout) {
  // At rest twice, with the events that came meanwhile handled in between: a change that
  // posts its work (a language switch, a deferred layout) is seen through.
  int calm = 0;
  const auto settled = [&] { return still(window) ? ++calm >= 2 : (calm = 0, false); };
  if (waitUntil(settled, timeout)) return true;
  ADD_FAILURE() << "the window is not at rest after " << timeout.count()
                << " ms: " << stillMoving(window).toStdString();
  return false;
}

}  // namespace kelvu::test
