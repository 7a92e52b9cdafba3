#pragma once
// An SVG icon of the application, fitted to contain within the item, centred unless told
// otherwise, optionally tinted with one colour.

#include <QColor>
#include <QQuickPaintedItem>
#include <QString>

namespace kelvu {

// The paths of the application's own icons.
namespace Assets {
inline constexpr auto kelvuLogo = "assets/icons/kelvu_logo.svg";
inline constexpr auto print = "assets/icons/print.svg";
inline constexpr auto addUser = "assets/icons/add_user.svg";
inline constexpr auto user = "assets/icons/user.svg";
inline constexpr auto userCircle = "assets/icons/user_circle.svg";
inline constexpr auto cart = "assets/icons/cart.svg";
inline constexpr auto cartRefund = "assets/icons/cart_refund.svg";
inline constexpr auto deleteIcon = "assets/icons/delete.svg";
inline constexpr auto data = "assets/icons/data.svg";
}  // namespace Assets

class SvgGenImage : public QQuickPaintedItem {
  Q_OBJECT
  // An asset path ("assets/icons/cart.svg"), a resource path (":/..." or "qrc:/...") or the
  // name of one of the controls' own icons ("close").
  Q_PROPERTY(QString path READ path WRITE setPath NOTIFY pathChanged)
  // The colour filter; no filter while the colour is invalid or fully transparent.
  Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY colorChanged)
  Q_PROPERTY(Qt::Alignment alignment READ alignment WRITE setAlignment NOTIFY alignmentChanged)
  Q_PROPERTY(bool valid READ isValid NOTIFY pathChanged)

 public:
  explicit SvgGenImage(QQuickItem* parent = nullptr);
  static QString resourcePath(const QString& path);

  QString path() const { return m_path; }
  void setPath(const QString& path);
  QColor color() const { return m_color; }
  void setColor(const QColor& color);
  Qt::Alignment alignment() const { return m_alignment; }
  void setAlignment(Qt::Alignment alignment);
  bool isValid() const { return m_valid; }
  void paint(QPainter* painter) override;

 signals:
  void pathChanged();
  void colorChanged();
  void alignmentChanged();

 private:
  QString m_path;
  QColor m_color;
  Qt::Alignment m_alignment = Qt::AlignCenter;
  bool m_valid = false;
  QSizeF m_natural;
};

}  // namespace kelvu
