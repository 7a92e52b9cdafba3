// ctest-label: ui
// Every yes-or-no question the program asks, opened as a cashier opens it on the real screens:
// the keyboard is on the answer that changes nothing as soon as it shows, Tab goes through the
// answers in the order they are drawn and stays in the question, Escape gives the safe answer
// (nothing is stored, deleted or written) and hands the keyboard back to where it was, Return
// presses the answer that has the keyboard as Space does, and a screen reader meets the question
// as a dialog named by what it asks. Return presses the focused button of every other dialog and
// page as well: a button, a tile, a switch, a choice.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QDir>
#include <QFile>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>
#include <optional>

#include "application/local_auth/local_auth_bloc.h"
#include "application/terminal_watcher/terminal_watcher_bloc.h"
#include "domain/sync/sync_backlog.h"
#include "generated/messages.h"
#include "presentation/core/qml_file_saver.h"
#include "presentation/core/sync_backlog_view.h"
#include "presentation/terminal/submit_order_fixture.h"
#include "support/lock_probe.h"

using namespace kelvu;
using test::waitUntil;

namespace {

class Questions;

// One question: how a cashier comes to it, its two answers and what it asks.
struct AskedQuestion {
  const char* id;
  // Opens the question; fails the test where it cannot.
  void (*open)(Questions&);
  // The answer that changes nothing, and the one that acts.
  const char* safe;
  const char* action;
  // Where Tab goes from the safe answer, one press after another, until it is back there.
  std::vector<const char*> tabs;
  // The question as it is asked.
  QString (*title)();
  // The control that has the keyboard back once the question is answered.
  const char* after;
};
void PrintTo(const AskedQuestion& q, std::ostream* out) { *out << q.id; }

// The sales screen of a signed-in till, its dialogs and the settings over it.
class Screens : public test::SubmitOrder {
 public:
  void SetUp() override {
    // As under a screen reader: the controls tell the accessibility layer about themselves.
    QAccessible::setActive(true);
    ASSERT_NO_FATAL_FAILURE(open());
  }

  QQuickWindow* window() const { return shell->window(); }
  QQuickItem* focus() const { return window()->activeFocusItem(); }
  // The name of the control with the keyboard: of the field, for the text input inside one.
  QString focusName() const {
    for (QQuickItem* at = focus(); at; at = at->parentItem())
      if (!at->objectName().isEmpty()) return at->objectName();
    return QStringLiteral("(none)");
  }
  void key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QTest::keyClick(window(), key, modifiers);
    ASSERT_TRUE(test::keysHandedOn());
  }
  // The name of the nearest dialog a screen reader finds above the control.
  static QString dialogAbove(QQuickItem* control) {
    QAccessibleInterface* at = control ? QAccessible::queryAccessibleInterface(control) : nullptr;
    for (at = at ? at->parent() : nullptr; at; at = at->parent())
      if (at->role() == QAccessible::Dialog) return at->text(QAccessible::Name);
    return QStringLiteral("(no dialog)");
  }
  void settings() {
    app().router()->push(SettingsRoute());
    ASSERT_TRUE(waitUntil([&] { return shell->shownItem("endSessionTile") != nullptr; }));
  }
  // The organisation log-out, as an administrator opens it.
  void logOutDialog() {
    exec("UPDATE staff_members SET is_admin = 1 WHERE id = 7");
    app().terminalWatcherBloc()->fetchTerminalAndStaffData();
    ASSERT_NO_FATAL_FAILURE(settings());
    ASSERT_NO_FATAL_FAILURE(press("logoutOrganizationTile"));
    ASSERT_TRUE(waitUntil([&] { return shell->shownItem("logoutCancelButton") != nullptr; }));
  }
  // The settings at the section of this index.
  void settingsSection(int index) {
    ASSERT_NO_FATAL_FAILURE(settings());
    ASSERT_NO_FATAL_FAILURE(press(QStringLiteral("settingsTile_%1").arg(index)));
  }
  // Gives the control the keyboard as Tab would, once it is in place.
  void focusOn(const QString& name) {
    QQuickItem* control = shownItem(name);
    ASSERT_TRUE(control);
    ASSERT_TRUE(waitUntil([&] { return test::inPlace(control); }));
    control->forceActiveFocus(Qt::TabFocusReason);
    ASSERT_TRUE(waitUntil([&] { return control->hasActiveFocus(); }));
  }
};

