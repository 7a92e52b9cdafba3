#pragma once
// Loads the page that shows every shared control (ControlsGallery.qml) in a real window.

#include <QQuickView>
#include <QString>
#include <memory>

namespace kelvu::test {

// Closes a gallery window. Notices taken off the screen are deleted later; they go before the
// window's engine does, or a move still animating would touch a card whose engine is gone.
struct GalleryCloser {
  void operator()(QQuickView* view) const;
};
using GalleryView = std::unique_ptr<QQuickView, GalleryCloser>;

// The gallery at the given width in the light or dark theme, shown and rendered; its height
// follows its content. Fails the calling test (ADD_FAILURE) when QML reports errors.
GalleryView showControlsGallery(int width, bool dark, int height = 0);

// Screenshots of the whole gallery into screenshotDir()/<name>_<part>.png, one part per window
// height; returns the number of parts saved.
int saveGalleryShots(QQuickView& view, const QString& name);

// Grabs the window into screenshotDir()/<name>.png; false when nothing was grabbed.
bool saveWindowShot(QQuickWindow& window, const QString& name);

}  // namespace kelvu::test
