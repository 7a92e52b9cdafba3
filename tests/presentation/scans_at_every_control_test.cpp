// ctest-label: ui
// A barcode scanner at every kind of control the program has, through the real screens: the
// scan reaches no control and changes nothing about it (its text, index, checked state, focus,
// what it works out, anything stored or submitted), and goes where it belongs: into the sale's
// cart, into a search by bar code, or nowhere with a notice that says why. A person's keys at
// the same controls all arrive, in order and as typed.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include "application/local_auth/local_auth_bloc.h"
#include "application/terminal_watcher/terminal_watcher_bloc.h"
#include "generated/messages.h"
#include "presentation/terminal/submit_order_fixture.h"
#include "presentation/widgets/key_gate.h"
#include "support/accessibility_audit.h"
#include "support/lock_probe.h"
#include "support/x_keyboard.h"
#include "support/x_keys_in.h"

using namespace kelvu;
using namespace std::chrono_literals;
using test::waitUntil;

namespace {

// One key event as the focused control got it.
struct ControlKey {
  QEvent::Type type;
  int key;
  QString text;
  Qt::KeyboardModifiers modifiers;
  bool autoRepeat;
  bool operator==(const ControlKey&) const = default;
};
std::ostream& operator<<(std::ostream& out, const ControlKey& k) {
  return out << (k.type == QEvent::KeyPress ? "press " : "release ") << std::hex << k.key
             << std::dec << " '" << k.text.toStdString() << "' " << int(k.modifiers)
             << (k.autoRepeat ? " repeat" : "");
}

// Every key that reaches the control holding the window's keyboard focus, as it reaches it.
class ControlKeys : public QObject {
 public:
  explicit ControlKeys(QQuickWindow* window) : m_window(window) { qApp->installEventFilter(this); }
  ~ControlKeys() override { qApp->removeEventFilter(this); }
  QList<ControlKey> keys;

 protected:
  bool eventFilter(QObject* target, QEvent* event) override {
    if ((event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease) &&
        target == m_window->activeFocusItem()) {
      const auto* e = static_cast<QKeyEvent*>(event);
      keys << ControlKey{e->type(), e->key(), e->text(), e->modifiers(), e->isAutoRepeat()};
    }
    return false;
  }

 private:
  QQuickWindow* m_window;
};

// The scanners shops use: how each types its digits and what it ends its code with.
struct ShopScanner {
  const char* name;
  QString code;
  enum class Digits { mainRow, keypad, keypadWithoutNumLock } digits = Digits::mainRow;
  Qt::Key last = Qt::Key_Return;
  std::vector<ulong> gaps{4};  // ms between keys, taken in turn
};
const QString kTeaScanCode = QStringLiteral("4600000000011");
const ShopScanner kShopScanners[] = {
    {"main-row digits and Return", kTeaScanCode},
    {"keypad digits and the keypad's Enter", kTeaScanCode, ShopScanner::Digits::keypad,
     Qt::Key_Enter},
    {"keypad digits without Num Lock", kTeaScanCode, ShopScanner::Digits::keypadWithoutNumLock},
    {"a Tab after the code", kTeaScanCode, ShopScanner::Digits::mainRow, Qt::Key_Tab},
    {"a space after the code", kTeaScanCode, ShopScanner::Digits::mainRow, Qt::Key_Space},
    {"a letter before the code", QStringLiteral("A4600000000028")},
    {"a space inside the code", QStringLiteral("ABC 12345")},
    {"a slow scanner", kTeaScanCode, ShopScanner::Digits::mainRow, Qt::Key_Return, {30, 45, 38}},
};

// A person at the keyboard: two digits this far apart, then nothing.
struct TypingPerson {
  const char* name;
  ulong gap;
};
const TypingPerson kTypingPeople[] = {{"a key every 60 ms", 60},
                                      {"a key every 120 ms", 120},
                                      {"a key every 250 ms", 250},
                                      {"a fast typist's two keys 20 ms apart, then a pause", 20}};

class EveryControl;

// Where a scan goes.
enum class ScanGoes { cart, search, refusedAsAWindow, refusedAsLocked, refusedHere };

// A kind of control on a screen of the program.
struct ControlPlace {
  const char* id;
  // Opens its screen and puts the keyboard on the control; fails the test where it cannot.
  void (*reach)(EveryControl&);
  // What the control shows and works out: no scan may change it.
  QString (*state)(EveryControl&);
  ScanGoes goes;
};

class EveryControl : public test::SubmitOrder, public ::testing::WithParamInterface<ControlPlace> {
 public:
  enum : qint64 { kPrefixed = 3, kSpaced = 4 };

  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(open());
    // The products the scanners' codes name; the cashier's PIN is the start of the tea's code.
    exec("UPDATE products SET bar_code = ?, in_stock = 1000 WHERE id = ?", {kTeaScanCode, kTea});
    exec(
        "INSERT INTO products (id, name, category_id, price, in_stock, bar_code, measurement) "
        "VALUES (?, 'Prefixed', 1, 1000, 1000, 'A4600000000028', 0), "
        "(?, 'Spaced', 1, 1000, 1000, 'ABC 12345', 0)",
        {kPrefixed, kSpaced});
    exec("UPDATE staff_members SET password = ?, cashier_external_id = 70 WHERE id = 7",
         {kTeaScanCode.left(4)});
    app().terminalWatcherBloc()->fetchTerminalAndStaffData();
    ASSERT_TRUE(test::waitIdle());
  }

