#pragma once
// Shared elements: an item tagged with `SharedElement.tag` moves from one page of a router's
// view to the next when both pages show an item with the same tag (RouterView flies it).

#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QString>
#include <QVariantList>
#include <QtQml/qqml.h>

namespace kelvu {

class SharedElementAttached : public QObject {
  Q_OBJECT
  Q_PROPERTY(QString tag READ tag WRITE setTag NOTIFY tagChanged)
 public:
  explicit SharedElementAttached(QObject* parent);
  ~SharedElementAttached() override;
  QString tag() const { return m_tag; }
  void setTag(const QString& tag);
  QQuickItem* item() const { return qobject_cast<QQuickItem*>(parent()); }

 signals:
  void tagChanged();

 private:
  QString m_tag;
};

// Only a holder of the attached property: `SharedElement.tag: "client-avatar-" + id`.
class SharedElement : public QObject {
  Q_OBJECT
 public:
  using QObject::QObject;
  static SharedElementAttached* qmlAttachedProperties(QObject* object);
};

// What the views ask about tagged items ("SharedElements" in QML).
class SharedElements : public QObject {
  Q_OBJECT
 public:
  explicit SharedElements(QObject* parent = nullptr);
  static SharedElements& instance();

  // The tagged items drawn on `page`, the first of each tag: [{tag, item}].
  Q_INVOKABLE QVariantList taggedWithin(QQuickItem* page) const;
  // The item inside `page` with that tag, a shown one first, or null.
  Q_INVOKABLE QQuickItem* find(QQuickItem* page, const QString& tag) const;
  // Whether some of the item is drawn: shown, not transparent, and inside its window and every
  // clipping item around it (a row scrolled out of its list is not).
  Q_INVOKABLE static bool onScreen(QQuickItem* item);
  // The item's rectangle in its window's coordinates.
  Q_INVOKABLE static QRectF sceneRect(QQuickItem* item);

 signals:
  // An item took the tag; told once the item's creation is over, so it sits in its page.
  void tagged(const QString& tag);

 private:
  friend class SharedElementAttached;
  void announce(const QString& tag);
  QList<QPointer<SharedElementAttached>> m_elements;
};

}  // namespace kelvu

QML_DECLARE_TYPEINFO(kelvu::SharedElement, QML_HAS_ATTACHED_PROPERTIES)
