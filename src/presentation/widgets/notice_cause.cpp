/*
 * Keeps one record per window: the control under the latest press, or the one holding the focus
 * when a key came. A filter on the application writes it before the event reaches its target and
 * lets every event go on; pressed() writes to the same record directly. lastIn() reads it and
 * checks again that the control still shows in that window.
 */
#include "presentation/widgets/notice_cause.h"

#include <QCoreApplication>
#include <QEvent>
#include <QHash>
#include <QPointer>
#include <QPointerEvent>
#include <algorithm>

namespace kelvu {

namespace {

bool isPressable(const QQuickItem* item) {
  return item->inherits("QQuickAbstractButton") || item->inherits("QQuickComboBox") ||
         item->inherits("QQuickSpinBox") || item->inherits("QQuickSlider");
}

bool takesKeys(const QQuickItem* item) {
  return isPressable(item) || item->inherits("QQuickTextInput") ||
         item->inherits("QQuickTextEdit");
}

// The control drawn topmost at `scene` under `item`: children are tried front to back, and the
// deepest control that holds the point wins (a button inside a list row, not the row).
QQuickItem* controlAt(QQuickItem* item, const QPointF& scene) {
  if (!item->isVisible() || item->opacity() <= 0) return nullptr;
  QList<QQuickItem*> children = item->childItems();
  // Equal z keeps the order of childItems(), where later siblings paint over earlier ones: A, B, C
  // with z 0, 1, 0 sort to A, C, B and are tried B, C, A.
  std::stable_sort(children.begin(), children.end(),
                   [](QQuickItem* a, QQuickItem* b) { return a->z() < b->z(); });
  for (auto child = children.crbegin(); child != children.crend(); ++child) {
    // A clipping child paints nothing outside itself, so its whole subtree is passed over; without
    // clip, descendants may overhang and are still searched.
    if ((*child)->clip() && !(*child)->contains((*child)->mapFromScene(scene))) continue;
    if (QQuickItem* found = controlAt(*child, scene)) return found;
  }
  return isPressable(item) && item->contains(item->mapFromScene(scene)) ? item : nullptr;
}

class CauseWatcher : public QObject {
 public:
  QHash<QObject*, QPointer<QQuickItem>> last;

  void remember(QQuickWindow* window, QQuickItem* control) {
    // Connected only on a window's first entry. Dropping the entry at destruction keeps a later
    // window at the same address from inheriting it.
    if (!last.contains(window))
      connect(window, &QObject::destroyed, this, [this, window] { last.remove(window); });
    last[window] = control;
  }

  bool eventFilter(QObject* watched, QEvent* event) override {
    const QEvent::Type type = event->type();
    if (type != QEvent::MouseButtonPress && type != QEvent::TouchBegin &&
        type != QEvent::KeyPress)
      return false;
    auto* window = qobject_cast<QQuickWindow*>(watched);
    if (!window) return false;
    QQuickItem* control = nullptr;
    if (type == QEvent::KeyPress) {
      QQuickItem* focused = window->activeFocusItem();
      // Such a key leaves the earlier control on record, while a press on bare ground replaces it
      // with null.
      if (!focused || !takesKeys(focused)) return false;
      control = focused;
    } else {
      const auto* pointer = static_cast<QPointerEvent*>(event);
      if (pointer->points().isEmpty()) return false;
      control = controlAt(window->contentItem(), pointer->points().first().scenePosition());
    }
    remember(window, control);
    return false;
  }
};

CauseWatcher* watcher() {
  static CauseWatcher* one = nullptr;
  if (!one) one = new CauseWatcher;  // lives as long as the process
  return one;
}

}  // namespace

void NoticeCause::install() {
  static bool installed = false;
  if (installed || !QCoreApplication::instance()) return;
  installed = true;
  QCoreApplication::instance()->installEventFilter(watcher());
}

void NoticeCause::pressed(QQuickItem* control) {
  if (control && control->window()) watcher()->remember(control->window(), control);
}

QQuickItem* NoticeCause::lastIn(QQuickWindow* window) {
  QQuickItem* control = watcher()->last.value(window);
  // The QPointer is null once the control is deleted; a control moved to another window no longer
  // counts here.
  return control && control->isVisible() && control->window() == window ? control : nullptr;
}

}  // namespace kelvu
