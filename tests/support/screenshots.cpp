#include "support/screenshots.h"

#include <QFile>
#include <QImage>
#include <QQuickItem>

#include <png.h>

#include <cstdio>
#include <cstring>

#include <gtest/gtest.h>

#include "support/accessibility_audit.h"
#include "support/async.h"
#include "support/cut_texts.h"
#include "support/out_of_reach.h"
#include "support/paths.h"
#include "support/still.h"
#include "support/written_forms.h"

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
// A window's grab has an alpha channel, most often opaque throughout, which the file then
// leaves out. The libraries take and compare the alpha plane: a loop over the pixels here,
// compiled without optimisation as the tests are, took three times as long.
bool everyPixelOpaque(const QImage& image) {
  const QImage alpha = image.convertToFormat(QImage::Format_Alpha8);
  const QByteArray opaque(alpha.width(), char(0xff));
  for (int y = 0; y < alpha.height(); ++y)
    if (std::memcmp(alpha.constScanLine(y), opaque.constData(), opaque.size()) != 0) return false;
  return true;
}

// `small`: libpng tries every row filter on every row and keeps the best, at zlib's usual level,
// as Qt's writer does. Otherwise no filter, at zlib's fastest level: a third of the processor
// time, and a screen's large plain areas still pack a 1280x800 picture into about 90 KB.
bool writePng(const QImage& image, const QString& path, bool small) {
  const bool alpha = image.hasAlphaChannel();
  const QImage rows =
      image.convertToFormat(alpha ? QImage::Format_RGBA8888 : QImage::Format_RGBX8888);
  const bool opaque = !alpha || everyPixelOpaque(rows);
  FILE* file = std::fopen(QFile::encodeName(path).constData(), "wb");
  if (!file) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  // libpng reports a failure by jumping back here.
  if (!info || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    std::fclose(file);
    return false;
  }
  png_init_io(png, file);
  if (!small) {
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
    png_set_compression_level(png, 1);
  }
  png_set_IHDR(png, info, rows.width(), rows.height(), 8,
               opaque ? PNG_COLOR_TYPE_RGB : PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_BASE, PNG_FILTER_TYPE_BASE);
  png_write_info(png, info);
  if (opaque) png_set_filler(png, 0, PNG_FILLER_AFTER);  // drops the fourth byte of each pixel
  for (int y = 0; y < rows.height(); ++y) png_write_row(png, rows.constScanLine(y));
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return std::fclose(file) == 0;
}
}  // namespace

bool savePicture(const QImage& image, const QString& path) {
  if (image.isNull()) return false;
  // The pictures of `make screenshots` are kept and looked at; a test run's, nobody asked for.
  return writePng(image, path, /*small=*/allShots());
}

QImage grabReadable(QQuickWindow& window, const QString& name) {
  const QImage image = window.grabWindow();
  if (image.isNull()) return image;
  const QStringList faint = faintTexts(window, image);
  EXPECT_TRUE(faint.isEmpty()) << "texts below 4.5:1 in " << name.toStdString() << ":\n  "
                               << faint.join(QStringLiteral("\n  ")).toStdString();
  const QStringList faintShapes = faintIcons(window, image);
  EXPECT_TRUE(faintShapes.isEmpty()) << "icons below 3:1 in " << name.toStdString() << ":\n  "
                                     << faintShapes.join(QStringLiteral("\n  ")).toStdString();
  // From the window's root: the dialogs and notices over the page too.
  QQuickItem* root = window.contentItem();
  while (root && root->parentItem()) root = root->parentItem();
  const QStringList spilled = spilledTexts(root);
  EXPECT_TRUE(spilled.isEmpty()) << "texts that do not fit in " << name.toStdString() << ":\n  "
                                 << spilled.join(QStringLiteral("\n  ")).toStdString();
  expectWrittenWell(window, name);
  const QStringList pastTheEdge = noticesPastTheWindow(window);
  EXPECT_TRUE(pastTheEdge.isEmpty()) << "notices not whole in " << name.toStdString() << ":\n  "
                                     << pastTheEdge.join(QStringLiteral("\n  ")).toStdString();
  // A control some sizes show and others do not (the phone's cart button) is met here too.
  const QStringList unnamed = badlyNamedControls(window);
  EXPECT_TRUE(unnamed.isEmpty()) << "controls a screen reader cannot name in "
                                 << name.toStdString() << ":\n  "
                                 << unnamed.join(QStringLiteral("\n  ")).toStdString();
  // And whether it hears which of several choices is the chosen one, as the picture shows it.
  const QStringList misheard = misrepresentedControls(window.contentItem());
  EXPECT_TRUE(misheard.isEmpty()) << "controls a screen reader takes for what they are not in "
                                  << name.toStdString() << ":\n  "
                                  << misheard.join(QStringLiteral("\n  ")).toStdString();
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
