#pragma once
// What a screen reader or a desktop test tool may reach through the accessibility layer: the
// same controls a pointer could press. A control takes no action, no focus and no text while it
// or anything above it is hidden or disabled, or while a modal layer (a dialog, a drawer, the
// passcode lock) lies over it.
//
// A screen cover (the passcode lock) goes further: while it is up, what lies beneath it is not
// there at all for a reader, which neither finds it in the window's tree nor reads its name or
// text, and notices about it wait until the cover is lifted.
//
// So is a page left behind: a stacked page under the one in front (or on its way out while the
// next comes in), the popups it opened, and a page under a layer that stands in front of it as
// a page of its own (FrontPage). A reader hears the page in front only.

#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QtQml/qqml.h>

namespace kelvu {

class ScreenCover : public QObject {
  Q_OBJECT
 public:
  static ScreenCover& instance();

  // The item that covers its window now; null when nothing does.
  QQuickItem* item() const { return m_item; }
  void set(QQuickItem* cover);
  // Whether `item` lies beneath the cover: in its window, outside it and drawn below it.
  bool hides(const QQuickItem* item) const;
  // Whether `item` is the cover's own: inside it, or in the popup it lies in.
  bool holds(const QQuickItem* item) const;

 signals:
  void changed();

 private:
  const QQuickItem* outermost() const;
  QPointer<QQuickItem> m_item;
};

// A layer laid over a part of a screen that takes every press there while it shows (a cover
// over a panel or over one row): nothing beneath it takes a reader's action either. QML, on the
// layer: `ModalLayer.active: true`.
class ModalLayer : public QObject {
  Q_OBJECT
  Q_PROPERTY(bool active READ isActive WRITE setActive NOTIFY activeChanged)
 public:
  explicit ModalLayer(QObject* item);
  ~ModalLayer() override;
  static ModalLayer* qmlAttachedProperties(QObject* object);
  bool isActive() const { return m_active; }
  void setActive(bool active);
  // The items declared layers now.
  static QList<QQuickItem*> layers();

 signals:
  void activeChanged();

 private:
  bool m_active = false;
};

// A layer that stands in front of the page beneath it as a page of its own (the sign-in's
// sheet of organisations, terminals and the download summary): while it is active, what lies
// beneath it is left behind for a reader. QML, on the layer: `FrontPage.active: true`.
class FrontPage : public QObject {
  Q_OBJECT
  Q_PROPERTY(bool active READ isActive WRITE setActive NOTIFY activeChanged)
 public:
  explicit FrontPage(QObject* item);
  ~FrontPage() override;
  static FrontPage* qmlAttachedProperties(QObject* object);
  bool isActive() const { return m_active; }
  void setActive(bool active);
  // The items declared front pages now.
  static QList<QQuickItem*> pages();

 signals:
  void activeChanged();

 private:
  bool m_active = false;
};

namespace accessibleReach {

// Whether an action may reach the item, as a press of a pointer could: it is shown, enabled,
// and no modal layer lies over it.
bool reaches(const QQuickItem* item);
// Whether a modal popup that does not hold the item is drawn over it, or a modal layer over the
// middle of it.
bool underModalLayer(const QQuickItem* item);
// Whether `below` is drawn beneath `above` in their window; false when one holds the other or
// they are in different windows.
bool drawnBeneath(const QQuickItem* below, const QQuickItem* above);
// Whether the item lies on a page left behind: in a stacked page that is not the one in front
// of its stack, in a popup such a page opened, or beneath an active front page.
bool leftBehind(const QQuickItem* item);

}  // namespace accessibleReach

}  // namespace kelvu

QML_DECLARE_TYPEINFO(kelvu::ModalLayer, QML_HAS_ATTACHED_PROPERTIES)
QML_DECLARE_TYPEINFO(kelvu::FrontPage, QML_HAS_ATTACHED_PROPERTIES)
