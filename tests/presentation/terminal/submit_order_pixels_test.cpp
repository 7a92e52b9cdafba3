// The customer's picture on the sale's customer card, read from the drawn window: the disc it is
// cut to is a shader effect (an opacity mask), which the software scene graph does not draw.
// ctest-label: ui
// ctest-renderer: opengl

#include "presentation/terminal/submit_order_fixture.h"

using namespace kelvu;
using test::SubmitOrder;
using test::waitUntil;

namespace {

// The customer's card shows the customer's picture; a picker without active customers offers
// to add one, whatever is typed into its search.
TEST_F(SubmitOrder, TheCustomerCardShowsThePictureAndAnEmptyPickerOffersToAdd) {
  open();
  QImage photo(8, 8, QImage::Format_RGB32);
  photo.fill(0x90CAF9);
  const QString path = pictures.filePath(QStringLiteral("bob.png"));
  ASSERT_TRUE(photo.save(path));
  const QString picture = QUrl::fromLocalFile(path).toString();
  exec("UPDATE clients SET avatar = ? WHERE id = ?", {picture, clientId});
  addTea(10);
  ASSERT_TRUE(
      waitUntil([&] { return inCart(kTea) == 1.0 && !app().cartWatcherBloc()->isLoadingLines(); }));
  app().cartWatcherBloc()->setClient(clientId);
  ASSERT_TRUE(waitUntil([&] { return app().cartWatcherBloc()->clientId() == clientId; }));
  openDrawerByKeys();
  ASSERT_TRUE(waitUntil([&] { return shown("clientInfoAvatar"); }));
  EXPECT_EQ(find("clientInfoAvatar")->property("picture").toString(), picture);
  // The picture is drawn whole, not faded by the tint of the disc it is cut to.
  {
    QQuickItem* avatar = find("clientInfoAvatar");
    QColor drawn;
    ASSERT_TRUE(waitUntil([&] {
      if (!test::inPlace(avatar)) return false;
      // Where the card is now: the drawer may still have been sliding in when it was found.
      const QPointF centre =
          avatar->mapToScene(QPointF(avatar->width() / 2, avatar->height() / 2));
      drawn = avatar->window()->grabWindow().pixelColor(centre.toPoint());
      return drawn == QColor(0x90CAF9);
    })) << drawn.name().toStdString();
    // ...and still cut to its circle.
    const QPointF corner = avatar->mapToScene(QPointF(1, 1));
    EXPECT_NE(avatar->window()->grabWindow().pixelColor(corner.toPoint()), QColor(0x90CAF9));
  }

  app().cartWatcherBloc()->setClient(QString());
  exec("UPDATE clients SET status = 0");
  ASSERT_TRUE(waitUntil([&] { return shown("connectClient"); }));
  shell->click(find("connectClient"));
  ASSERT_TRUE(waitUntil([&] { return shown("noClients"); }));
  ASSERT_TRUE(waitUntil([&] { return find("clientSearchField")->hasActiveFocus(); }));
  typeText("bo");
  ASSERT_TRUE(waitUntil([&] { return find("noClientResults")->property("query") == "bo"; }));
  EXPECT_TRUE(shown("noClients"));
  EXPECT_FALSE(shown("noClientResults"));
}

}  // namespace