class Questions : public Screens, public ::testing::WithParamInterface<AskedQuestion> {
 public:
  void TearDown() override {
    // A save still asking is cancelled before the window goes.
    if (saving) {
      if (QObject* saver = shell->shownPopup(QString::fromLatin1(QmlFileSaver::kObjectName)))
        QMetaObject::invokeMethod(saver, "reject");
      EXPECT_TRUE(waitUntil([&] { return saved; }));
    }
  }

  // `by` gives the safe answer: the question goes, nothing is stored or written (`stored`, the
  // picture `file` as they were before), and the keyboard is back where it was.
  void safeAnswerBy(Qt::Key by, const AskedQuestion& q, const QString& stored,
                    const QByteArray& file) {
    ASSERT_NO_FATAL_FAILURE(key(by));
    EXPECT_TRUE(waitUntil([&] { return !shell->shownItem(q.safe); })) << "the question stays";
    ASSERT_TRUE(test::waitIdle());
    EXPECT_EQ(test::storedState(*shell), stored);
    EXPECT_EQ(picture(), file);
    EXPECT_TRUE(waitUntil([&] { return focusName() == q.after; }))
        << "the keyboard is on " << focusName().toStdString();
  }

  // The save-file dialog of a picture, over a folder that holds a picture of that name.
  QTemporaryDir folder;
  QmlFileSaver saver;
  bool saving = false;
  bool saved = false;
  std::optional<QCoro::Task<>> save;
  QByteArray picture() const {
    QFile file(QDir(folder.path()).filePath("Bob_barcode.png"));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(missing)");
  }
};

