#pragma once
// Where the notices of a window stack: at the top of their column, or lower, below the controls
// and texts that stay put there (a header's buttons, a search field, a section's sync button, a
// tile, a title, a table's headings), below the first rows of a list (as high as the notices)
// and below the control the newest notice answers. Under a modal dialog, the controls of what it
// was opened over are kept clear too where a place allows: they are pressed again as soon as it
// closes. What lies lower in a view that scrolls is not kept clear: it can be scrolled up from
// under a notice; the first rows cannot.

#include <QQuickItem>
#include <QQuickWindow>

namespace kelvu {

class NoticePlacement {
 public:
  static constexpr qreal kMargin = 16;
  static constexpr qreal kGap = 12;

  // What a person can press in a window: the dialog in front that shuts off the rest (a modal
  // popup), or the page; and, under such a dialog, what it was opened over (the dialog or drawer
  // beneath it, or the page), used again as soon as it closes. `overlay`: the popup layer, which
  // the page holds but is no part of it.
  struct Layers {
    QQuickItem* front = nullptr;
    QQuickItem* beneath = nullptr;
    QQuickItem* overlay = nullptr;
  };
  static Layers layersOf(QQuickWindow* window);

  // The top of a stack `height` high in the column from `left`, `width` wide, of the window of
  // `layer` (the notice layer, left out of the search): the highest place where it covers none
  // of those controls and texts; where every place covers some, the one that covers fewest, and
  // never the `cause`.
  static qreal stackTop(QQuickItem* layer, QQuickItem* cause, qreal left, qreal width,
                        qreal height);
};

}  // namespace kelvu
