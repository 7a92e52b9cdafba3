// Scans resolved against the real encrypted database: the order of the rules, weighed-goods
// codes, UUIDs typed through another keyboard layout, and scans that arrive while one is
// resolved.
// ctest-label: integration
#include <gtest/gtest.h>

#include "application/barcode_scan_listener/barcode_scan_listener_bloc.h"
#include "core/l10n/message_lookup.h"
#include "generated/messages.h"
#include "infrastructure/buyers/buyers_repository.h"
#include "infrastructure/clients/clients_repository.h"
#include "infrastructure/products/products_repository.h"
#include "infrastructure/staff/staff_repository.h"
#include "support/async.h"
#include "support/qt_gtest_printers.h"
#include "support/sales_data.h"

using namespace kelvu;
using namespace kelvu::barcode_scan_listener_state;
using test::await;
using test::waitUntil;

namespace {

TEST(WeighedCodes, SplitIntoPrefixProductQuantityAndCheckDigit) {
  // The text is cut by position: 1 digit of prefix, 6 of product, 5 of quantity, then the rest. So
  // 2|000123|01500|2 gives product 123 and quantity 1500, in thousandths of a unit.
  EXPECT_EQ(BarcodeScanListenerBloc::parseFormattedText("2000123015002"),
            (WeighedCode{2, 123, 1500, 2}));
  // The last part takes whatever remains, so a fourteenth digit makes it 27 instead of causing an
  // error.
  EXPECT_EQ(BarcodeScanListenerBloc::parseFormattedText("20001230150027"),
            (WeighedCode{2, 123, 1500, 27}));
  // Twelve digits fill the first three parts and leave none for the check digit, which is the
  // shortest text that must throw.
  try {
    BarcodeScanListenerBloc::parseFormattedText("200012301500");
    ADD_FAILURE() << "a short text parsed";
  } catch (const std::invalid_argument& e) {
    EXPECT_STREQ(e.what(), "Invalid format: 200012301500");
  }
  struct Case {
    const char* text;
    bool weighed;
  };
  // This test is stricter than the parser: exactly 13 ASCII digits starting with 2. The 14-digit
  // text that parses above is refused here, and so are a trailing line break and digits of another
  // script.
  for (const Case& c :
       {Case{"2000123015002", true}, Case{"20001230150020", false}, Case{"2000123015002\n", false},
        Case{"3000123015002", false}, Case{"200012301500x", false}, Case{"2٠٠٠123015002", false}}) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(BarcodeScanListenerBloc::isScaledBarcode(QString::fromUtf8(c.text)), c.weighed);
  }
}

TEST(WeighedCodes, UuidsAreFoundWhateverTheKeyboardDidToTheirDashes) {
  const QString id = QStringLiteral("3f2504e0-4f89-41d3-9a0c-0305e82c3301");
  struct Case {
    const char* scan;
    std::optional<QString> uuid;
  };
  // Between two groups there may be one character of whatever kind or none, and text around the id
  // is ignored. The result comes back in lower case with dashes restored. The last case is one
  // digit short in its final group.
  const Case cases[] = {
      {"3f2504e0-4f89-41d3-9a0c-0305e82c3301", id},
      {"3F2504E0?4F89?41D3?9A0C?0305E82C3301", id},
      {"3f2504e04f8941d39a0c0305e82c3301", id},
      {"card:3f2504e0.4f89,41d3 9a0c-0305e82c3301;end", id},
      {"3f2504e0--4f89-41d3-9a0c-0305e82c3301", std::nullopt},  // two characters in a gap
      {"3f2504e0-4f89-41d3-9a0c-0305e82c330", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.scan);
    EXPECT_EQ(BarcodeScanListenerBloc::extractUuid(QString::fromUtf8(c.scan)), c.uuid);
  }
  // Spaces, semicolons and ¾ separate words, while ½ is read as a dash inside a word. The ends are
  // trimmed first, but the double space between f and g still yields an empty word.
  EXPECT_EQ(BarcodeScanListenerBloc::tokens(QString::fromUtf8(" ab¾cd½e;f  g ")),
            (QStringList{"ab", "cd-e", "f", "", "g"}));
}

class BarcodeScanTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The expected error texts below are English, so the messages must be loaded before a scan is
    // resolved.
    S::load(QStringLiteral("en"));
    data.addStaff(7);  // user name "user7"
    await(data.db->run([](db::Connection& c) {
      // There is no WHERE clause: the code goes to whatever staff is stored, so the member must be
      // added before this runs and be the only one.
      c.execute("UPDATE staff_members SET qrcode_id = 'aaaaaaaa-bbbb-4ccc-8ddd-eeeeeeeeeeee'");
      const char* product =
          "INSERT INTO products (id, name, price, in_stock, bar_code, status) "
          "VALUES (?, ?, 100, ?, ?, ?)";
      c.execute(product, {123, "Cheese", 5, "4780000000123", 1});
      // This bar code also reads as a weighed code for product 999, which is not stored, so the
      // scan has to fall back to the bar code to find it.
      c.execute(product, {124, "Old cheese", 0, "2000999015006", 0});  // disabled, sold out
      c.execute(product, {125, "Sugar", 0, "2000555000009", 1});       // sold out
      // Two products share a bar code, to make a lookup ambiguous.
      c.execute(product, {126, "Twin A", 1, "9990001", 1});
      c.execute(product, {127, "Twin B", 1, "9990001", 1});
      const char* client =
          "INSERT INTO clients (id, barcode_id, first_name, last_name, qr_code_id, created_at, "
          "updated_at) VALUES (?, ?, ?, 'Kay', ?, 0, 0)";
      // The short card number 123 is scanned with a leading 3, as "3123"; the 13-digit one below
      // is scanned whole.
      c.execute(client, {"c1", "123", "Card", "11111111-2222-4333-8444-555555555555"});
      c.execute(client, {"c2", "4780000000999", "Plain", "66666666-7777-4888-8999-000000000000"});
    }));
  }
  // Each call uses a new bloc, so Initial can only mean that the scan has not been taken up yet.
  // If the wait runs out, the failure is recorded and the unfinished state is returned, which
  // outcome() shows as "?".
  BarcodeScanListenerState resolve(const QString& scan) {
    auto bloc = makeBloc();
    bloc->add(barcode_scan_listener_event::BarcodeScanned{scan, std::nullopt});
    EXPECT_TRUE(waitUntil([&] {
      return !std::holds_alternative<Initial>(bloc->state()) &&
             !std::holds_alternative<Searching>(bloc->state());
    }));
    return bloc->state();
  }
  std::shared_ptr<BarcodeScanListenerBloc> makeBloc() {
    return std::make_shared<BarcodeScanListenerBloc>(
        std::make_shared<ProductsRepository>(data.db, std::make_shared<ProductsDao>(data.db)),
        std::make_shared<ClientsRepository>(std::make_shared<ClientsDao>(data.db)),
        std::make_shared<StaffRepository>(data.db));
  }
  // "product 123 x 1500", "client c1", "salesman 7" or "error: ...".
  static QString outcome(const BarcodeScanListenerState& s) {
    // The quantity is printed in thousandths, so an ordinary bar code shows as 1000, which is one
    // unit.
    if (const auto* p = std::get_if<ProductFound>(&s))
      return QStringLiteral("product %1 x %2").arg(p->product.id).arg(p->quantity);
    if (const auto* c = std::get_if<ClientFound>(&s)) return "client " + c->client.id;
    if (const auto* m = std::get_if<SalesmanFound>(&s))
      return QStringLiteral("salesman %1").arg(m->salesman.id);
    if (const auto* e = std::get_if<Error>(&s)) return "error: " + e->message;
    return QStringLiteral("?");
  }

  test::SalesData data;
};

TEST_F(BarcodeScanTest, EachScanResolvesByTheFirstRuleThatFindsSomething) {
  struct Case {
    const char* scan;
    const char* outcome;
  };
  // The rows depend on the order of the rules. 2000124015004 reads as product 124, which is both
  // disabled and sold out, and the disabled message wins. In "4780000000123;user7" the first word
  // is a product's bar code, yet the user name decides. "us" finds nobody, because a user name
  // must match whole, not in part.
  const Case cases[] = {
      {"2000123015002", "product 123 x 1500"},  // weighed: product 123, 1.5 units
      {"2000123015007", "product 123 x 1500"},  // the check digit is never verified
      {"2000555000009", "product 125 x 1000"},  // product 555 is unknown: its own bar code
      {"4780000000123", "product 123 x 1000"},
      {"0000000123", "product 123 x 1000"},  // a bar code that holds the scan
      {"2000999015006",
       "error: 'Old cheese' is currently disabled. Please activate it from the "
       "web interface to proceed."},
      {"2000124015004",
       "error: 'Old cheese' is currently disabled. Please activate it from the "
       "web interface to proceed."},
      {"20001230150020", "error: Nothing found for this barcode: 20001230150020"},
      {"3123", "client c1"},           // "3" and the card number, before any product
      {"3", "product 123 x 1000"},     // too short for a card: the one bar code holding a 3
      {"4780000000999", "client c2"},  // the whole scan as card number, after the products
      {"x 11111111_2222_4333_8444_555555555555", "client c1"},
      {"AAAAAAAA?BBBB?4CCC?8DDD?EEEEEEEEEEEE", "salesman 7"},
      {"4780000000123;user7", "salesman 7"},  // a word of the scan is a user name
      {"us", "error: Nothing found for this barcode: us"},
      {"9990001", "error: Error processing barcode: More than one product matches"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.scan);
    EXPECT_EQ(outcome(resolve(QString::fromUtf8(c.scan))), QString::fromUtf8(c.outcome));
  }
}

