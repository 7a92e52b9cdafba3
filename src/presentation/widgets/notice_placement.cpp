#include "presentation/widgets/notice_placement.h"

#include <QAccessible>
#include <QQuickWindow>
#include <algorithm>
#include <limits>
#include <optional>

#include "presentation/widgets/quick_item_accessible.h"

namespace kelvu {

namespace {

// An area QML made pressable and told readers so (a tile's): pressed as a button is.
bool isPressArea(const QQuickItem* item) {
  if (!item->inherits("QQuickMouseArea") || !item->isEnabled()) return false;
  switch (declaredAccessible(const_cast<QQuickItem*>(item), "role").toInt()) {
    case QAccessible::Button:
    case QAccessible::CheckBox:
    case QAccessible::RadioButton:
    case QAccessible::PageTab:
    case QAccessible::MenuItem:
      return true;
    default:
      return false;
  }
}

// What a person presses or types into.
bool isControl(const QQuickItem* item) {
  return item->inherits("QQuickAbstractButton") || item->inherits("QQuickComboBox") ||
         item->inherits("QQuickSpinBox") || item->inherits("QQuickSlider") ||
         item->inherits("QQuickTextInput") || item->inherits("QQuickTextEdit") || isPressArea(item);
}

// A text that is read where it stands: a title, a table's heading, a label.
bool isText(const QQuickItem* item) {
  return item->inherits("QQuickText") && !item->property("text").toString().trimmed().isEmpty();
}

// Where a text paints its words: a short text in a wide box paints only part of it.
QRectF paintedText(const QQuickItem* item) {
  const qreal w = std::min(item->width(), item->property("contentWidth").toReal());
  const qreal h = std::min(item->height(), item->property("contentHeight").toReal());
  const int horizontal =
      item->property("effectiveHorizontalAlignment").toInt() & Qt::AlignHorizontal_Mask;
  const int vertical = item->property("verticalAlignment").toInt() & Qt::AlignVertical_Mask;
  const qreal x = horizontal == Qt::AlignRight     ? item->width() - w
                  : horizontal == Qt::AlignHCenter ? (item->width() - w) / 2
                                                   : 0;
  const qreal y = vertical == Qt::AlignBottom    ? item->height() - h
                  : vertical == Qt::AlignVCenter ? (item->height() - h) / 2
                                                 : 0;
  return item->mapRectToScene(QRectF(x, y, w, h));
}

// A view whose content is larger than itself: what lies in it can be moved from under a notice.
bool scrolls(const QQuickItem* item) {
  if (!item->inherits("QQuickFlickable") || !item->property("interactive").toBool()) return false;
  return item->property("contentHeight").toReal() > item->height() + 1 ||
         item->property("contentWidth").toReal() > item->width() + 1;
}

bool isModalPopupItem(const QQuickItem* item) {
  return item->inherits("QQuickPopupItem") && item->parent() &&
         item->parent()->inherits("QQuickPopup") && item->parent()->property("modal").toBool();
}

// What a notice keeps clear of, and what covering it costs where no place is free: a heading
// least, a control a modal dialog shuts off for now more (it is pressed once the dialog closes,
// while the notice may still be there), the first rows of a list more (what lies lower in a
// list can be scrolled up from under a notice, they cannot), a control that stays put more
// again (it could not be used), the control the notice answers most.
struct Kept {
  QRectF rect;
  long cost = 1;
};
constexpr long kTextCost = 1;
constexpr long kShutOffCost = 2;
constexpr long kScrolledCost = 3;
constexpr long kControlCost = 10;
constexpr long kCauseCost = 1000;

class Collector {
 public:
  // `band`: how far down from its top a list's rows are kept clear, as high as the notices.
  Collector(QQuickItem* layer, QQuickItem* cause, qreal band)
      : m_layer(layer), m_cause(cause), m_band(band) {}
  QList<Kept> kept;

