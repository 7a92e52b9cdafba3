// The pictures the screen tests save for people to look at: a file holds the pixels it was given,
// with an alpha channel only when some pixel is see-through, both as a test run writes it
// (quickly) and as `make screenshots` does (small).
// ctest-label: ui

#include <gtest/gtest.h>

#include <QImage>
#include <QTemporaryDir>

#include "support/screenshots.h"

namespace {

// Every pixel differs from its neighbours in each channel, so that swapped channels, a shifted
// row or a lost column all show; the width is odd, so rows are not a multiple of 8 bytes.
QImage grabLike() {
  QImage image(37, 23, QImage::Format_ARGB32_Premultiplied);
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      image.setPixel(x, y, qRgb(x * 7, y * 11, (x * 3 + y * 5) % 256));
  return image;
}

TEST(SavedPictures, HoldThePixelsGivenWithAnAlphaChannelOnlyWhenSomePixelIsSeeThrough) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  QImage seeThrough = grabLike();
  seeThrough.setPixel(0, 0, qRgba(0, 0, 0, 0));
  seeThrough.setPixel(36, 22, qRgba(40, 20, 10, 128));
  const struct {
    const char* name;
    QImage image;
    bool alpha;
  } cases[] = {{"opaque", grabLike(), false},
               {"see-through", seeThrough, true},
               {"without alpha", grabLike().convertToFormat(QImage::Format_RGB32), false}};
  for (const bool small : {false, true}) {
    // The pictures of `make screenshots` are the small ones.
    if (small)
      qputenv("KELVU_SHOT_DIR", dir.path().toUtf8());
    else
      qunsetenv("KELVU_SHOT_DIR");
    for (const auto& c : cases) {
      const QString path = dir.filePath(QStringLiteral("%1_%2.png").arg(c.name).arg(small));
      ASSERT_TRUE(kelvu::test::savePicture(c.image, path)) << c.name;
      const QImage read(path);
      ASSERT_FALSE(read.isNull()) << c.name << " small " << small;
      EXPECT_EQ(read.hasAlphaChannel(), c.alpha) << c.name << " small " << small;
      EXPECT_EQ(read.convertToFormat(QImage::Format_ARGB32),
                c.image.convertToFormat(QImage::Format_ARGB32))
          << c.name << " small " << small;
    }
  }
  qunsetenv("KELVU_SHOT_DIR");
  EXPECT_FALSE(kelvu::test::savePicture(QImage(), dir.filePath(QStringLiteral("null.png"))));
  EXPECT_FALSE(
      kelvu::test::savePicture(grabLike(), dir.filePath(QStringLiteral("missing/folder.png"))));
}

}  // namespace
