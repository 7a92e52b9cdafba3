#pragma once
// A tap meant for a control that has gone is not given to what took its place. Two taps close
// together in time and place are one gesture: a double click, or a hurried double tap. When the
// first one made its control go (a confirmation that closes its form and opens the receipt, a
// submit that closes the drawer), the second would land on whatever opened or showed under the
// finger, and the receipt would close before the cashier read the change to give. Such a second
// tap is dropped whole: its press, its double click, its moves and its release.

#include <QList>
#include <QObject>
#include <QPointF>
#include <QPointer>
#include <optional>

class QQuickItem;
class QQuickWindow;

namespace kelvu {

class StaleTapGuard : public QObject {
 public:
  // The one guard of the application, watching every window; safe to call again.
  static void install();

  // The item that takes a press at this point of the window: the topmost shown, enabled item
  // there that accepts a mouse button or touch.
  static QQuickItem* itemAt(QQuickWindow* window, QPointF scenePosition);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  struct Tap {
    QPointer<QQuickWindow> window;
    QPointF position;
    quint64 at = 0;
    QPointer<QQuickItem> target;
    bool hadTarget = false;
    // Whether the target's popup was open (not opening or closing) at the time.
    bool targetPopupOpened = false;
    // The popups shown at the time, bottom first.
    QList<QPointer<QQuickItem>> popups;
  };
  Tap tapAt(QQuickWindow* window, QPointF position, quint64 at) const;
  // Whether what `tap` was meant for has gone or been covered since.
  bool gone(const Tap& tap) const;

  std::optional<Tap> m_last;
  // From a dropped press until its release, and until the release the system makes of a
  // dropped touch when no control took the touch.
  bool m_dropping = false;
  bool m_droppedTouch = false;
};

}  // namespace kelvu
