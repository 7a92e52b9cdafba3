#pragma once
// Screenshots of a page for a person to look at: the desktop (1280), tablet (800) and mobile
// (400) widths, in the light and the dark theme. Only `make screenshots` (which sets
// KELVU_SHOT_DIR) takes them all; a test run takes the desktop size in the light theme, which
// still draws the screen (a QML warning fails the test) at a sixth of the time.

#include <QImage>
#include <QList>
#include <QQuickWindow>
#include <QSize>
#include <QString>
#include <QStringList>
#include <functional>

namespace kelvu::test {

// How many pictures one call below saves: 6 with KELVU_SHOT_DIR set, else 1.
int shotsPerScreen();
// For a test that loops itself: the themes (false: light, true: dark) and the device sizes
// (1280x800, 800x1280, 400x800) to take. Both with KELVU_SHOT_DIR set, else light at 1280x800.
QList<bool> shotThemes();
QList<QSize> shotSizes();
// For a test that checks the desktop and the phone in every run: 1280x800 and 400x800, with the
// upright tablet between them when KELVU_SHOT_DIR is set.
QList<QSize> shotSizesWithAPhone();
// The languages a test always looks at, with Uzbek added when KELVU_SHOT_DIR is set.
QStringList shotLanguages(QStringList always);
// Resizes the window and waits until the scene has the new size and is at rest, for a picture.
void resizeForShot(QQuickWindow& window, const QSize& size);

// The window as it stands, for a picture named `name`: a text in it that stands out from its
// background by less than 4.5:1, or a tinted icon by less than 3:1, fails the test (see
// faintTexts and faintIcons), and so does a text wider than its box or spilled past its button
// or cell, or a word broken across two lines (see spilledTexts), and so does money, a date or a
// view written as a finished screen would not write it (see badlyWritten), and so does a notice
// not wholly inside the window, a control a screen reader cannot name, or one it hears other
// than the picture shows it (see misrepresentedControls).
QImage grabReadable(QQuickWindow& window, const QString& name);

// Saves a picture of a window as PNG, false when it could not; an opaque picture without an alpha
// channel. An ordinary test run, whose pictures nobody asked for, saves it unfiltered at zlib's
// fastest level: the same pixels at a third of the processor time, in a file a tenth
// larger. The pictures of `make screenshots` (KELVU_SHOT_DIR) are compressed as usual.
bool savePicture(const QImage& image, const QString& path);

// Saves "<name>_<width>_<light|dark>.png" into screenshotDir() and returns the file paths.
// `setDark` switches the theme of what the window shows.
QStringList saveScreenshots(QQuickWindow& window, const QString& name,
                            const std::function<void(bool dark)>& setDark, int height = 800);

// The same at the desktop (1280×800), upright tablet (800×1280) and mobile (400×800) sizes:
// "<name>_<width>x<height>_<light|dark>.png".
QStringList saveScreenshotsAtDeviceSizes(QQuickWindow& window, const QString& name,
                                         const std::function<void(bool dark)>& setDark);

}  // namespace kelvu::test