const AskedQuestion kQuestions[] = {
    {"ClearCart",
     [](Questions& t) {
       ASSERT_NO_FATAL_FAILURE(t.teaInTheCart());
       // The footer learns of the line a moment after the cart does.
       ASSERT_TRUE(waitUntil([&] {
         QQuickItem* clear = t.shownItem("clearCartButton");
         return clear && clear->isEnabled();
       }));
       ASSERT_NO_FATAL_FAILURE(t.press("clearCartButton"));
       ASSERT_TRUE(waitUntil([&] { return t.shown("clearCartConfirmation"); }));
     },
     "coverNo",
     "coverYes",
     {"coverYes", "coverNo"},
     [] { return S::current().wantToClearCart(); },
     "clearCartButton"},
    {"DeleteCartLine",
     [](Questions& t) {
       ASSERT_NO_FATAL_FAILURE(t.teaInTheCart());
       ASSERT_NO_FATAL_FAILURE(t.press("deleteLineButton"));
       ASSERT_TRUE(waitUntil([&] { return t.shown("deleteLineConfirmation"); }));
     },
     "coverNo",
     "coverYes",
     {"coverYes", "coverNo"},
     [] { return S::current().removeThisItem(); },
     "deleteLineButton"},
    {"Refund",
     [](Questions& t) {
       t.exec(
           "INSERT INTO orders (id, cart_id, staff_id, total_price, "
           "total_price_without_discount, date, external_id) VALUES "
           "('aaaaaaaa-0000-0000-0000-1a2b3c4d5e6f', 900, 7, 15000, 15000, ?, 4411)",
           {QDateTime::currentSecsSinceEpoch() - 600});
       t.exec(
           "INSERT INTO orders_products (cart_id, product_id, product_price, product_name, "
           "quantity, order_id, date) VALUES (900, 1, 15000, 'Green tea', 1, "
           "'aaaaaaaa-0000-0000-0000-1a2b3c4d5e6f', ?)",
           {QDateTime::currentSecsSinceEpoch() - 600});
       ASSERT_NO_FATAL_FAILURE(t.press("orderHistoryTab"));
       ASSERT_NO_FATAL_FAILURE(t.press("order_1a2b3c4d5e6f"));
       ASSERT_NO_FATAL_FAILURE(t.press("refundButton"));
     },
     "confirmationNo",
     "confirmationYes",
     {"confirmationYes", "confirmationNo"},
     [] { return S::current().wantToRefund(); },
     "refundButton"},
    {"ChangeOutOfProportion",
     [](Questions& t) {
       ASSERT_TRUE(t.teaAtTheAmountsByKeys());
       t.typeAsAPerson("460000000001");
       t.pressEnter();
       ASSERT_TRUE(waitUntil([&] { return t.shown("changeQuestion"); }));
     },
     "changeNo",
     "changeYes",
     {"changeYes", "changeNo"},
     [] { return QStringLiteral("Change: 459,999,985,001 sum"); },
     "amountField_1"},
    {"DeleteCustomer",
     [](Questions& t) {
       t.app().router()->push(ClientDetailsRoute(t.clientId));
       ASSERT_NO_FATAL_FAILURE(t.press("deleteClientButton"));
     },
     "cancelDeleteButton",
     "confirmDeleteButton",
     {"confirmDeleteButton", "cancelDeleteButton"},
     [] { return S::current().deleteClient(); },
     "deleteClientButton"},
    {"EndShiftInTheSettings",
     [](Questions& t) {
       ASSERT_NO_FATAL_FAILURE(t.settings());
       ASSERT_NO_FATAL_FAILURE(t.press("endSessionTile"));
     },
     "endSessionCancel",
     "endSessionYes",
     {"endSessionYes", "endSessionCancel"},
     [] { return S::current().endThisSession(); },
     "endSessionTile"},
    {"EndShiftAtTheLock",
     [](Questions& t) {
       t.model()->lock();
       ASSERT_NO_FATAL_FAILURE(t.press("endSessionButton"));
     },
     "endSessionCancel",
     "endSessionYes",
     {"endSessionYes", "endSessionCancel"},
     [] { return S::current().endThisSession(); },
     "pinInput"},
    // Its log-out waits for a synchronisation, so Tab passes it by for the one above.
    {"LogOut",
     [](Questions& t) { ASSERT_NO_FATAL_FAILURE(t.logOutDialog()); },
     "logoutCancelButton",
     "logOutOrganizationButton",
     {"syncAllMyDataButton", "logoutCancelButton"},
     [] { return S::current().allYourDataWillBeDeletedIfYouLogOut(); },
     "logoutOrganizationTile"},
    {"LoseRecordsAtTheLogOut",
     [](Questions& t) {
       // An order without products: no synchronisation can ever send it.
       t.exec(
           "INSERT INTO orders (id, cart_id, staff_id, total_price, "
           "total_price_without_discount, date) VALUES ('ee55-0007', 203, 7, 1200, 1200, ?)",
           {QDateTime::currentSecsSinceEpoch() - 200});
       ASSERT_NO_FATAL_FAILURE(t.logOutDialog());
       // As the log-out asks it over these records once the synchronisation is done.
       auto* question = t.find("logOutOrganizationPage")->findChild<QObject*>("loseRecordsDialog");
       ASSERT_TRUE(question);
       question->setProperty(
           "records",
           SyncBacklogView::lossMaps(
               test::await(appInjector().get<ISyncBacklogRepository>()->getBacklog()).losses));
       QMetaObject::invokeMethod(question, "open");
     },
     "keepRecordsButton",
     "loseRecordsAndLogOutButton",
     {"loseRecordsAndLogOutButton", "keepRecordsButton"},
     [] { return S::current().loseRecordsTitle(); },
     "logoutCancelButton"},
    {"ReplaceAPicture",
     [](Questions& t) {
       QFile old(QDir(t.folder.path()).filePath("Bob_barcode.png"));
       ASSERT_TRUE(old.open(QIODevice::WriteOnly));
       old.write("old");
       old.close();
       t.saving = true;
       t.save = [](Questions& t) -> QCoro::Task<> {
         co_await t.saver.saveFile(S::current().saveBarcodeAsPng(), "Bob_barcode.png",
                                   {"PNG image (*.png)"}, "new");
         t.saved = true;
       }(t);
       QObject* dialog = nullptr;
       ASSERT_TRUE(waitUntil([&] {
         return (dialog = t.shell->shownPopup(QString::fromLatin1(QmlFileSaver::kObjectName)));
       }));
       dialog->setProperty("folder", QUrl::fromLocalFile(t.folder.path()));
       ASSERT_TRUE(waitUntil([&] { return t.shell->shownItem("file_Bob_barcode.png"); }));
       ASSERT_NO_FATAL_FAILURE(t.press("fileSaverSave"));
     },
     "fileSaverReplaceNo",
     "fileSaverReplaceYes",
     {"fileSaverReplaceYes", "fileSaverReplaceNo"},
     [] { return S::current().fileAlreadyExists(QStringLiteral("Bob_barcode.png")); },
     "fileSaverSave"},
};

