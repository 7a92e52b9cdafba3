#pragma once
// Loads the page that shows every shared control (ControlsGallery.qml) in a real window.

#include <QQuickView>
#include <QString>
#include <memory>

namespace kelvu::test {

// The gallery at the given width in the light or dark theme, shown and rendered; its height
// follows its content. Fails the calling test (ADD_FAILURE) when QML reports errors.
std::unique_ptr<QQuickView> showControlsGallery(int width, bool dark, int height = 0);

// Screenshots of the whole gallery into screenshotDir()/<name>_<part>.png, one part per window
// height; returns the number of parts saved.
int saveGalleryShots(QQuickView& view, const QString& name);

// Grabs the window into screenshotDir()/<name>.png; false when nothing was grabbed.
bool saveWindowShot(QQuickWindow& window, const QString& name);

}  // namespace kelvu::test