  QQuickWindow* window() const { return shell->window(); }
  QQuickItem* focus() const { return window()->activeFocusItem(); }
  // Gives the control the keyboard and waits until it has it.
  void focusOn(QQuickItem* control) {
    ASSERT_TRUE(control);
    ASSERT_TRUE(waitUntil([&] { return test::inPlace(control); }));
    control->forceActiveFocus();
    ASSERT_TRUE(waitUntil([&] { return control->hasActiveFocus(); }));
  }
  // The text field inside one of the screens' labelled fields.
  QQuickItem* fieldIn(const QString& name) {
    QQuickItem* box = shownItem(name);
    return box ? box->property("field").value<QQuickItem*>() : nullptr;
  }
  static QString textOf(QQuickItem* item) {
    return item ? item->property("text").toString() : QStringLiteral("(none)");
  }
  static QString propertyOf(QQuickItem* item, const char* name) {
    return item ? item->property(name).toString() : QStringLiteral("(none)");
  }
  // Replaces what the field holds, typed as a person.
  void typeInto(QQuickItem* field, const QString& text) {
    ASSERT_NO_FATAL_FAILURE(focusOn(field));
    QMetaObject::invokeMethod(field, "selectAll");
    QTest::keyClick(window(), Qt::Key_Backspace);
    typeAsAPerson(text);
  }
  // A line of the cart, by its product.
  QQuickItem* lineOf(qint64 productId) {
    QQuickItem* found = nullptr;
    EXPECT_TRUE(waitUntil([&] {
      for (QQuickItem* item : test::allItems(window()))
        if (item->objectName().startsWith(QLatin1String("cartLine")) &&
            item->property("productId").toLongLong() == productId && item->isVisible() &&
            test::inPlace(item))
          return (found = item) != nullptr;
      return false;
    }));
    return found;
  }
  // The line's buttons follow what the till allows, which may still be on its way (a custom
  // price just allowed): the button is waited for.
  void pressInLine(qint64 productId, const QString& button) {
    QQuickItem* line = lineOf(productId);
    ASSERT_TRUE(line);
    QQuickItem* found = nullptr;
    const bool shown = waitUntil([&] {
      for (QQuickItem* item : test::allItems(window()))
        if (item->objectName() == button && line->isAncestorOf(item) && item->isVisible()) {
          found = item;
          return true;
        }
      return false;
    });
    ASSERT_TRUE(shown) << "no " << button.toStdString() << " in the line";
    ASSERT_TRUE(waitUntil([&] { return test::inPlace(found); }));
    shell->click(found);
  }
  // The drawer's list of customers to pick from, with both customers in it.
  void openCustomerList() {
    ASSERT_NO_FATAL_FAILURE(teaInTheCart());
    ASSERT_NO_FATAL_FAILURE(openDrawerByKeys());
    ASSERT_NO_FATAL_FAILURE(press("connectClient"));
    ASSERT_TRUE(waitUntil([&] {
      auto* list = shell->shownItem("clientList");
      return list && list->property("count") == 2;
    }));
  }
  void addApples() {
    model()->addToCart({{"productId", kApples},
                        {"name", "Apples Golden"},
                        {"inStock", 20.0},
                        {"effectivePrice", 8000.0},
                        {"defaultPrice", 8000.0},
                        {"measurement", 1}});
    ASSERT_TRUE(waitUntil(
        [&] { return inCart(kApples) > 0 && !app().cartWatcherBloc()->isLoadingLines(); }));
  }
  // The settings over the sales screen, at the section of this index.
  void openSettingsSection(int index) {
    app().router()->push(SettingsRoute());
    ASSERT_NO_FATAL_FAILURE(press(QStringLiteral("settingsTile_%1").arg(index)));
  }

