#include "support/out_of_reach.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QJSValue>
#include <QQuickItem>
#include <algorithm>
#include <optional>

#include "presentation/widgets/notice_placement.h"
#include "support/accessibility_audit.h"
#include "support/async.h"
#include "support/cut_texts.h"

namespace kelvu::test {

namespace {

constexpr qreal kSlack = 1;  // a pixel of rounding is no cut

struct Shown {
  QQuickItem* item = nullptr;
  QRectF rect;        // where it paints, in the window
  QRectF scrollView;  // what the scrolling views around it show of the window
  QRectF fixedClip;   // what the boxes around it that clip without scrolling show
  QQuickItem* fixedClipper = nullptr;
  QQuickItem* layer = nullptr;  // the popup it belongs to, or null for the page
  bool notice = false;
  bool scrolls = false;  // inside a view that scrolls: it can be moved from under a notice
};

QString nearestName(QQuickItem* item) {
  for (; item; item = item->parentItem())
    if (!item->objectName().isEmpty()) return item->objectName();
  return {};
}

QString describe(QQuickItem* item) {
  QString out = QString::fromLatin1(item->metaObject()->className());
  out = out.section(QLatin1Char('_'), 0, 0);  // QML types carry a suffix
  const QString text = item->property("text").toString();
  if (!text.isEmpty() && item->inherits("QQuickText")) out = QStringLiteral("\"%1\"").arg(text);
  else if (!text.isEmpty()) out += QStringLiteral(" \"%1\"").arg(text);
  if (!item->objectName().isEmpty())
    out += QStringLiteral(" (%1)").arg(item->objectName());
  else if (const QString around = nearestName(item); !around.isEmpty())
    out += QStringLiteral(" in %1").arg(around);
  return out;
}

bool isControl(QQuickItem* item) {
  return item->inherits("QQuickAbstractButton") || item->inherits("QQuickTextInput") ||
         item->inherits("QQuickTextEdit") || item->inherits("QQuickComboBox") ||
         item->inherits("QQuickSpinBox") || item->inherits("QQuickSlider");
}

bool isText(QQuickItem* item) {
  return item->inherits("QQuickText") && !item->property("text").toString().trimmed().isEmpty();
}

// Where a text item paints its text, in the window.
QRectF paintedText(QQuickItem* item) { return item->mapRectToScene(paintedTextBox(item)); }

// What the item paints that hides what lies under it, in the window; none for an item that
// only holds others or paints a faint tint.
std::optional<QRectF> cover(QQuickItem* item, qreal opacity) {
  if (item->inherits("QQuickText"))
    return isText(item) ? std::optional(paintedText(item)) : std::nullopt;
  const QRectF box = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
  if (item->inherits("QQuickRectangle")) {
    // A gradient fades an edge or tints; it lets what is under it show.
    const QVariant gradient = item->property("gradient");
    if (gradient.canConvert<QJSValue>() ? !gradient.value<QJSValue>().isUndefined() &&
                                              !gradient.value<QJSValue>().isNull()
                                        : gradient.value<QObject*>() != nullptr)
      return std::nullopt;
    const QColor fill = item->property("color").value<QColor>();
    return fill.alphaF() * opacity >= 0.3 ? std::optional(box) : std::nullopt;
  }
  if (item->inherits("QQuickImage"))
    return item->property("status").toInt() == 1 ? std::optional(box) : std::nullopt;
  if (item->inherits("kelvu::SvgGenImage") || item->inherits("kelvu::ClientCodeImage"))
    return box;
  return std::nullopt;
}

// A view whose content is larger than itself.
bool canScroll(QQuickItem* item) {
  return item->inherits("QQuickFlickable") && item->property("interactive").toBool() &&
         (item->property("contentHeight").toReal() > item->height() + 1 ||
          item->property("contentWidth").toReal() > item->width() + 1);
}

bool isModalPopupItem(const QQuickItem* item) {
  return item->inherits("QQuickPopupItem") && item->parent() &&
         item->parent()->inherits("QQuickPopup") && item->parent()->property("modal").toBool();
}

// Whether the popup `a` is painted over the popup `b`, both of the window's popup layer.
bool paintedOver(const QQuickItem* a, const QQuickItem* b) {
  if (a->parentItem() != b->parentItem() || a->z() != b->z()) return a->z() > b->z();
  const auto siblings = a->parentItem()->childItems();
  return siblings.indexOf(a) > siblings.indexOf(b);
}

// A fill that takes the presses of everything under it: a question laid over a panel, which
// covers that panel on purpose.
bool blocksInput(QQuickItem* item) {
  for (QQuickItem* child : item->childItems())
    if (child->inherits("QQuickMouseArea") && child->isEnabled() && child->x() == 0 &&
        child->y() == 0 && child->width() == item->width() && child->height() == item->height())
      return true;
  return false;
}

bool contains(const QRectF& outer, const QRectF& inner) {
  return inner.left() >= outer.left() - kSlack && inner.top() >= outer.top() - kSlack &&
         inner.right() <= outer.right() + kSlack && inner.bottom() <= outer.bottom() + kSlack;
}

bool isAncestor(QQuickItem* ancestor, QQuickItem* item) {
  for (QQuickItem* at = item->parentItem(); at; at = at->parentItem())
    if (at == ancestor) return true;
  return false;
}

// The items as the scene paints them, back to front: each item's children below zero first,
// then the item, then the rest, each group in the order of z and then of declaration.
class Walk {
 public:
  explicit Walk(QQuickWindow& window) {
    const QRectF all(0, 0, window.width(), window.height());
    m_window = all;
    QQuickItem* root = window.contentItem();
    for (QQuickItem* child : root->childItems())
      if (child->inherits("QQuickOverlay")) m_overlay = child;
    visit(root, 1, all, all, nullptr, nullptr, false, false);
  }
  QList<Shown> painted;                   // in paint order
  QList<std::pair<int, QRectF>> covers;   // index into painted, and the cover
  // Covers that hide what lies under them on purpose: over the whole window (a page over
  // another), or taking the presses of what they cover.
  QList<std::pair<int, QRectF>> hiding;
  // The topmost modal dialog, whose controls alone can be used; null without one.
  QQuickItem* front = nullptr;