TEST_P(Questions, TheKeyboardStartsOnTheSafeAnswerAndEscapeGivesIt) {
  const AskedQuestion& q = GetParam();
  ASSERT_NO_FATAL_FAILURE(q.open(*this));
  QQuickItem* safe = shownItem(q.safe);
  QQuickItem* action = shownItem(q.action);
  ASSERT_TRUE(safe && action);
  ASSERT_TRUE(waitUntil([&] { return test::inPlace(safe); }));
  ASSERT_TRUE(test::keysHandedOn());
  const QString stored = test::storedState(*shell);
  const QByteArray file = picture();

  EXPECT_TRUE(waitUntil([&] { return focus() == safe; }))
      << "the keyboard is on " << focusName().toStdString();
  // Drawn side by side, the safe answer on the left.
  const QPointF safeAt = safe->mapToScene({0, 0});
  const QPointF actionAt = action->mapToScene({0, 0});
  EXPECT_EQ(safeAt.y(), actionAt.y());
  EXPECT_LT(safeAt.x(), actionAt.x());

  EXPECT_EQ(dialogAbove(safe), q.title());
  EXPECT_EQ(dialogAbove(action), q.title());

  QStringList tabs;
  for (size_t i = 0; i < q.tabs.size(); ++i) {
    ASSERT_NO_FATAL_FAILURE(key(Qt::Key_Tab));
    tabs << focusName();
  }
  EXPECT_EQ(tabs, QStringList(q.tabs.begin(), q.tabs.end()));
  // Back the other way, to the answer that acts: drawn last, it comes before the first.
  for (size_t i = 0; i < q.tabs.size() - 1; ++i) ASSERT_NO_FATAL_FAILURE(key(Qt::Key_Backtab));
  ASSERT_EQ(focusName(), q.tabs.front());

  // Wherever the keyboard is in the question, Escape gives the safe answer.
  ASSERT_NO_FATAL_FAILURE(safeAnswerBy(Qt::Key_Escape, q, stored, file));
}

TEST_P(Questions, ReturnPressesTheAnswerThatHasTheKeyboard) {
  const AskedQuestion& q = GetParam();
  ASSERT_NO_FATAL_FAILURE(q.open(*this));
  QQuickItem* safe = shownItem(q.safe);
  ASSERT_TRUE(safe);
  ASSERT_TRUE(waitUntil([&] { return test::inPlace(safe) && focus() == safe; }))
      << "the keyboard is on " << focusName().toStdString();
  ASSERT_TRUE(test::keysHandedOn());
  const QString stored = test::storedState(*shell);
  const QByteArray file = picture();

  ASSERT_NO_FATAL_FAILURE(safeAnswerBy(Qt::Key_Return, q, stored, file));
}

INSTANTIATE_TEST_SUITE_P(EveryQuestion, Questions, ::testing::ValuesIn(kQuestions),
                         [](const ::testing::TestParamInfo<AskedQuestion>& info) {
                           return std::string(info.param.id);
                         });