  // What no scan may change wherever it goes: the windows and routes shown, the language, the
  // lock, the cashier, and, where the scan does not go to the cart, every row of a sale.
  QString unchanged(ScanGoes goes) {
    QStringList out{test::openOnScreen(*shell), app().theme()->locale(),
                    app().bloc<LocalAuthBloc>()->isLocked() ? "locked" : "open",
                    QString::number(app().terminalWatcherBloc()->staffId())};
    out << (goes == ScanGoes::cart ? QString::number(orders().size()) : test::storedState(*shell));
    return out.join(u'\n');
  }
  // Where the scan was meant to go, once it got there; what went wrong if it did not.
  std::string arrived(ScanGoes goes, const ShopScanner& s, const QMap<qint64, double>& before) {
    const qint64 product = s.code == kTeaScanCode  ? qint64{kTea}
                           : s.code.contains(u' ') ? qint64{kSpaced}
                                                   : qint64{kPrefixed};
    const auto refused = [&](const QString& notice) {
      return waitUntil([&] { return notices().contains(notice); })
                 ? std::string()
                 : "no notice '" + notice.toStdString() +
                       "': " + notices().join(" | ").toStdString();
    };
    switch (goes) {
      case ScanGoes::cart:
        return waitUntil([&] { return inCart(product) == before.value(product) + 1; })
                   ? std::string()
                   : "not in the cart: " + std::to_string(inCart(product));
      case ScanGoes::search: {
        auto* field = shell->shownItem("productsSearch");
        auto* section = shell->shownItem("productsSettingsSection");
        const QString text = KeyGate::printed(s.code);
        return waitUntil([&] {
          return textOf(field) == text &&
                 section->property("model").value<QObject*>()->property("searchQuery") == text;
        })
                   ? std::string()
                   : "the search reads '" + textOf(field).toStdString() + "'";
      }
      case ScanGoes::refusedAsAWindow:
        return refused(S::current().scanIgnoredWhileDialogOpen());
      case ScanGoes::refusedAsLocked:
        return refused(S::current().scanIgnoredWhileLocked());
      case ScanGoes::refusedHere:
        return refused(S::current().scanIgnoredNotTakenHere());
    }
    return "?";
  }

