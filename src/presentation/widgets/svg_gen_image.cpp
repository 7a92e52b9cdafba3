/*
 * Shows one SVG resource as a Qt Quick item. Setting the path parses the picture once to learn
 * whether it is valid and how large it is; painting parses it again and draws it scaled into the
 * item, either directly or through an off-screen image that takes the colour. The setters ignore
 * an equal value, and otherwise signal the change and ask for a repaint.
 */
#include "presentation/widgets/svg_gen_image.h"

#include <QImage>
#include <QPainter>
#include <QQuickWindow>
#include <QSvgRenderer>

namespace kelvu {

SvgGenImage::SvgGenImage(QQuickItem* parent) : QQuickPaintedItem(parent) { setAntialiasing(true); }

// QSvgRenderer takes a file name, not a URL, so "qrc:/a.svg" loses three characters and becomes
// ":/a.svg"; a bare "close" becomes ":/presentation/widgets/icons/close.svg".
QString SvgGenImage::resourcePath(const QString& path) {
  if (path.startsWith(QLatin1String("qrc:/"))) return path.mid(3);
  if (path.startsWith(u':')) return path;
  if (path.startsWith(QLatin1String("assets/"))) return u':' + path;
  return QStringLiteral(":/presentation/widgets/icons/") + path + QStringLiteral(".svg");
}

void SvgGenImage::setPath(const QString& path) {
  if (m_path == path) return;
  m_path = path;
  // No name is no picture: nothing is looked for (an icon whose name is cleared, as a section
  // placeholder's is once the section is left).
  QSvgRenderer renderer;
  if (!path.isEmpty()) renderer.load(resourcePath(path));
  m_valid = renderer.isValid();
  m_natural = m_valid ? QSizeF(renderer.defaultSize()) : QSizeF();
  if (m_valid) {
    setImplicitWidth(m_natural.width());
    setImplicitHeight(m_natural.height());
  }
  emit pathChanged();
  update();
}

void SvgGenImage::setColor(const QColor& color) {
  if (m_color == color) return;
  m_color = color;
  emit colorChanged();
  update();
}

void SvgGenImage::setAlignment(Qt::Alignment alignment) {
  if (m_alignment == alignment) return;
  m_alignment = alignment;
  emit alignmentChanged();
  update();
}

void SvgGenImage::paint(QPainter* painter) {
  if (!m_valid || width() <= 0 || height() <= 0) return;
  QSvgRenderer renderer(resourcePath(m_path));
  QSizeF size = m_natural;
  // A 24x24 icon in a 100x40 item scales to 40x40: centred it starts at x = 30, right-aligned at x
  // = 60.
  size.scale(QSizeF(width(), height()), Qt::KeepAspectRatio);
  qreal x = (width() - size.width()) / 2;
  qreal y = (height() - size.height()) / 2;
  if (m_alignment & Qt::AlignLeft) x = 0;
  if (m_alignment & Qt::AlignRight) x = width() - size.width();
  if (m_alignment & Qt::AlignTop) y = 0;
  if (m_alignment & Qt::AlignBottom) y = height() - size.height();
  const QRectF target(x, y, size.width(), size.height());

  if (!m_color.isValid() || m_color.alpha() == 0) {
    renderer.render(painter, target);
    return;
  }
  // The colour filter: the icon's shape in the one colour.
  const qreal dpr = window() ? window()->effectiveDevicePixelRatio() : 1.0;
  QImage image((size * dpr).toSize(), QImage::Format_ARGB32_Premultiplied);
  // A side that rounds to zero pixels gives a null image, which no painter can draw on.
  if (image.isNull()) return;
  image.fill(Qt::transparent);
  {
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    renderer.render(&p, QRectF(QPointF(0, 0), QSizeF(image.size())));
    // SourceIn keeps the fill only as far as the icon's pixels are opaque, so soft edges stay
    // soft.
    p.setCompositionMode(QPainter::CompositionMode_SourceIn);
    p.fillRect(image.rect(), m_color);
  }
  image.setDevicePixelRatio(dpr);
  painter->drawImage(target, image);
}

}  // namespace kelvu

#include "moc_svg_gen_image.cpp"
