/*
 * Loads a QML page into a window sized to its content, waits until it is still, and photographs
 * it. showControlsGallery returns the owning view; saveGalleryShots scrolls it one window height
 * at a time and hands each position to saveWindowShot, which checks the window's reach, grabs and
 * saves.
 */
#include "support/controls_gallery.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QQmlEngine>
#include <QQuickItem>

#include "presentation/widgets/notification_queue.h"
#include "presentation/widgets/widgets_registration.h"
#include "support/async.h"
#include "support/out_of_reach.h"
#include "support/paths.h"
#include "support/screenshots.h"
#include "support/still.h"

namespace kelvu::test {

void GalleryCloser::operator()(QQuickView* view) const {
  NotificationQueue::instance().clear();
  // Deferred deletions normally wait for the event loop, so they are flushed by hand: here while
  // the engine still lives, and below for whatever deleting the view queued.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  delete view;
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

GalleryView showControlsGallery(int width, bool dark, int height) {
  registerWidgetTypes();
  GalleryView view(new QQuickView);
  view->setResizeMode(QQuickView::SizeRootObjectToView);
  view->setInitialProperties({{QStringLiteral("dark"), dark}});
  view->setSource(QUrl(QStringLiteral("qrc:/tests/support/ControlsGallery.qml")));
  for (const auto& error : view->errors()) ADD_FAILURE() << error.toString().toStdString();
  // After a failed load the view is non-null but has no root and was never shown.
  if (!view->rootObject()) return view;
  view->rootObject()->setWidth(width);
  // The screen is 1080 high; a taller gallery is shot in parts (saveGalleryShots).
  const int h =
      height > 0 ? height : std::min(1000, static_cast<int>(view->rootObject()->implicitHeight()));
  view->resize(width, std::max(h, 200));
  view->setPosition(0, 0);
  view->show();
  waitUntil([&] { return view->isExposed(); });
  waitStill(view.get());  // layout, images and enter animations
  return view;
}

int saveGalleryShots(QQuickView& view, const QString& name) {
  QQuickItem* root = view.rootObject();
  const qreal total = root->implicitHeight();
  int part = 0;
  // Content 2400 high in a window of 1000 gives offsets 0, 1000 and 2000, so three parts.
  for (qreal top = 0; top < total; top += view.height()) {
    root->setProperty("scrollY", top);
    waitStill(&view);
    // The number is raised for the file name first, so a failed shot takes it back.
    if (saveWindowShot(view, name + QStringLiteral("_%1").arg(++part))) continue;
    --part;
    break;
  }
  root->setProperty("scrollY", 0);
  return part;
}

bool saveWindowShot(QQuickWindow& window, const QString& name) {
  expectInReach(window, name);
  const QString path = screenshotDir() + u'/' + name + QStringLiteral(".png");
  const QImage shot = grabReadable(window, path);
  return savePicture(shot, path);
}

}  // namespace kelvu::test