  void collect(QQuickWindow* window) {
    // What a modal dialog was opened over gives way to it, and is used again once it closes.
    const NoticePlacement::Layers layers = NoticePlacement::layersOf(window);
    if (layers.beneath) {
      m_shutOff = true;
      m_overlay = layers.overlay;
      visit(layers.beneath, std::nullopt);
      m_shutOff = false;
    }
    visit(layers.front, std::nullopt);
    if (m_cause && m_cause->isVisible())
      kept.append({m_cause->mapRectToScene(QRectF(0, 0, m_cause->width(), m_cause->height())),
                   kCauseCost});
  }

 private:
  // `top`: inside a view that scrolls, the band at the top of the view where its first rows show.
  void visit(QQuickItem* item, std::optional<QRectF> top) {
    if (item == m_layer || !item->isVisible() || item->opacity() <= 0.01) return;
    // The page beneath a dialog, without the dialogs of the popup layer.
    if (m_shutOff && item == m_overlay) return;
    const auto keep = [&](const QRectF& rect, long cost) {
      if (m_shutOff) {
        if (cost == kControlCost && (!top || rect.intersects(*top)))
          kept.append({rect, kShutOffCost});
      } else if (!top) {
        kept.append({rect, cost});
      } else if (const QRectF first = rect & *top; !first.isEmpty()) {
        kept.append({first, kScrolledCost});
      }
    };
    if (isControl(item))
      keep(item->mapRectToScene(QRectF(0, 0, item->width(), item->height())), kControlCost);
    else if (isText(item))
      keep(paintedText(item), kTextCost);
    if (scrolls(item)) {
      QRectF own = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
      own.setHeight(std::min(own.height(), m_band));
      top = top ? *top & own : own;
    }
    for (QQuickItem* child : item->childItems()) visit(child, top);
  }

  QQuickItem* m_layer;
  QQuickItem* m_cause;
  qreal m_band;
  bool m_shutOff = false;
  QQuickItem* m_overlay = nullptr;
};

}  // namespace

NoticePlacement::Layers NoticePlacement::layersOf(QQuickWindow* window) {
  QQuickItem* root = window->contentItem();
  Layers layers{root, nullptr, nullptr};
  for (QQuickItem* child : root->childItems())
    if (child->inherits("QQuickOverlay")) layers.overlay = child;
  QList<QQuickItem*> shown;
  if (layers.overlay)
    for (QQuickItem* popup : layers.overlay->childItems())
      if (popup->isVisible() && popup->inherits("QQuickPopupItem")) shown << popup;
  std::stable_sort(shown.begin(), shown.end(),
                   [](QQuickItem* a, QQuickItem* b) { return a->z() < b->z(); });
  for (qsizetype i = shown.size() - 1; i >= 0; --i) {
    if (!isModalPopupItem(shown[i])) continue;
    layers.front = shown[i];
    layers.beneath = i > 0 ? shown[i - 1] : root;
    break;
  }
  return layers;
}

qreal NoticePlacement::stackTop(QQuickItem* layer, QQuickItem* cause, qreal left, qreal width,
                                qreal height) {
  if (!layer || !layer->window() || height <= 0) return kMargin;
  Collector collector(layer, cause, height + kGap);
  collector.collect(layer->window());

  const qreal bottom = layer->height() - kMargin;
  QList<qreal> places{kMargin};
  for (const Kept& k : std::as_const(collector.kept))
    if (k.rect.right() > left && k.rect.left() < left + width && k.rect.bottom() + kGap > kMargin)
      places << k.rect.bottom() + kGap;
  std::sort(places.begin(), places.end());

  qreal best = kMargin;
  long bestCost = std::numeric_limits<long>::max();
  for (const qreal top : std::as_const(places)) {
    if (top > kMargin && top + height > bottom) break;
    const QRectF stack(left, top, width, height);
    long cost = 0;
    for (const Kept& k : std::as_const(collector.kept))
      if (k.rect.intersects(stack)) cost += k.cost;
    if (cost < bestCost) {
      bestCost = cost;
      best = top;
      if (cost == 0) break;
    }
  }
  return best;
}

}  // namespace kelvu