  void scanWith(const ShopScanner& s) {
    // Well after any key before it.
    ulong gap = 300;
    size_t next = 0;
    for (const QChar c : s.code) {
      if (c.isDigit() && s.digits != ShopScanner::Digits::mainRow) {
        const bool numLock = s.digits == ShopScanner::Digits::keypad;
        test::keyAt(window(), test::keypadKey(c.digitValue(), numLock),
                    numLock ? QString(c) : QString(), gap, Qt::KeypadModifier);
      } else {
        test::keyAt(window(), c == u' ' ? int(Qt::Key_Space) : int(c.unicode()), QString(c), gap);
      }
      gap = s.gaps[next++ % s.gaps.size()];
    }
    const QString lastText = s.last == Qt::Key_Tab     ? QStringLiteral("\t")
                             : s.last == Qt::Key_Space ? QStringLiteral(" ")
                                                       : QStringLiteral("\r");
    test::keyAt(window(), s.last, lastText, gap,
                s.last == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
  }
};

// Each scanner at the control: nothing reaches it or changes, and the code goes where it
// belongs. Then a person's keys at the same control: each arrives, in order, as typed.
TEST_P(EveryControl, AScanReachesNoControlAndGoesWhereItBelongs) {
  const ControlPlace& place = GetParam();
  ASSERT_NO_FATAL_FAILURE(place.reach(*this));
  QQuickItem* control = focus();
  ASSERT_TRUE(control);
  ASSERT_TRUE(test::keysHandedOn());
  ASSERT_TRUE(test::waitIdle());
  for (const ShopScanner& s : kShopScanners) {
    SCOPED_TRACE(s.name);
    NotificationQueue::instance().clear();
    const QString before = place.state(*this);
    const QString around = unchanged(place.goes);
    const QMap<qint64, double> cart{
        {kTea, inCart(kTea)}, {kPrefixed, inCart(kPrefixed)}, {kSpaced, inCart(kSpaced)}};
    ControlKeys reached(window());
    scanWith(s);
    ASSERT_TRUE(test::keysHandedOn());
    EXPECT_EQ(arrived(place.goes, s, cart), "");
    ASSERT_TRUE(test::waitIdle());
    EXPECT_EQ(reached.keys, QList<ControlKey>{});
    EXPECT_EQ(focus(), control);
    EXPECT_EQ(place.state(*this), before);
    EXPECT_EQ(unchanged(place.goes), around);
  }
  for (const TypingPerson& t : kTypingPeople) {
    SCOPED_TRACE(t.name);
    ControlKeys reached(window());
    QList<ControlKey> sent;
    ulong gap = 300;
    for (const QChar digit : QStringLiteral("12")) {
      test::keyAt(window(), digit.unicode(), QString(digit), gap);
      sent << ControlKey{QEvent::KeyPress, digit.unicode(), QString(digit), {}, false}
           << ControlKey{QEvent::KeyRelease, digit.unicode(), QString(digit), {}, false};
      gap = t.gap;
    }
    ASSERT_TRUE(test::keysHandedOn());
    EXPECT_EQ(reached.keys, sent);
    // Taken back, for the next typist to find the control as it was.
    for (int i = 0; i < 2; ++i) test::keyAt(window(), Qt::Key_Backspace, QString(), 150);
    ASSERT_TRUE(test::waitIdle());
  }
}

QString propertiesOf(QQuickItem* item, std::initializer_list<const char*> properties) {
  QStringList out;
  for (const char* p : properties)
    out << QString::fromLatin1(p) + '=' + EveryControl::propertyOf(item, p);
  return out.join(u' ');
}

const ControlPlace kPlaces[] = {
    // The sales screen, whose cart takes the codes.
    {"SalesSearchField",
     [](EveryControl& t) {
       ASSERT_NO_FATAL_FAILURE(t.focusOn(t.shownItem("searchField")));
       t.typeAsAPerson(QStringLiteral("gre"));
     },
     [](EveryControl& t) {
       return propertiesOf(t.shownItem("searchField"), {"text", "cursorPosition"}) + ' ' +
              t.model()->searchText();
     },
     ScanGoes::cart},
    {"SalesHeaderButton",
     [](EveryControl& t) { ASSERT_NO_FATAL_FAILURE(t.focusOn(t.shownItem("themeButton"))); },
     [](EveryControl& t) { return propertiesOf(t.shownItem("themeButton"), {"pressed"}); },
     ScanGoes::cart},
    {"SalesTabBar",
     [](EveryControl& t) { ASSERT_NO_FATAL_FAILURE(t.focusOn(t.shownItem("cartTab"))); },
     [](EveryControl& t) { return propertiesOf(t.shownItem("cartPanelTabBar"), {"currentIndex"}); },
     ScanGoes::cart},
    {"SalesCartList",
     [](EveryControl& t) {
       ASSERT_NO_FATAL_FAILURE(t.teaInTheCart());
       ASSERT_NO_FATAL_FAILURE(t.addApples());
       ASSERT_NO_FATAL_FAILURE(t.focusOn(t.shownItem("cartLines")));
     },
     [](EveryControl& t) {
       // The line the list has current: lines the scans add come and move it down.
       auto* line = t.shownItem("cartLines")->property("currentItem").value<QQuickItem*>();
       return EveryControl::propertyOf(line, "productId");
     },
     ScanGoes::cart},
    // The dialogs of a sale: they belong to the sale under way.
    {"QuantityDialogNumberField",
     [](EveryControl& t) {
       ASSERT_NO_FATAL_FAILURE(t.teaInTheCart());
       ASSERT_NO_FATAL_FAILURE(t.pressInLine(EveryControl::kTea, "quantityButton"));
       ASSERT_TRUE(waitUntil([&] { return t.fieldIn("quantityField") != nullptr; }));
       ASSERT_NO_FATAL_FAILURE(t.typeInto(t.fieldIn("quantityField"), "3"));
       ASSERT_TRUE(waitUntil([&] {
         return EveryControl::textOf(t.fieldIn("moneyField")) == "45,000";
       })) << EveryControl::textOf(t.fieldIn("moneyField")).toStdString();
     },
     [](EveryControl& t) {
       return propertiesOf(t.fieldIn("quantityField"), {"text", "cursorPosition"}) + ' ' +
              propertiesOf(t.fieldIn("moneyField"), {"text"}) + ' ' +
              propertiesOf(t.shownItem("updateButton"), {"enabled"});
     },
     ScanGoes::refusedAsAWindow},
    {"QuantityDialogUnitButtons",
     [](EveryControl& t) {
       ASSERT_NO_FATAL_FAILURE(t.addApples());
       ASSERT_NO_FATAL_FAILURE(t.pressInLine(EveryControl::kApples, "quantityButton"));
       ASSERT_NO_FATAL_FAILURE(t.focusOn(t.shownItem("unit0")));
     },
     [](EveryControl& t) {
       return propertiesOf(t.shownItem("unit0"), {"checked"}) + ' ' +
              propertiesOf(t.shownItem("unit1"), {"checked"}) + ' ' +
              propertiesOf(t.fieldIn("quantityField"), {"text"});
     },
     ScanGoes::refusedAsAWindow},
    {"PriceDialogField",
     [](EveryControl& t) {
       t.exec("UPDATE organizations SET customize_cart_price = 1");
       t.app().terminalWatcherBloc()->fetchTerminalAndStaffData();
       ASSERT_NO_FATAL_FAILURE(t.teaInTheCart());
       ASSERT_NO_FATAL_FAILURE(t.pressInLine(EveryControl::kTea, "customPriceButton"));
       ASSERT_TRUE(waitUntil([&] { return t.fieldIn("customPriceField") != nullptr; }));
       ASSERT_NO_FATAL_FAILURE(t.typeInto(t.fieldIn("customPriceField"), "14000"));
     },
     [](EveryControl& t) {
       return propertiesOf(t.fieldIn("customPriceField"), {"text", "cursorPosition"});
     },
     ScanGoes::refusedAsAWindow},
    {"DrawerPaymentMethod",
     [](EveryControl& t) {
       ASSERT_NO_FATAL_FAILURE(t.teaInTheCart());
       ASSERT_NO_FATAL_FAILURE(t.openDrawerByKeys());
       ASSERT_NO_FATAL_FAILURE(t.focusOn(t.shownItem("paymentMethod_2")));
     },
     [](EveryControl& t) {
       QStringList ids;
       for (const auto& m : t.methods()->state().selectedMethods) ids << QString::number(m.id);
       return ids.join(u',') + ' ' + propertiesOf(t.shownItem("paymentMethod_2"), {"checked"});
     },
     ScanGoes::refusedAsAWindow},
    {"DrawerSwitch",
     [](EveryControl& t) {
       ASSERT_NO_FATAL_FAILURE(t.teaInTheCart());
       ASSERT_NO_FATAL_FAILURE(t.openDrawerByKeys());
       ASSERT_NO_FATAL_FAILURE(t.focusOn(t.shownItem("multipleSwitch")));
     },
     [](EveryControl& t) {
       return propertiesOf(t.shownItem("multipleSwitch"), {"checked"}) +
              (t.methods()->multipleMethods() ? " several" : " one");
     },
     ScanGoes::refusedAsAWindow},
    {"AmountsFormCashField",
     [](EveryControl& t) {
       QQuickItem* cash = t.teaAtTheAmountsByKeys();
       ASSERT_TRUE(cash);
       ASSERT_NO_FATAL_FAILURE(t.typeInto(cash, "20000"));
     },
     [](EveryControl& t) {
       return propertiesOf(t.fieldIn("amountField_1"), {"text", "cursorPosition"}) + ' ' +
              propertiesOf(t.shownItem("amountsConfirm"), {"enabled"});
     },
     ScanGoes::refusedAsAWindow},
    {"CustomerSearch",
     [](EveryControl& t) {
       ASSERT_NO_FATAL_FAILURE(t.openCustomerList());
       ASSERT_NO_FATAL_FAILURE(t.focusOn(t.shownItem("clientSearchField")));
     },
     [](EveryControl& t) {
       QObject* dialog = t.shell->shownPopup("clientSelectionDialog");
       QObject* bloc = dialog ? dialog->property("bloc").value<QObject*>() : nullptr;
       return propertiesOf(t.shownItem("clientSearchField"), {"text"}) + ' ' +
              propertiesOf(t.shownItem("clientList"), {"count", "currentIndex"}) + ' ' +
              (bloc ? bloc->property("searchQuery").toString() : QString("(no list)"));
     },
     ScanGoes::refusedAsAWindow},
    {"CustomerList",
     [](EveryControl& t) {
       ASSERT_NO_FATAL_FAILURE(t.openCustomerList());
       ASSERT_NO_FATAL_FAILURE(t.focusOn(t.shownItem("clientList")));
     },
     [](EveryControl& t) {
       return propertiesOf(t.shownItem("clientList"), {"count", "currentIndex"});
     },
     ScanGoes::refusedAsAWindow},
    {"BalanceDialogAccountDropDown",
     [](EveryControl& t) {
       t.exec(
           "INSERT INTO accounts (id, name, type) VALUES (31, 'Cash desk', 1), "
           "(32, 'Bank', 2), (33, 'Card', 3), (34, 'Safe', 1)");
       t.app().router()->push(ClientDetailsRoute(t.clientId));
       ASSERT_NO_FATAL_FAILURE(t.press("balanceTab"));
       ASSERT_NO_FATAL_FAILURE(t.press("addFundsButton"));
       ASSERT_TRUE(waitUntil([&] {
         auto* combo = t.shell->shownItem("accountCombo");
         return combo && combo->property("count").toInt() == 4;
       }));
       ASSERT_NO_FATAL_FAILURE(t.focusOn(t.shownItem("accountCombo")));
     },
     [](EveryControl& t) {
       QQuickItem* combo = t.shownItem("accountCombo");
       const QObject* list = combo ? combo->property("popup").value<QObject*>() : nullptr;
       return propertiesOf(combo, {"currentIndex", "displayText"}) +
              (list && list->property("visible").toBool() ? " open" : " closed");
     },
     ScanGoes::refusedAsAWindow},
    // The settings over the sales screen: its cart takes nothing from them.
    {"SettingsProductSearch",
     [](EveryControl& t) {
       ASSERT_NO_FATAL_FAILURE(t.openSettingsSection(4));
       ASSERT_NO_FATAL_FAILURE(t.focusOn(t.shownItem("productsSearch")));
     },
     [](EveryControl& t) { return propertiesOf(t.shownItem("productsSearch"), {"activeFocus"}); },
     ScanGoes::search},
    {"SettingsAutoLockDropDown",
     [](EveryControl& t) {
       ASSERT_NO_FATAL_FAILURE(t.openSettingsSection(2));
       ASSERT_NO_FATAL_FAILURE(t.focusOn(t.shownItem("autoLockDelay")));
     },
     [](EveryControl& t) {
       return propertiesOf(t.shownItem("autoLockDelay"), {"currentIndex", "displayText"});
     },
     ScanGoes::refusedHere},
    {"SettingsLanguageSegments",
     [](EveryControl& t) {
       ASSERT_NO_FATAL_FAILURE(t.openSettingsSection(2));
       ASSERT_NO_FATAL_FAILURE(t.focusOn(t.shownItem("languageSegment_en")));
     },
     [](EveryControl& t) {
       return propertiesOf(t.shownItem("languageSegment_en"), {"checked"}) + ' ' +
              propertiesOf(t.shownItem("languageSegment_ru"), {"checked"});
     },
     ScanGoes::refusedHere},
    {"PinChangeDialog",
     [](EveryControl& t) {
       ASSERT_NO_FATAL_FAILURE(t.openSettingsSection(2));
       // Below the fold of the section: pressed as a screen reader presses it.
       ASSERT_TRUE(test::pressAccessibly(t.shownItem("changePincodeButton")));
       ASSERT_TRUE(waitUntil([&] {
         auto* dialog = t.shell->shownItem("pincodeChangeDialog");
         return dialog && test::inPlace(dialog) && t.shell->shownItem("pinStep0") && t.focus();
       }));
     },
     [](EveryControl& t) {
       return propertiesOf(t.shell->find("pinStep0"), {"entry", "active"}) + ' ' +
              propertiesOf(t.shownItem("pincodeChangeDialog"), {"visible"});
     },
     ScanGoes::refusedAsAWindow},
    // The passcode lock: its PIN begins as the tea's code does.
    {"LockPin",
     [](EveryControl& t) {
       t.model()->lock();
       ASSERT_TRUE(waitUntil([&] {
         auto* focus = t.focus();
         return focus && focus->objectName() == "pinInput" &&
                t.shell->find("lockCover")->isAncestorOf(focus);
       }));
     },
     [](EveryControl& t) { return EveryControl::textOf(t.focus()); }, ScanGoes::refusedAsLocked},
    // The cashier sign-in: the chosen cashier's PIN begins as the tea's code does.
    {"CashierSignInPin",
     [](EveryControl& t) {
       t.app().router()->navigateNamed("/cashier-login-route");
       ASSERT_NO_FATAL_FAILURE(t.press("cashierTile_ann"));
       ASSERT_TRUE(waitUntil([&] {
         auto* focus = t.focus();
         return focus && focus->objectName() == "pinInput" && t.shell->shownItem("cashierPinPad");
       }));
     },
     [](EveryControl& t) {
       auto* page = t.shell->find("page_CashierLoginRoute");
       QObject* bloc = page ? page->property("bloc").value<QObject*>() : nullptr;
       return EveryControl::textOf(t.focus()) + ' ' +
              (bloc ? bloc->property("passwordError").toString() : QString("(no page)"));
     },
     ScanGoes::refusedHere},
    {"CashierList",
     [](EveryControl& t) {
       t.app().router()->navigateNamed("/cashier-login-route");
       ASSERT_NO_FATAL_FAILURE(t.focusOn(t.shownItem("cashierList")));
     },
     [](EveryControl& t) {
       return propertiesOf(t.shownItem("cashierList"), {"currentIndex", "count"}) + ' ' +
              (t.shell->shownItem("cashierPinPad") ? "chosen" : "none chosen");
     },
     ScanGoes::refusedHere},
    // The account's sign-in form.
    {"SignInUserName",
     [](EveryControl& t) {
       t.app().router()->navigateNamed("/login-form-route");
       ASSERT_NO_FATAL_FAILURE(t.typeInto(t.fieldIn("usernameField"), "owner"));
     },
     [](EveryControl& t) {
       return propertiesOf(t.fieldIn("usernameField"), {"text", "cursorPosition"}) + ' ' +
              propertiesOf(t.fieldIn("passwordField"), {"text"});
     },
     ScanGoes::refusedHere},
    {"SignInPassword",
     [](EveryControl& t) {
       t.app().router()->navigateNamed("/login-form-route");
       ASSERT_NO_FATAL_FAILURE(t.typeInto(t.fieldIn("passwordField"), "pass"));
     },
     [](EveryControl& t) {
       return propertiesOf(t.fieldIn("usernameField"), {"text"}) + ' ' +
              propertiesOf(t.fieldIn("passwordField"), {"text", "cursorPosition"});
     },
     ScanGoes::refusedHere},
};

INSTANTIATE_TEST_SUITE_P(Places, EveryControl, ::testing::ValuesIn(kPlaces),
                         [](const ::testing::TestParamInfo<ControlPlace>& info) {
                           return std::string(info.param.id);
                         });

// Through the X server into the open quantity dialog, whose field has the keyboard, the program
// busy as the Enter comes: a scan that begins 300 ms after a person's rolled pair, or that
// stalls before its Enter, is typed into the field (which puts a quantity over the stock back to
// the stock) and its Enter confirms nothing: the dialog stays open and the line keeps its
// quantity, and nothing is looked up. A person's rolled pair and Return set the quantity.
using QuantityDialogThroughX = EveryControl;

TEST_F(QuantityDialogThroughX, AScannersEnterConfirmsNothingAndAPersonsReturnDoes) {
  test::XKeyboard keyboard;
  ASSERT_EQ(keyboard.error(), QString());
  window()->requestActivate();
  ASSERT_TRUE(waitUntil([&] { return QGuiApplication::focusWindow() == window(); }));
  ASSERT_NO_FATAL_FAILURE(teaInTheCart());
  QStringList scans;
  QObject::connect(&KeyGate::instance(), &KeyGate::scanned, window(),
                   [&](QWindow*, const QString& code) { scans << code; });

  struct Case {
    const char* name;
    QString text;
    QList<double> gapsMs;
    // The gaps the X server must have kept (test::stampedAt()).
    QByteArray pace;
    bool confirms;
    double quantity;
  };
  const auto dialogOpened = [&] {
    QObject* dialog = shell->shownPopup(QStringLiteral("quantityDialog"));
    return dialog && dialog->property("opened").toBool();
  };
  const QList<double> scanner(kTeaScanCode.size(), 4);
  const QByteArray atPace(kTeaScanCode.size(), 's');
  const Case cases[] = {
      {"a rolled pair, and 300 ms later a scan", "12" + kTeaScanCode,
       QList<double>{200, 20, 300} + scanner, "sx" + atPace, false, 1},
      {"a scan that stalls 150 ms before its Enter", kTeaScanCode,
       QList<double>{200} + scanner.mid(1) + QList<double>{150}, atPace.chopped(1) + 'x', false,
       1},
      {"a person's rolled pair and Return", "12", {200, 20, 150}, "sx", true, 12},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (int attempt = 0;; ++attempt) {
      ASSERT_NO_FATAL_FAILURE(pressInLine(kTea, "quantityButton"));
      QQuickItem* field = nullptr;
      ASSERT_TRUE(waitUntil([&] {
        field = fieldIn("quantityField");
        return field && field->hasActiveFocus() && test::inPlace(field);
      }));
      NotificationQueue::instance().clear();
      scans.clear();
      const auto strokes =
          test::XKeyboard::scanOf(c.text, test::XKeyboard::Keys::mainRow, c.gapsMs,
                                  test::keysym::kReturn);
      {
        test::XKeysIn in(120);
        keyboard.type(strokes);
        ASSERT_EQ(keyboard.finish(), QString());
        ASSERT_TRUE(waitUntil([&] { return in.releases >= strokes.size() / 2; }));
        ASSERT_TRUE(test::keysHandedOn());
      }
      const bool open = shell->shownPopup(QStringLiteral("quantityDialog")) != nullptr;
      const bool paced = test::stampedAt(keyboard.stamps(), c.pace.constData());
      if (!paced && attempt < 30) {
        // Typed again on a dialog as it was, the line as it was.
        if (open) QMetaObject::invokeMethod(shell->shownPopup("quantityDialog"), "close");
        exec("UPDATE cart_items SET quantity = 1 WHERE product_id = ?", {kTea});
        ASSERT_TRUE(waitUntil([&] {
          return !shell->shownPopup(QStringLiteral("quantityDialog")) && inCart(kTea) == 1;
        }));
        continue;
      }
      if (!paced)
        GTEST_SKIP() << "the X server could not keep the pace on this machine: the gaps were"
                     << keyboard.gaps().toStdString();
      if (c.confirms)
        EXPECT_TRUE(waitUntil([&] {
          return inCart(kTea) == c.quantity && !shell->shownPopup(QStringLiteral("quantityDialog"));
        }));
      else
        EXPECT_TRUE(dialogOpened()) << "it stays, not on its way out";
      EXPECT_EQ(inCart(kTea), c.quantity);
      EXPECT_EQ(scans, QStringList{});
      EXPECT_EQ(notices(), QStringList{});
      if (!c.confirms) {
        QMetaObject::invokeMethod(shell->shownPopup("quantityDialog"), "close");
        ASSERT_TRUE(waitUntil([&] { return !shell->shownPopup(QStringLiteral("quantityDialog")); }));
      }
      break;
    }
  }
}

}  // namespace
