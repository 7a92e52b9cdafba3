#pragma once
// The width of a side panel that the user drags, kept between runs in the secure key-value
// store under the panel's key. ResizableWidget.qml draws the panel and its drag strip.

#include <QObject>
#include <QString>
#include <functional>
#include <optional>

namespace kelvu {

// How the panel reaches the secure store: read a stored text, write a text.
struct WidthStore {
  std::function<std::optional<QString>(const QString& key)> read;
  std::function<void(const QString& key, const QString& value)> write;
};

// The stored text as a width, or nothing when it is not a finite decimal number.
std::optional<double> parseStoredWidth(const QString& text);
// The width as decimal text with at least one decimal: 520 -> "520.0", 512.5 -> "512.5".
QString formatStoredWidth(double width);

class ResizableWidthState : public QObject {
  Q_OBJECT
  Q_PROPERTY(double width READ width NOTIFY widthChanged)
  Q_PROPERTY(double initialWidth READ initialWidth WRITE setInitialWidth NOTIFY configChanged)
  Q_PROPERTY(double minWidth READ minWidth WRITE setMinWidth NOTIFY configChanged)
  Q_PROPERTY(double maxWidth READ maxWidth WRITE setMaxWidth NOTIFY configChanged)
  Q_PROPERTY(QString storageKey READ storageKey WRITE setStorageKey NOTIFY configChanged)

 public:
  explicit ResizableWidthState(QObject* parent = nullptr);

  // Where every panel made from now on keeps its width; by default the secure settings store
  // from the registry.
  static void setDefaultStore(std::optional<WidthStore> store);

  double width() const { return m_width; }
  double initialWidth() const { return m_initialWidth; }
  double minWidth() const { return m_minWidth; }
  double maxWidth() const { return m_maxWidth; }
  QString storageKey() const { return m_key; }
  void setInitialWidth(double w);
  void setMinWidth(double w);
  void setMaxWidth(double w);
  void setStorageKey(const QString& key);
  void setStore(WidthStore store) { m_store = std::move(store); }

  // Width from the initial width and the stored value; called once the inputs are set.
  Q_INVOKABLE void load();
  // A horizontal drag step of dx (the panel stands at the right: leftwards widens it).
  Q_INVOKABLE void dragBy(double dx);
  // Stores the width once the drag is over.
  Q_INVOKABLE void dragEnded();

 signals:
  void widthChanged();
  void configChanged();

 private:
  double clamp(double w) const;
  void setWidth(double w);

  double m_width = 470;
  double m_initialWidth = 470;
  double m_minWidth = 300;
  double m_maxWidth = 700;
  QString m_key = QStringLiteral("resizable_widget_width");
  WidthStore m_store;
};

}  // namespace kelvu