 private:
  void visit(QQuickItem* item, qreal opacity, QRectF scrollView, QRectF fixedClip,
             QQuickItem* fixedClipper, QQuickItem* layer, bool notice, bool scrolls) {
    if (!item->isVisible() || item->opacity() <= 0.01) return;
    opacity *= item->opacity();
    if (item->parentItem() == m_overlay && m_overlay) {
      layer = item;
      if (isModalPopupItem(item)) front = item;
    }
    if (item->objectName() == QLatin1String("kelvuNotificationLayer")) notice = true;

    Shown shown{item, item->mapRectToScene(QRectF(0, 0, item->width(), item->height())),
                scrollView, fixedClip, fixedClipper, layer, notice, scrolls};
    if (isText(item)) shown.rect = paintedText(item);

    QRectF childScroll = scrollView, childFixed = fixedClip;
    QQuickItem* childClipper = fixedClipper;
    const bool childScrolls = scrolls || canScroll(item);
    const QRectF box = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
    if (item->inherits("QQuickFlickable")) {
      childScroll = scrollView.intersected(box);
    } else if (item->clip()) {
      childFixed = fixedClip.intersected(box);
      childClipper = item;
    }

    QList<QQuickItem*> children = item->childItems();
    std::stable_sort(children.begin(), children.end(),
                     [](QQuickItem* a, QQuickItem* b) { return a->z() < b->z(); });
    auto it = children.begin();
    for (; it != children.end() && (*it)->z() < 0; ++it)
      visit(*it, opacity, childScroll, childFixed, childClipper, layer, notice, childScrolls);
    painted << shown;
    if (const auto c = cover(item, opacity)) {
      const int index = static_cast<int>(painted.size()) - 1;
      const QRectF seen = c->intersected(scrollView).intersected(fixedClip);
      covers.append({index, seen});
      if (contains(seen, m_window) || (item->inherits("QQuickRectangle") && blocksInput(item)))
        hiding.append({index, seen});
    }
    for (; it != children.end(); ++it)
      visit(*it, opacity, childScroll, childFixed, childClipper, layer, notice, childScrolls);
  }
  QQuickItem* m_overlay = nullptr;
  QRectF m_window;
};

QString side(const QRectF& window, const QRectF& r) {
  QStringList sides;
  if (r.left() < window.left() - kSlack) sides << QStringLiteral("left");
  if (r.right() > window.right() + kSlack) sides << QStringLiteral("right");
  if (r.top() < window.top() - kSlack) sides << QStringLiteral("top");
  if (r.bottom() > window.bottom() + kSlack) sides << QStringLiteral("bottom");
  return sides.join(QLatin1Char('/'));
}

}  // namespace

QStringList outOfReach(QQuickWindow& window) {
  const QRectF all(0, 0, window.width(), window.height());
  const Walk walk(window);
  QQuickItem* cause = nullptr;
  if (auto* layer = window.contentItem()->findChild<QQuickItem*>(
          QStringLiteral("kelvuNotificationLayer"), Qt::FindDirectChildrenOnly))
    cause = layer->property("cause").value<QQuickItem*>();

  QStringList faults;
  for (int i = 0; i < walk.painted.size(); ++i) {
    const Shown& s = walk.painted[i];
    const bool control = isControl(s.item);
    if ((!control && !isText(s.item)) || s.notice) continue;
    const QRectF r = s.rect;
    if (r.width() < 1 || r.height() < 1) continue;
    const QRectF seen = r.intersected(s.scrollView).intersected(s.fixedClip);
    if (seen.width() < 1 || seen.height() < 1) continue;  // scrolled or folded away
    if (!contains(s.scrollView, r)) continue;             // partly scrolled: it scrolls on
    const auto under = [&](const std::pair<int, QRectF>& cover) {
      const Shown& over = walk.painted[cover.first];
      return cover.first > i && over.layer == s.layer && !isAncestor(s.item, over.item) &&
             !isAncestor(over.item, s.item) && cover.second.intersects(r);
    };
    if (std::any_of(walk.hiding.begin(), walk.hiding.end(), under)) continue;
    if (!contains(all, r)) {
      faults << QStringLiteral("%1 reaches past the window's %2 edge")
                    .arg(describe(s.item), side(all, r));
      continue;
    }
    if (!contains(s.fixedClip, r)) {
      faults << QStringLiteral("%1 is cut by %2").arg(describe(s.item), describe(s.fixedClipper));
      continue;
    }
    // A notice lies over every layer. It may cover what scrolls from under it, and what a modal
    // dialog shuts off, but neither a control or a text that stays put (a heading) nor the
    // control it answers.
    const bool causing = cause && (cause == s.item || isAncestor(cause, s.item));
    const bool usable =
        !walk.front || s.layer == walk.front || (s.layer && paintedOver(s.layer, walk.front));
    for (const auto& [index, c] : walk.covers) {
      if (index <= i) continue;
      const Shown& over = walk.painted[index];
      if (isAncestor(s.item, over.item) || isAncestor(over.item, s.item)) continue;
      if (over.notice) {
        if (!(causing || (!s.scrolls && usable))) continue;
      } else if (over.layer != s.layer) {
        continue;
      }
      const QRectF both = c.intersected(r);
      if (both.width() < 3 || both.height() < 3) continue;
      const bool hidden =
          !control || both.contains(r.center()) ||
          both.width() * both.height() >= 0.25 * r.width() * r.height();
      if (!hidden) continue;
      faults << QStringLiteral("%1 is under %2").arg(describe(s.item), describe(over.item));
      break;
    }
  }
  return faults;
}

QStringList noticesPastTheWindow(QQuickWindow& window) {
  auto* layer = window.contentItem()->findChild<QQuickItem*>(
      QStringLiteral("kelvuNotificationLayer"), Qt::FindDirectChildrenOnly);
  if (!layer || !layer->isVisible()) return {};
  const QRectF all(0, 0, window.width(), window.height());
  QStringList faults;
  for (QQuickItem* slot : layer->childItems()) {
    if (!slot->objectName().startsWith(QLatin1String("notice")) || !slot->isVisible()) continue;
    // Where the notice stands; its card slides in from the right and out again within it.
    const QRectF r = slot->mapRectToScene(QRectF(0, 0, slot->width(), slot->height()));
    if (!contains(all, r))
      faults << QStringLiteral("the notice \"%1\" reaches past the window's %2 edge")
                    .arg(slot->property("message").toString(), side(all, r));
  }
  return faults;
}

namespace {

// A press area a screen reader offers as something to press (a tile).
bool isPressArea(QQuickItem* item) {
  return item->inherits("QQuickMouseArea") && item->isEnabled() && declaresAControlRole(item);
}

// `skip`: the notice layer, and the popup layer when the page is looked at beneath a dialog.
// `out`: each item, with the part of it that cannot be moved from under a notice (in a view that
// scrolls, the part in the band at its top).
void collectPressed(QQuickItem* item, const QList<QQuickItem*>& skip, qreal band,
                    std::optional<QRectF> top, QList<std::pair<QQuickItem*, QRectF>>& out) {
  if (skip.contains(item) || !item->isVisible() || item->opacity() <= 0.01 || !item->isEnabled())
    return;
  const QRectF r = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
  if ((isControl(item) || isPressArea(item)) && (!top || r.intersects(*top)))
    out << std::pair{item, top ? r & *top : r};
  if (canScroll(item)) {
    QRectF own = r;
    own.setHeight(std::min(own.height(), band));
    top = top ? *top & own : own;
  }
  for (QQuickItem* child : item->childItems()) collectPressed(child, skip, band, top, out);
}

}  // namespace

QStringList pressedUnderNotices(QQuickWindow& window) {
  auto* layer = window.contentItem()->findChild<QQuickItem*>(
      QStringLiteral("kelvuNotificationLayer"), Qt::FindDirectChildrenOnly);
  if (!layer || !layer->isVisible()) return {};
  QList<std::pair<QRectF, QString>> cards;
  QRectF stack;
  for (QQuickItem* slot : layer->childItems()) {
    QQuickItem* card = nullptr;
    for (QQuickItem* child : slot->childItems())
      if (child->objectName() == QLatin1String("noticeCard")) card = child;
    if (!card || !slot->isVisible() || card->opacity() <= 0.01) continue;
    const QRectF r = card->mapRectToScene(QRectF(0, 0, card->width(), card->height()));
    cards.append({r, slot->property("message").toString()});
    stack = stack.united(r);
  }
  if (cards.isEmpty()) return {};
  // Under a modal dialog only the dialog can be used, and what it was opened over once it
  // closes, while the notice may still be there.
  const NoticePlacement::Layers layers = NoticePlacement::layersOf(&window);
  const qreal band = stack.height() + NoticePlacement::kGap;
  QList<std::pair<QQuickItem*, QRectF>> pressed;
  collectPressed(layers.front, {layer}, band, std::nullopt, pressed);
  if (layers.beneath)
    collectPressed(layers.beneath, {layer, layers.overlay}, band, std::nullopt, pressed);
  QStringList faults;
  for (const auto& [item, r] : pressed) {
    for (const auto& [card, message] : cards) {
      const QRectF both = card & r;
      if (both.width() < 3 || both.height() < 3) continue;
      faults << QStringLiteral("%1 is under the notice \"%2\"").arg(describe(item), message);
      break;
    }
  }
  return faults;
}

void expectInReach(QQuickWindow& window, const QString& name) {
  // A list may still lay out a row a moment after the window came to rest.
  QStringList faults;
  waitUntil([&] { return (faults = outOfReach(window)).isEmpty(); }, std::chrono::seconds(2));
  EXPECT_TRUE(faults.isEmpty()) << "out of reach in " << name.toStdString() << ":\n  "
                                << faults.join(QStringLiteral("\n  ")).toStdString();
}

}  // namespace kelvu::test
