#include "support/cut_texts.h"

#include <QColor>
#include <QFontMetricsF>
#include <QHash>
#include <QRegularExpression>
#include <QTextDocument>
#include <QSGRendererInterface>
#include <algorithm>
#include <cmath>
#include <functional>

namespace kelvu::test {

namespace {
QString where(QQuickItem* item) {
  for (QQuickItem* at = item; at; at = at->parentItem())
    if (!at->objectName().isEmpty()) return at->objectName();
  return QString::fromLatin1(item->metaObject()->className());
}

// Every text item with a text under `root` that is visible and not fully transparent; with
// `editable`, the text of fields too.
void forEachShownText(QQuickItem* root, const std::function<void(QQuickItem*)>& visit,
                      bool editable = false) {
  if (!root) return;
  QList<QQuickItem*> items{root};
  while (!items.isEmpty()) {
    QQuickItem* item = items.takeLast();
    if (!item->isVisible() || item->opacity() == 0) continue;
    items << item->childItems();
    const bool text = item->inherits("QQuickText") ||
                      (editable && (item->inherits("QQuickTextInput") || item->inherits("QQuickTextEdit")));
    if (text && !item->property("text").toString().isEmpty()) visit(item);
  }
}
// The item that shows a popup (a dialog, drawer, menu), or null for any other item.
bool isPopupItem(const QQuickItem* item) {
  return item->inherits("QQuickPopupItem") && item->parent() &&
         item->parent()->inherits("QQuickPopup");
}

QQuickItem* popupItemAround(QQuickItem* item) {
  while (item && !isPopupItem(item)) item = item->parentItem();
  return item;
}

// Whether `a` is painted over `b`, two popups of the window's popup layer.
bool paintedOver(const QQuickItem* a, const QQuickItem* b) {
  if (a->parentItem() != b->parentItem() || a->z() != b->z()) return a->z() > b->z();
  const auto siblings = a->parentItem()->childItems();
  return siblings.indexOf(a) > siblings.indexOf(b);
}

// The topmost shown popup that dims what lies under it, or null.
QQuickItem* topDimmingPopup(QQuickItem* root) {
  QQuickItem* top = nullptr;
  QList<QQuickItem*> items{root};
  for (int i = 0; i < items.size(); ++i) {
    QQuickItem* item = items[i];
    items << item->childItems();
    if (!isPopupItem(item) || !item->isVisible()) continue;
    if (!item->parent()->property("dim").toBool()) continue;
    if (!top || paintedOver(item, top)) top = item;
  }
  return top;
}

// The colour most pixels of `box` show.
QColor mostCommon(const QImage& picture, const QRect& box) {
  QHash<QRgb, int> counts;
  QRgb best = 0;
  int bestCount = 0;
  for (int y = box.top(); y <= box.bottom(); ++y)
    for (int x = box.left(); x <= box.right(); ++x) {
      const QRgb pixel = picture.pixel(x, y) | 0xFF000000u;
      if (const int n = ++counts[pixel]; n > bestCount) {
        bestCount = n;
        best = pixel;
      }
    }
  return QColor::fromRgb(best);
}

// Whether `box` shows a text of colour `ink` drawn on `ground`: some pixel there lies most of
// the way from the ground to the ink (a glyph's core; its edges are blends of the two). A
// picture of something else (a button's own label, say) blends other colours.
bool drawn(const QImage& picture, const QRect& box, const QColor& ink, const QColor& ground) {
  const double span[3] = {double(ink.red() - ground.red()), double(ink.green() - ground.green()),
                          double(ink.blue() - ground.blue())};
  const double length2 = span[0] * span[0] + span[1] * span[1] + span[2] * span[2];
  if (length2 == 0) return true;
  const double aside = std::max(12.0, 0.15 * std::sqrt(length2));
  for (int y = box.top(); y <= box.bottom(); ++y)
    for (int x = box.left(); x <= box.right(); ++x) {
      const QColor pixel = picture.pixelColor(x, y);
      const double d[3] = {double(pixel.red() - ground.red()),
                           double(pixel.green() - ground.green()),
                           double(pixel.blue() - ground.blue())};
      const double along = (d[0] * span[0] + d[1] * span[1] + d[2] * span[2]) / length2;
      if (along < 0.6) continue;
      double off2 = 0;
      for (int c = 0; c < 3; ++c) off2 += (d[c] - along * span[c]) * (d[c] - along * span[c]);
      if (off2 <= aside * aside) return true;
    }
  return false;
}

qreal shownOpacity(const QQuickItem* item) {
  qreal opacity = 1;
  for (const QQuickItem* at = item; at; at = at->parentItem()) opacity *= at->opacity();
  return opacity;
}

// Where an item is drawn in the window, cut by the views around it that clip.
QRectF sceneBox(const QQuickItem* item, const QRectF& local) {
  QRectF box = item->mapRectToScene(local);
  for (const QQuickItem* at = item->parentItem(); at; at = at->parentItem())
    if (at->clip()) box &= at->mapRectToScene(at->clipRect());
  return box;
}

// The shown items in the order the scene draws them (children by z, then in order), each with
// its place in that order; and the filled rectangles among them that hide or dim what they are
// drawn over: a sheet, a card, a cover, a dialog's or a drawer's backdrop.
struct Scene {
  QHash<const QQuickItem*, int> order;
  QList<std::pair<int, QRectF>> covers;

