#include "support/screenshots.h"

#include <QImage>
#include <QQuickItem>

#include <gtest/gtest.h>

#include "support/async.h"
#include "support/cut_texts.h"
#include "support/out_of_reach.h"
#include "support/paths.h"
#include "support/still.h"

namespace kelvu::test {

namespace {
// A resize reaches the window a moment later, through the window system: until the scene has
// the new size, "at rest" would describe the old one and the picture mixes both.
void resizeAndSettle(QQuickWindow& window, const QSize& size) {
  window.resize(size);
  waitUntil([&] { return window.size() == size && window.contentItem()->size() == size.toSizeF(); });
  waitStill(&window);
}
bool allShots() { return !qEnvironmentVariableIsEmpty("KELVU_SHOT_DIR"); }
QList<bool> themes() { return allShots() ? QList<bool>{false, true} : QList<bool>{false}; }
// A window's grab has an alpha channel, most often all opaque: then its pixels are those of
// the grab read without one.
QImage withoutOpaqueAlpha(const QImage& image) {
  if (!image.hasAlphaChannel()) return image;
  QImage premultiplied = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  for (int y = 0; y < premultiplied.height(); ++y) {
    const auto* line = reinterpret_cast<const QRgb*>(premultiplied.constScanLine(y));
    for (int x = 0; x < premultiplied.width(); ++x)
      if (qAlpha(line[x]) != 255) return image;
  }
  premultiplied.reinterpretAsFormat(QImage::Format_RGB32);
  return premultiplied;
}
}  // namespace

bool savePicture(const QImage& image, const QString& path) {
  if (image.isNull()) return false;
  // PNG's quality maps onto zlib's levels from 9 down to 0; 89 is level 1.
  const int fastest = 89;
  return withoutOpaqueAlpha(image).save(path, "PNG", allShots() ? -1 : fastest);
}

QImage grabReadable(QQuickWindow& window, const QString& name) {
  const QImage image = window.grabWindow();
  if (image.isNull()) return image;
  const QStringList faint = faintTexts(window, image);
  EXPECT_TRUE(faint.isEmpty()) << "texts below 4.5:1 in " << name.toStdString() << ":\n  "
                               << faint.join(QStringLiteral("\n  ")).toStdString();
  return image;
}

int shotsPerScreen() { return allShots() ? 6 : 1; }

QList<bool> shotThemes() { return themes(); }

void resizeForShot(QQuickWindow& window, const QSize& size) { resizeAndSettle(window, size); }

QList<QSize> shotSizes() {
  return allShots() ? QList<QSize>{QSize(1280, 800), QSize(800, 1280), QSize(400, 800)}
                    : QList<QSize>{QSize(1280, 800)};
}

QList<QSize> shotSizesWithAPhone() {
  return allShots() ? QList<QSize>{QSize(1280, 800), QSize(800, 1280), QSize(400, 800)}
                    : QList<QSize>{QSize(1280, 800), QSize(400, 800)};
}

QStringList shotLanguages(QStringList always) {
  if (allShots() && !always.contains(QStringLiteral("uz"))) always << QStringLiteral("uz");
  return always;
}

QStringList saveScreenshots(QQuickWindow& window, const QString& name,
                            const std::function<void(bool dark)>& setDark, int height) {
  QStringList saved;
  for (bool dark : themes()) {
    setDark(dark);
    for (int width : allShots() ? QList<int>{1280, 800, 400} : QList<int>{1280}) {
      // Laid out again, the theme's colour changes run to their end.
      resizeAndSettle(window, QSize(width, height));
      expectInReach(window, name);
      const QString path =
          screenshotDir() + QStringLiteral("/%1_%2_%3.png")
                                .arg(name)
                                .arg(width)
                                .arg(dark ? QStringLiteral("dark") : QStringLiteral("light"));
      const QImage image = grabReadable(window, path);
      if (savePicture(image, path)) saved << path;
    }
  }
  return saved;
}

QStringList saveScreenshotsAtDeviceSizes(QQuickWindow& window, const QString& name,
                                         const std::function<void(bool dark)>& setDark) {
  QStringList saved;
  for (bool dark : themes()) {
    setDark(dark);
    for (const QSize size : allShots() ? QList<QSize>{QSize(1280, 800), QSize(800, 1280),
                                                      QSize(400, 800)}
                                       : QList<QSize>{QSize(1280, 800)}) {
      resizeAndSettle(window, size);
      expectInReach(window, name);
      const QString path =
          screenshotDir() + QStringLiteral("/%1_%2x%3_%4.png")
                                .arg(name)
                                .arg(size.width())
                                .arg(size.height())
                                .arg(dark ? QStringLiteral("dark") : QStringLiteral("light"));
      const QImage image = grabReadable(window, path);
      if (savePicture(image, path)) saved << path;
    }
  }
  return saved;
}

}  // namespace kelvu::test
