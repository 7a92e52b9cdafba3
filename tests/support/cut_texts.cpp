#include "support/cut_texts.h"

#include <QQmlProperty>

namespace kelvu::test {

namespace {
QString where(QQuickItem* item) {
  for (QQuickItem* at = item; at; at = at->parentItem())
    if (!at->objectName().isEmpty()) return at->objectName();
  return QString::fromLatin1(item->metaObject()->className());
}
}  // namespace

QStringList cutTexts(QQuickItem* root) {
  QStringList cut;
  if (!root) return cut;
  QList<QQuickItem*> items{root};
  while (!items.isEmpty()) {
    QQuickItem* item = items.takeLast();
    if (!item->isVisible() || item->opacity() == 0) continue;
    items << item->childItems();
    if (!item->inherits("QQuickText")) continue;
    const QString text = item->property("text").toString();
    if (text.isEmpty()) continue;
    const bool wraps = item->property("wrapMode").toInt() != 0;
    const bool overflows =
        wraps && item->property("contentHeight").toDouble() > item->height() + 1;
    if (item->property("truncated").toBool() || overflows)
      cut << QStringLiteral("%1 (%2)").arg(text, where(item));
  }
  return cut;
}

}  // namespace kelvu::test