  explicit Scene(QQuickItem* root) { visit(root); }
  void visit(QQuickItem* item) {
    if (!item->isVisible() || item->opacity() == 0) return;
    const int at = order.size();
    order.insert(item, at);
    if (item->inherits("QQuickRectangle") &&
        item->property("color").value<QColor>().alphaF() * shownOpacity(item) >= 0.15)
      covers.append({at, sceneBox(item, item->boundingRect())});
    QList<QQuickItem*> children = item->childItems();
    std::stable_sort(children.begin(), children.end(),
                     [](const QQuickItem* a, const QQuickItem* b) { return a->z() < b->z(); });
    for (QQuickItem* child : children) visit(child);
  }
  // Whether something drawn after the item hides or dims a fifth of `box` or more: what shows
  // there is the cover, not the text's ground (a notice over the top of a button).
  bool covered(const QQuickItem* item, const QRectF& box) const {
    const int at = order.value(item, -1);
    const qreal area = box.width() * box.height();
    for (const auto& [coverAt, rect] : covers) {
      if (coverAt <= at) continue;
      const QRectF common = rect & box;
      if (common.width() * common.height() >= 0.2 * area) return true;
    }
    return false;
  }
};
}  // namespace

namespace {
// The colour most pixels of the ring one pixel around `box` show: what an icon is drawn on. An
// icon's own strokes may fill most of its box, but rarely reach past it.
QColor aroundColour(const QImage& picture, const QRect& box) {
  const QRect ring = box.adjusted(-1, -1, 1, 1) & picture.rect();
  QHash<QRgb, int> counts;
  QRgb best = 0;
  int bestCount = 0;
  const auto count = [&](int x, int y) {
    const QRgb pixel = picture.pixel(x, y) | 0xFF000000u;
    if (const int n = ++counts[pixel]; n > bestCount) {
      bestCount = n;
      best = pixel;
    }
  };
  for (int x = ring.left(); x <= ring.right(); ++x) {
    count(x, ring.top());
    count(x, ring.bottom());
  }
  for (int y = ring.top() + 1; y < ring.bottom(); ++y) {
    count(ring.left(), y);
    count(ring.right(), y);
  }
  return QColor::fromRgb(best);
}

// Texts below 4.5:1, or with `icons` the tinted icons below 3:1 (the contrast a shape needs to
// be told from its ground), each as "<text or icon> (<where>) 2.6:1 #rrggbb on #rrggbb".
QStringList faintItems(QQuickWindow& window, const QImage& picture, bool icons) {
  // Qt's software scene graph draws no shader effects: no shadows, no rounded pictures, and
  // the picture is not what a till shows.
  if (window.rendererInterface() &&
      window.rendererInterface()->graphicsApi() == QSGRendererInterface::Software)
    return {};
  QStringList faint;
  QQuickItem* root = window.contentItem();
  while (root && root->parentItem()) root = root->parentItem();
  QQuickItem* dimming = topDimmingPopup(root);
  const Scene scene(root);
  const qreal scale = picture.width() / std::max(1.0, qreal(window.width()));
  const double needed = icons ? 3.0 : 4.5;
  const auto judge = [&](QQuickItem* item, const QString& what) {
    // An inactive control's text or icon, and the hint inside an empty field, are meant to be
    // faint; an item that says so (`contrastWaived`) keeps colours it may not change.
    if (!item->isEnabled() || QByteArray(item->metaObject()->className()).contains("Placeholder") ||
        item->property("contrastWaived").toBool())
      return;
    if (QQuickItem* field = item->parentItem();
        field && (field->inherits("QQuickTextInput") || field->inherits("QQuickTextEdit")) &&
        field->property("text").toString().isEmpty())
      return;
    // Under a dialog's dimmed backdrop: not meant to be read while the dialog is open.
    if (dimming) {
      QQuickItem* own = popupItemAround(item);
      if (!own || (own != dimming && !paintedOver(own, dimming))) return;
    }
    const QColor colour = item->property("color").value<QColor>();
    const double alpha = colour.alphaF() * shownOpacity(item);
    if (alpha < 0.05) return;

    const QRectF box = sceneBox(item, item->boundingRect());
    // Hidden, or dimmed on purpose, by a sheet, a cover or a backdrop drawn over it.
    if (scene.covered(item, box)) return;
    const QRect pixels =
        QRectF(box.topLeft() * scale, box.size() * scale).toAlignedRect() & picture.rect();
    if (pixels.width() < 2 || pixels.height() < 4) return;

    const QColor ground = icons ? aroundColour(picture, pixels) : mostCommon(picture, pixels);
    const QColor shown = over(colour, alpha, ground);
    const double ratio = contrastRatio(shown, ground);
    if (ratio >= needed) return;
    // A text or an icon that differs from its ground but leaves no trace of its colour in the
    // picture lies under something opaque (a sheet, a card, a button): it is not seen at all.
    if (qAbs(shown.red() - ground.red()) + qAbs(shown.green() - ground.green()) +
                qAbs(shown.blue() - ground.blue()) >= 24 &&
        !drawn(picture, pixels, shown, ground))
      return;
    faint << QStringLiteral("%1 (%2) %3:1 %4 on %5")
                 .arg(what, where(item))
                 .arg(ratio, 0, 'f', 1)
                 .arg(shown.name(), ground.name());
  };
  if (!icons) {
    forEachShownText(root, [&](QQuickItem* item) { judge(item, item->property("text").toString()); },
                     true);
    return faint;
  }
  QList<QQuickItem*> items{root};
  while (!items.isEmpty()) {
    QQuickItem* item = items.takeLast();
    if (!item->isVisible() || item->opacity() == 0) continue;
    items << item->childItems();
    // Only a tinted icon has one colour to judge; an untinted one keeps its picture's colours.
    if (item->inherits("kelvu::SvgGenImage") && item->property("valid").toBool() &&
        item->property("color").value<QColor>().alpha() > 0)
      judge(item, QStringLiteral("icon ") + item->property("path").toString());
  }
  return faint;
}
}  // namespace

QStringList faintTexts(QQuickWindow& window, const QImage& picture) {
  return faintItems(window, picture, false);
}

QStringList faintIcons(QQuickWindow& window, const QImage& picture) {
  return faintItems(window, picture, true);
}

QStringList cutTexts(QQuickItem* root) {
  QStringList cut;
  forEachShownText(root, [&](QQuickItem* item) {
    const QString text = item->property("text").toString();
    const bool wraps = item->property("wrapMode").toInt() != 0;
    const bool overflows = wraps && item->property("contentHeight").toDouble() > item->height() + 1;
    if (item->property("truncated").toBool() || overflows)
      cut << QStringLiteral("%1 (%2)").arg(text, where(item));
  });
  return cut;
}

namespace {

// What a text is drawn on and must stay inside: the nearest button around it, or else the
// nearest filled rectangle (a cell, a badge, a card). None beyond a view that scrolls: what it
// holds may lie past the view's own box, scrolled out of it. (A rectangle's border is not read:
// reading it makes the rectangle a border of its own, which changes how it is drawn.)
QQuickItem* boxAround(QQuickItem* item) {
  for (QQuickItem* at = item->parentItem(); at; at = at->parentItem()) {
    if (at->inherits("QQuickFlickable")) return nullptr;
    if (at->inherits("QQuickAbstractButton")) return at;
    if (at->inherits("QQuickRectangle") && at->property("color").value<QColor>().alpha() > 0)
      return at;
  }
  return nullptr;
}

// The first word of a wrapped text that its box is too narrow for. A line may end after a
// hyphen: each part of "Karimova-Abdullayeva" is a word of its own.
QString wordTooLong(const QQuickItem* item, const QString& text) {
  const QFontMetricsF metrics(item->property("font").value<QFont>());
  static const QRegularExpression between(QStringLiteral("\\s+|(?<=-)"));
  for (const QString& word : text.split(between, Qt::SkipEmptyParts))
    // The line breaks a word that is wider than the box by any part of a pixel.
    if (metrics.horizontalAdvance(word) > item->width() + 0.01) return word;
  return {};
}
}  // namespace

QRectF paintedTextBox(const QQuickItem* item) {
  const qreal w = item->property("contentWidth").toReal();
  const qreal h = item->property("contentHeight").toReal();
  const int across =
      item->property("effectiveHorizontalAlignment").toInt() & Qt::AlignHorizontal_Mask;
  const int down = item->property("verticalAlignment").toInt() & Qt::AlignVertical_Mask;
  const qreal x = across == Qt::AlignRight     ? item->width() - w
                  : across == Qt::AlignHCenter ? (item->width() - w) / 2
                                               : 0;
  const qreal y = down == Qt::AlignBottom    ? item->height() - h
                  : down == Qt::AlignVCenter ? (item->height() - h) / 2
                                             : 0;
  return QRectF(x, y, w, h);
}

QStringList spilledTexts(QQuickItem* root) {
  QStringList spilled;
  forEachShownText(root, [&](QQuickItem* item) {
    const QString text = item->property("text").toString();
    // A styled text measures its markup, not its words.
    if (item->property("textFormat").toInt() != Qt::PlainText && Qt::mightBeRichText(text)) return;
    const auto name = [&](const QString& how) {
      spilled << QStringLiteral("%1 (%2) %3").arg(text, where(item), how);
    };
    const QRectF painted = paintedTextBox(item);
    const bool wraps = item->property("wrapMode").toInt() != 0;
    if (wraps && item->property("lineCount").toInt() > 1) {
      if (const QString word = wordTooLong(item, text); !word.isEmpty()) {
        name(QStringLiteral("breaks ") + word);
        return;
      }
    }
    // A text cut short, or to fewer lines, says so itself (cutTexts).
    if (item->property("truncated").toBool()) return;
    if (painted.width() > item->width() + 1 || (!wraps && painted.height() > item->height() + 1)) {
      name(QStringLiteral("wider than its box"));
      return;
    }
    QQuickItem* box = boxAround(item);
    if (!box) return;
    const QRectF inBox = item->mapRectToItem(box, painted);
    if (inBox.left() < -1 || inBox.top() < -1 || inBox.right() > box->width() + 1 ||
        inBox.bottom() > box->height() + 1)
      name(box->inherits("QQuickAbstractButton") ? QStringLiteral("outside its button")
                                                 : QStringLiteral("outside its box"));
  });
  return spilled;
}

QStringList textsCutAtTheEdge(QQuickItem* root) {
  QStringList cut;
  forEachShownText(root, [&](QQuickItem* item) {
    // Where the text is painted, not its box: a short word in a wide cell is whole, and a word
    // too long for its wrapping box runs past the box's right side.
    const qreal painted = item->property("contentWidth").toReal();
    const int align =
        item->property("effectiveHorizontalAlignment").toInt() & Qt::AlignHorizontal_Mask;
    const qreal left = align == Qt::AlignRight     ? item->width() - painted
                       : align == Qt::AlignHCenter ? (item->width() - painted) / 2
                                                   : 0;
    for (QQuickItem* view = item->parentItem(); view; view = view->parentItem()) {
      if (!view->clip()) continue;
      const QRectF box = item->mapRectToItem(view, QRectF(left, 0, painted, item->height()));
      const bool shown = box.right() > 0 && box.left() < view->width();
      if (shown && (box.left() < -1 || box.right() > view->width() + 1)) {
        cut << QStringLiteral("%1 (%2)").arg(item->property("text").toString(), where(item));
        break;
      }
    }
  });
  return cut;
}

}  // namespace kelvu::test
