#include "support/cut_texts.h"

#include <QQmlProperty>
#include <functional>

namespace kelvu::test {

namespace {
QString where(QQuickItem* item) {
  for (QQuickItem* at = item; at; at = at->parentItem())
    if (!at->objectName().isEmpty()) return at->objectName();
  return QString::fromLatin1(item->metaObject()->className());
}

// Every text item with a text under `root` that is visible and not fully transparent.
void forEachShownText(QQuickItem* root, const std::function<void(QQuickItem*)>& visit) {
  if (!root) return;
  QList<QQuickItem*> items{root};
  while (!items.isEmpty()) {
    QQuickItem* item = items.takeLast();
    if (!item->isVisible() || item->opacity() == 0) continue;
    items << item->childItems();
    if (item->inherits("QQuickText") && !item->property("text").toString().isEmpty()) visit(item);
  }
}
}  // namespace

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
