#pragma once
// Dashed lines and dashed rounded frames: dashes of 6 and gaps of 4, 1 wide.

#include <QColor>
#include <QQuickPaintedItem>

namespace kelvu {

// One horizontal dashed line along the top edge, across the full width.
class DashedLinePainter : public QQuickPaintedItem {
  Q_OBJECT
  Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY colorChanged)
 public:
  static constexpr qreal kDash = 6;
  static constexpr qreal kGap = 4;

  explicit DashedLinePainter(QQuickItem* parent = nullptr);
  QColor color() const { return m_color; }
  void setColor(const QColor& color);
  void paint(QPainter* painter) override;

 signals:
  void colorChanged();

 private:
  QColor m_color = Qt::gray;
};

// A dashed frame along a rounded rectangle inset by half a pixel.
class DashedBorderPainter : public QQuickPaintedItem {
  Q_OBJECT
  Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY colorChanged)
  Q_PROPERTY(qreal strokeWidth MEMBER m_strokeWidth NOTIFY shapeChanged)
  Q_PROPERTY(qreal dashLength MEMBER m_dash NOTIFY shapeChanged)
  Q_PROPERTY(qreal gapLength MEMBER m_gap NOTIFY shapeChanged)
  Q_PROPERTY(qreal cornerRadius MEMBER m_radius NOTIFY shapeChanged)
 public:
  explicit DashedBorderPainter(QQuickItem* parent = nullptr);
  QColor color() const { return m_color; }
  void setColor(const QColor& color);
  void paint(QPainter* painter) override;

 signals:
  void colorChanged();
  void shapeChanged();

 private:
  QColor m_color = Qt::gray;
  qreal m_strokeWidth = 1;
  qreal m_dash = 6;
  qreal m_gap = 4;
  qreal m_radius = 8;
};

}  // namespace kelvu
