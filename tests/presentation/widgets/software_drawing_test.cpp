// Qt's software scene graph draws no shader effects. What the screens draw through one where
// effects are drawn (a raised button's or card's shadow, the rounded cut of a product's picture
// or an avatar) is drawn plainly under it: through the effect, the item was not drawn at all,
// and a till set to that renderer showed buttons without their fill, dialogs and notices
// without their card, and no pictures.
// ctest-label: ui

#include <gtest/gtest.h>

#include <QImage>
#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include "support/still.h"

namespace {

TEST(SoftwareDrawing, RaisedFillsCardsAndPicturesAreDrawnWithoutEffects) {
  // Drawn through the software scene graph whatever the run's renderer (the picture run draws
  // through OpenGL). A process chooses its renderer at its first window, so this comes first.
  QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  const QColor red(0xD3, 0x2F, 0x2F);
  QImage file(64, 64, QImage::Format_RGB32);
  file.fill(red);
  ASSERT_TRUE(file.save(folder.filePath("red.png")));
  const QString picture = QUrl::fromLocalFile(folder.filePath("red.png")).toString();

  QQmlApplicationEngine engine;
  engine.loadData(QStringLiteral(R"(
import QtQuick
import QtQuick.Controls.Material
import Kelvu.Widgets
import "qrc:/presentation/terminal" as Terminal
import "qrc:/presentation/client" as Client
Window {
    width: 480; height: 120; visible: true; color: "#303030"
    CustomFilledButton {
        x: 20; y: 20; width: 80; height: 44; backgroundColor: "#1E8E3E"; pressAction: function() {}
    }
    Terminal.ProductImage { x: 220; y: 20; width: 80; height: 80; radius: 12; source: "%1" }
    CustomAvatarWidget { x: 320; y: 20; avatarRadius: 20; imageUrl: "%1" }
    Client.ClientAvatar {
        x: 400; y: 20; radius: 20; client: ({id: 1, firstName: "A", lastName: "B", avatar: "%1"})
    }
}
)")
                      .arg(picture)
                      .toUtf8());
  auto* window = qobject_cast<QQuickWindow*>(engine.rootObjects().value(0));
  ASSERT_TRUE(window);
  ASSERT_EQ(window->rendererInterface()->graphicsApi(), QSGRendererInterface::Software);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
  ASSERT_TRUE(kelvu::test::waitStill(window));
  const QImage image = window->grabWindow();

  const struct {
    const char* what;
    QPoint centre;
    QColor colour;
  } drawn[] = {{"raised button", {60, 42}, QColor(0x1E, 0x8E, 0x3E)},
               {"product picture", {260, 60}, red},
               {"staff avatar", {340, 40}, red},
               {"customer avatar", {420, 40}, red}};
  for (const auto& d : drawn) {
    const QColor seen = image.pixelColor(d.centre);
    EXPECT_LE(std::abs(seen.red() - d.colour.red()) + std::abs(seen.green() - d.colour.green()) +
                  std::abs(seen.blue() - d.colour.blue()),
              12)
        << d.what << " shows " << seen.name().toStdString() << ", not "
        << d.colour.name().toStdString();
  }
}

}  // namespace