// The lock asks about ending the cashier's shift in the words the settings use for it.
TEST_F(Screens, TheLockAsksToEndTheShiftAsTheSettingsNameIt) {
  const std::pair<const char*, const char*> asked[] = {
      {"ru", "Вы уверены, что хотите завершить смену Ann Lee?"},
      {"uz", "Haqiqatan ham Ann Lee smenasini tugatmoqchimisiz?"},
      {"en", "Are you sure you want to end Ann Lee's session?"},
  };
  model()->lock();
  for (const auto& [language, question] : asked) {
    SCOPED_TRACE(language);
    app().theme()->changeLanguage(QString::fromLatin1(language));
    ASSERT_NO_FATAL_FAILURE(press("endSessionButton"));
    QQuickItem* card = shownItem("endSessionDialog");
    ASSERT_TRUE(card);
    EXPECT_EQ(card->property("message").toString(), QString::fromUtf8(question));
    test::saveScreenshotsAtDeviceSizes(
        *window(), QStringLiteral("lock_end_shift_question_") + language,
        [&](bool dark) { dark ? app().theme()->setDarkTheme() : app().theme()->setLightTheme(); });
    ASSERT_NO_FATAL_FAILURE(press("endSessionCancel"));
    ASSERT_TRUE(waitUntil([&] { return !shell->shownItem("endSessionCancel"); }));
  }
}

// Under the lock, a button beneath that has the keyboard (a screen laid out anew may take it
// before the lock takes it back) is pressed by no Return: the lock drops the key before any
// button beneath sees it.
TEST_F(Screens, NoReturnUnderTheLockPressesAButtonBeneath) {
  QQuickItem* theme = shownItem("themeButton");
  ASSERT_TRUE(theme);
  model()->lock();
  ASSERT_TRUE(waitUntil([&] { return focusName() == "pinInput"; }));
  const bool dark = app().theme()->isDarkTheme();
  theme->forceActiveFocus(Qt::TabFocusReason);
  ASSERT_EQ(focus(), theme);
  QTest::keyClick(window(), Qt::Key_Return);
  QTest::keyClick(window(), Qt::Key_Enter, Qt::KeypadModifier);
  ASSERT_TRUE(test::keysHandedOn());
  EXPECT_EQ(app().theme()->isDarkTheme(), dark);
  EXPECT_TRUE(waitUntil([&] { return focusName() == "pinInput"; })) << "the lock took it back";
}

class FocusedButtons;

// A button a cashier reaches with the keyboard, on a page or in a dialog that asks no question.
struct FocusedButton {
  const char* id;
  // Opens its page or dialog and puts the keyboard on the button.
  void (*reach)(FocusedButtons&);
  // The button's name, to find it with the keyboard on it.
  const char* button;
  // The keypad's Enter instead of the main Return.
  bool keypad;
  // What a press of the button did has happened.
  bool (*pressed)(FocusedButtons&);
};
void PrintTo(const FocusedButton& b, std::ostream* out) { *out << b.id; }

class FocusedButtons : public Screens, public ::testing::WithParamInterface<FocusedButton> {};

