/*
 * Draws a dashed line and a dashed rounded frame as painted Qt Quick items. A changed property
 * emits its signal and requests update(), and Qt Quick later calls paint(), which reads the
 * current fields. The line places each dash itself, while the frame leaves the dashes to the pen's
 * pattern.
 */
#include "presentation/widgets/dashed_painters.h"

#include <QPainter>
#include <QPainterPath>
#include <QPen>

namespace kelvu {

DashedLinePainter::DashedLinePainter(QQuickItem* parent) : QQuickPaintedItem(parent) {
  setImplicitHeight(1);
  setAntialiasing(true);
}

void DashedLinePainter::setColor(const QColor& color) {
  if (m_color == color) return;  // only a new colour needs a new picture
  m_color = color;
  emit colorChanged();
  update();
}

void DashedLinePainter::paint(QPainter* painter) {
  QPen pen(m_color, 1);
  pen.setCapStyle(Qt::FlatCap);
  painter->setPen(pen);
  // The last dash may run past the end; the item's edge cuts it.
  for (qreal x = 0; x < width(); x += kDash + kGap)
    painter->drawLine(QPointF(x, 0.5), QPointF(x + kDash, 0.5));
}

DashedBorderPainter::DashedBorderPainter(QQuickItem* parent) : QQuickPaintedItem(parent) {
  setAntialiasing(true);
  // These MEMBER properties have no setter that could ask for a repaint, so their shared signal
  // does.
  connect(this, &DashedBorderPainter::shapeChanged, this, [this] { update(); });
}

void DashedBorderPainter::setColor(const QColor& color) {
  if (m_color == color) return;
  m_color = color;
  emit colorChanged();
  update();
}

void DashedBorderPainter::paint(QPainter* painter) {
  // Must come before the pattern below, which divides by the stroke width.
  if (m_strokeWidth <= 0 || width() < 1 || height() < 1) return;
  painter->setRenderHint(QPainter::Antialiasing);
  QPen pen(m_color, m_strokeWidth);
  pen.setCapStyle(Qt::FlatCap);
  // The pattern counts in stroke widths.
  pen.setDashPattern({m_dash / m_strokeWidth, m_gap / m_strokeWidth});
  painter->setPen(pen);
  QPainterPath outline;
  // With a stroke of 1 the half-pixel inset makes the top edge cover 0 to 1, one whole pixel row.
  outline.addRoundedRect(QRectF(0.5, 0.5, width() - 1, height() - 1), m_radius, m_radius);
  painter->drawPath(outline);
}

}  // namespace kelvu

#include "moc_dashed_painters.cpp"
