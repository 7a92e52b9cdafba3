#pragma once
// Texts a person cannot read whole: cut with "…" (or by a line limit), or wrapped onto more
// lines than their box shows.

#include <QQuickItem>
#include <QStringList>

namespace kelvu::test {

// The visible texts under `root` that are cut, each as "<text> (<objectName or parent's>)".
QStringList cutTexts(QQuickItem* root);

// The visible texts under `root` that a clipping view (a table that scrolls sideways) cuts at
// its left or right edge as it stands: partly shown, partly beyond the edge.
QStringList textsCutAtTheEdge(QQuickItem* root);

}  // namespace kelvu::test