const FocusedButton kFocusedButtons[] = {
    // Its synchronisation is what lets the log-out go: Tab reaches it first. It ends the
    // cashier's session before anything else.
    {"LogOutSync",
     [](FocusedButtons& t) {
       ASSERT_NO_FATAL_FAILURE(t.logOutDialog());
       ASSERT_TRUE(waitUntil([&] { return t.focusName() == "logoutCancelButton"; }));
       ASSERT_NO_FATAL_FAILURE(t.key(Qt::Key_Tab));
     },
     "syncAllMyDataButton", false,
     [](FocusedButtons& t) {
       return !t.fakes.secureStore->entries.contains(QStringLiteral("sessionUserId"));
     }},
    {"SettingsLanguageChoice",
     [](FocusedButtons& t) {
       ASSERT_NO_FATAL_FAILURE(t.settingsSection(2));
       ASSERT_NO_FATAL_FAILURE(t.focusOn("languageSegment_ru"));
     },
     "languageSegment_ru", true,
     [](FocusedButtons& t) { return t.app().theme()->locale() == "ru"; }},
    {"DrawerPaymentTile",
     [](FocusedButtons& t) {
       ASSERT_NO_FATAL_FAILURE(t.teaInTheCart());
       ASSERT_NO_FATAL_FAILURE(t.openDrawerByKeys());
       ASSERT_TRUE(waitUntil([&] { return t.selected({test::SubmitOrder::kCash}); }));
       ASSERT_NO_FATAL_FAILURE(t.focusOn("paymentMethod_2"));
     },
     "paymentMethod_2", false,
     [](FocusedButtons& t) { return t.selected({test::SubmitOrder::kCard}); }},
    {"DrawerSwitch",
     [](FocusedButtons& t) {
       ASSERT_NO_FATAL_FAILURE(t.teaInTheCart());
       ASSERT_NO_FATAL_FAILURE(t.openDrawerByKeys());
       ASSERT_NO_FATAL_FAILURE(t.focusOn("multipleSwitch"));
     },
     "multipleSwitch", true, [](FocusedButtons& t) { return t.methods()->multipleMethods(); }},
    {"CustomerTile",
     [](FocusedButtons& t) {
       ASSERT_NO_FATAL_FAILURE(t.teaInTheCart());
       ASSERT_NO_FATAL_FAILURE(t.openDrawerByKeys());
       ASSERT_NO_FATAL_FAILURE(t.press("connectClient"));
       ASSERT_TRUE(waitUntil([&] {
         auto* list = t.shell->shownItem("clientList");
         return list && list->property("count") == 2;
       }));
       ASSERT_NO_FATAL_FAILURE(t.focusOn("clientTile_" + t.clientId));
     },
     nullptr, false, [](FocusedButtons& t) { return t.methods()->hasSelectedClient(); }},
    {"SalesHeaderButton",
     [](FocusedButtons& t) { ASSERT_NO_FATAL_FAILURE(t.focusOn("themeButton")); }, "themeButton",
     false, [](FocusedButtons& t) { return t.app().theme()->isDarkTheme(); }},
    {"SalesTab", [](FocusedButtons& t) { ASSERT_NO_FATAL_FAILURE(t.focusOn("orderHistoryTab")); },
     "orderHistoryTab", true,
     [](FocusedButtons& t) {
       return t.shownItem("cartPanelTabBar")->property("currentIndex").toInt() == 1;
     }},
    // The way out of the lock, reached from the PIN with Tab.
    {"LockEndShift",
     [](FocusedButtons& t) {
       t.model()->lock();
       ASSERT_TRUE(waitUntil([&] { return t.focusName() == "pinInput"; }));
       ASSERT_NO_FATAL_FAILURE(t.key(Qt::Key_Tab));
     },
     "endSessionButton", false,
     [](FocusedButtons& t) { return t.shell->shownItem("endSessionCancel") != nullptr; }},
};

TEST_P(FocusedButtons, ReturnPressesTheButtonThatHasTheKeyboard) {
  const FocusedButton& b = GetParam();
  ASSERT_NO_FATAL_FAILURE(b.reach(*this));
  if (b.button)
    ASSERT_TRUE(waitUntil([&] { return focusName() == b.button; }))
        << "the keyboard is on " << focusName().toStdString();
  ASSERT_TRUE(test::keysHandedOn());
  ASSERT_FALSE(b.pressed(*this)) << "pressed before the key";

  ASSERT_NO_FATAL_FAILURE(key(b.keypad ? Qt::Key_Enter : Qt::Key_Return,
                              b.keypad ? Qt::KeypadModifier : Qt::NoModifier));
  EXPECT_TRUE(waitUntil([&] { return b.pressed(*this); }));
}

INSTANTIATE_TEST_SUITE_P(EveryPage, FocusedButtons, ::testing::ValuesIn(kFocusedButtons),
                         [](const ::testing::TestParamInfo<FocusedButton>& info) {
                           return std::string(info.param.id);
                         });

}  // namespace