TEST_F(BarcodeScanTest, AWeighedCodeWithoutWeightIsRefused) {
  // The code splits into 2|000123|00000|1. Product 123 exists, so the zero weight is an error;
  // 2000555000009 also has zero weight but names an unknown product, and so falls back to its bar
  // code.
  EXPECT_EQ(outcome(resolve("2000123000001")),
            "error: " + S::current().weighedBarcodeWithoutWeight(QStringLiteral("Cheese")));
}

TEST_F(BarcodeScanTest, ScansThatArriveWhileOneIsResolvedAreResolvedAfterIt) {
  auto bloc = makeBloc();
  QList<BarcodeScanListenerState> seen;
  QObject receiver;
  // States are copied as they arrive, because by the time the test looks the bloc holds only the
  // last one. The receiver is declared after the list, so it goes first and cuts the connection
  // while the list still exists.
  QObject::connect(bloc.get(), &BlocBase::stateChanged, &receiver, [&] { seen << bloc->state(); });
  // The scans are added without waiting, so the second and third arrive before the first is
  // resolved. The third repeats the first and must not be dropped as a duplicate.
  for (const char* scan : {"4780000000123", "3123", "4780000000123"})
    bloc->add(barcode_scan_listener_event::BarcodeScanned{QString::fromUtf8(scan), std::nullopt});
  // Three scans, each with a searching state and a result, make 6 changes.
  ASSERT_TRUE(waitUntil([&] { return seen.size() == 6; }));
  QStringList shown;
  for (const auto& s : seen)
    shown << (std::holds_alternative<Searching>(s) ? QStringLiteral("searching") : outcome(s));
  // Strict pairs show that no scan starts before the previous one has its result.
  EXPECT_EQ(shown, (QStringList{"searching", "product 123 x 1000", "searching", "client c1",
                                "searching", "product 123 x 1000"}));
}

TEST_F(BarcodeScanTest, ResultsGoIntoTheCartOfTheWatchedBuyer) {
  const qint64 cartId = data.addCart();
  auto cart = std::make_shared<CartWatcherBloc>(
      std::make_shared<BuyersRepository>(std::make_shared<CartsDao>(data.db)));
  auto bloc = makeBloc();
  QStringList refusals;
  QObject::connect(bloc.get(), &BarcodeScanListenerBloc::cartRefused, bloc.get(),
                   [&](const QString& message) { refusals << message; });
  int changes = 0;
  QObject::connect(bloc.get(), &BlocBase::stateChanged, bloc.get(), [&] { ++changes; });
  const auto scan = [&](const char* text) {
    // The bloc is reused here and still holds the previous result, so waiting for a result state
    // would succeed at once. Counting two more changes waits for this scan's own.
    const int before = changes;
    bloc->add(barcode_scan_listener_event::BarcodeScanned{QString::fromUtf8(text), std::nullopt});
    EXPECT_TRUE(waitUntil([&] { return changes == before + 2; }));  // searching, then the result
  };

  scan("2000123015002");
  // The return value names the kind of result handed over, and is empty when nothing was.
  EXPECT_EQ(bloc->applyResultTo(cart.get()), "") << "no buyer watched yet";
  cart->add(cart_watcher_event::WatchCartItems{cartId, std::nullopt});
  ASSERT_TRUE(waitUntil([&] { return cart->hasSelectedCart(); }));
  // The earlier result is still held, so it can be applied without a second scan once a cart is
  // watched.
  EXPECT_EQ(bloc->applyResultTo(cart.get()), "product");
  // The call returns before the row is written, hence the wait. The scanned 1500 thousandths are
  // stored as 1.5 units.
  ASSERT_TRUE(waitUntil([&] { return data.cartQuantity(cartId, 123) == 1.5; }));

  scan("3123");
  EXPECT_EQ(bloc->foundFirstName(), "Card");
  EXPECT_EQ(bloc->applyResultTo(cart.get()), "client");
  ASSERT_TRUE(waitUntil([&] { return cart->clientId() == "c1"; }));
  scan("user7");
  EXPECT_EQ(bloc->applyResultTo(cart.get()), "salesman");
  ASSERT_TRUE(waitUntil([&] { return cart->salesmanId() == 7; }));

  // The whole stock of 5 is in the cart: the cart refuses the next one.
  await(data.db->run([&](db::Connection& c) {
    c.execute("UPDATE cart_items SET quantity = 5 WHERE cart_id = ?", {cartId});
  }));
  // The quantity was changed behind the cart's back, so the next scan waits until the watcher has
  // seen the 5.
  ASSERT_TRUE(waitUntil([&] { return cart->state().cartList.value(0).cartItem.quantity == 5; }));
  scan("4780000000123");
  // The result is still reported as handed over: the refusal comes later, through the cartRefused
  // signal, and not in the return value.
  EXPECT_EQ(bloc->applyResultTo(cart.get()), "product");
  ASSERT_TRUE(waitUntil([&] { return !refusals.isEmpty(); }));
  EXPECT_EQ(refusals.first(), S::current().noProductLeft());
  // The refused unit must leave the row at 5, not 6.
  EXPECT_EQ(data.cartQuantity(cartId, 123), 5.0);
}

}  // namespace
