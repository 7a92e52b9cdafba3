// The printer settings panel over the real settings holder: the printer list, paper size and
// code table in both layouts, and the test print through a private print scheduler.
// ctest-label: ui
#include <gtest/gtest.h>

#include <QQmlContext>
#include <QQmlEngine>
#include <QQmlProperty>
#include <QQuickItem>
#include <QRegularExpression>
#include <QTest>

#include "presentation/terminal/order/platform_service/platform_service.h"
#include "presentation/widgets/notification_queue.h"
#include "support/accessibility_audit.h"
#include "support/async.h"
#include "support/cups_scheduler.h"
#include "support/printer_socket.h"
#include "support/qt_gtest_printers.h"
#include "support/screenshots.h"
#include "support/shell_window.h"
#include "support/window_keys.h"

using namespace kelvu;
using namespace std::chrono_literals;
using test::waitUntil;

namespace {

// The QML that open() creates in the shell window. Tests find the Flickable as "scroller" to move
// the panel, and its content is 48 taller than the panel, for the 24 above it and 24 below.
// Setting scrolledToEnd shows the last screenful; Math.max keeps a panel shorter than the window
// at the top.
const QByteArray kPanel = R"(
import QtQuick
import QtQuick.Controls
import "qrc:/presentation/settings/general_settings/printer_settings_components"
Rectangle {
    property bool scrolledToEnd: false
    color: app.theme.theme.scaffoldBackground
    Flickable {
        objectName: "scroller"
        anchors.fill: parent
        contentY: parent.scrolledToEnd ? Math.max(0, contentHeight - height) : 0
        contentHeight: panel.height + 48
        PrinterSettingsWidget {
            id: panel
            objectName: "panel"
            x: 24
            y: 24
            width: parent.width - 48
        }
    }
})";

// Prints that wait for the test: each print waits until the gate opens, then gives `result`.
struct HeldPrints {
  test::Gate gate;
  bool result = true;
  // A name is added only when its print ends, so the size of this list is the number of finished
  // prints.
  QStringList printers;
  // Prints begun and not yet ended. It rises before the wait at the gate, so a test can wait for
  // it and know that a print is under way.
  int running = 0;
};
class HeldPrintService : public PlatformServiceInterface {
 public:
  explicit HeldPrintService(HeldPrints& prints) : m_prints(prints) {}
  QCoro::Task<bool> printDirectWindows(QByteArray, QString printerName) override {
    // The print uses this reference after its wait and not the service's member, so it does not
    // need the service object to last that long. The HeldPrints itself must outlive every print
    // that uses it.
    HeldPrints& prints = m_prints;
    ++prints.running;
    // Once the gate is open, later prints go straight through, so a test can change `result` and
    // print again without another gate.
    if (!prints.gate.isOpen()) co_await prints.gate.wait();
    --prints.running;
    prints.printers << printerName;
    co_return prints.result;
  }

 private:
  HeldPrints& m_prints;
};

// Each test runs the whole shell window over fakes. A test sets up the fakes first and then calls
// open(), because the window reads its settings and printers while it loads.
class PrinterSettings : public ::testing::Test {
 protected:
  void SetUp() override {
    fakes.printers->printers = {Printer{"Counter", true, "Local Raw Printer"},
                                Printer{"Kitchen", false, ""}};
    // The tests look for English words on the screen, so the language is fixed here.
    fakes.secureStore->entries.insert("language", "en");
  }
  // The queue is one for the whole process: a notice left in it could satisfy, or spoil, the next
  // test's check.
  void TearDown() override { NotificationQueue::instance().clear(); }

  // Gives the root Rectangle of kPanel, not the settings widget inside it, or null when the window
  // or the panel could not be made. The width picks the layout: the tests pass 400 for the stacked
  // one.
  QQuickItem* open(int width = 1280) {
    window = std::make_unique<test::ShellWindow>(fakes);
    if (!window->load()) return nullptr;
    window->window()->resize(width, 800);
    auto* panel = qobject_cast<QQuickItem*>(window->create(kPanel));
    // There are two listings to wait for: the settings holder's, known by its count of printers,
    // then the panel's own, known by its loading sign. With no printers in the fake the first wait
    // is met at 0 == 0.
    waitUntil([&] {
      return window->app().settingsPageBloc()->state().printers.size() ==
             fakes.printers->printers.size();
    });
    waitUntil([&] { return !window->find("printersLoading")->isVisible(); });
    return panel;
  }

  // Prints through `prints` instead of the system.
  void holdPrints(HeldPrints& prints) {
    // The factory makes a new service for each request, and they all share the one `prints`, where
    // the test sees every print.
    appInjector().registerFactory<PlatformServiceInterface>(
        [&prints] { return std::make_shared<HeldPrintService>(prints); });
  }

  // For items that must be there: a missing one fails the test by name. Where absence is a valid
  // answer the tests ask window->find() instead.
  QQuickItem* item(const char* name) {
    QQuickItem* found = window->find(QString::fromLatin1(name));
    if (!found) ADD_FAILURE() << "no item " << name;
    return found;
  }
  // Scrolls the panel so that the item is inside the window.
  void reveal(QQuickItem* it) {
    auto* flick = window->find("scroller");
    auto* content = flick->property("contentItem").value<QQuickItem*>();
    if (!content->isAncestorOf(it)) return;  // a popup's item
    // The position is taken within the scrolled content, so it can be compared with contentY
    // whatever the present scroll is.
    const qreal y = it->mapToItem(content, QPointF(0, 0)).y();
    const qreal top = flick->property("contentY").toReal();
    if (y >= top && y + it->height() <= top + flick->height()) return;
    // Leaves 40 above the item. In a view 800 high scrolled to 0, an item at 900 and 48 high ends
    // at 948, out of view, so contentY becomes 860. For an item at 20 the sum is negative and the
    // view goes to 0.
    flick->setProperty("contentY", std::max<qreal>(0, y - 40));
    QCoreApplication::processEvents();
  }
  void click(const char* name) {
    QQuickItem* it = item(name);
    if (!it) return;
    // The press goes to a place in the window, so an item scrolled out of view has to be brought
    // in first.
    reveal(it);
    window->click(it);
  }
  QStringList notices() const {
    QStringList out;
    for (const auto& n : NotificationQueue::instance().notices()) out << n.message;
    return out;
  }
  bool noticeShown(const QString& text) const {
    // A notice comes some time after the press that caused it, hence the wait. The whole message
    // has to match, so a failure that carries a reason is not taken for one without.
    return waitUntil([&] { return notices().contains(text); });
  }
  void type(const char* text) {
    for (const char* c = text; *c; ++c) QTest::keyClick(window->window(), *c);
    // Callers read the field right after typing, so the keys must have been delivered by the time
    // this returns.
    test::keysHandedOn();
  }
  QObject* list() const {
    return window->find("codeTableSelector")->property("popup").value<QObject*>();
  }
  // A popup is `opened` only once its opening transition has ended, and stays `visible` until its
  // closing one has. So this tells when a row can be pressed, and listVisible() when the list no
  // longer takes the press meant for what lies under it.
  bool listOpened() const { return list() && list()->property("opened").toBool(); }
  bool listVisible() const { return list() && list()->property("visible").toBool(); }
  // A key that was never written gives an empty string, the same as an empty value.
  QString stored(const char* key) const { return fakes.secureStore->entries.value(key); }
  // Opens the test print section and waits until it stopped growing.
  void expand() {
    // Set directly, without a press on the header, so that tests of the section's content do not
    // depend on the header; the header's taps have their own test.
    item("testPrintSection")->setProperty("expanded", true);
    QQuickItem* body = item("testPrintBody");
    // Grown to the height of its cards.
    ASSERT_TRUE(waitUntil([&] {
      // The height grows step by step, and a button pressed meanwhile would move away. It is final
      // when it equals the cards' own height plus their offset; the 200 keeps a match from
      // counting while the cards have no real height yet.
      auto* cards = body->childItems().value(0);
      return cards && body->height() > 200 &&
             body->height() == cards->y() + cards->implicitHeight();
    }));
  }

  // Declared before the window, so it is destroyed after it: the window is built on these fakes.
  test::ShellFakes fakes;
  std::unique_ptr<test::ShellWindow> window;
};

TEST_F(PrinterSettings, Screenshots) {
  QQuickItem* panelRoot = open();
  ASSERT_TRUE(panelRoot);
  // Checked before any picture is taken, so that a panel whose settings did not load fails here,
  // with the state in the message, and is not saved as a good picture.
  ASSERT_EQ(window->app().settingsPageBloc()->printer(), "Counter")
      << valueText(window->app().settingsPageBloc()->state()).toStdString() << " listings "
      << fakes.printers->listings;
  auto* badge = window->find("printerRow_Counter");
  ASSERT_TRUE(badge);
  EXPECT_TRUE(badge->property("selected").toBool());
  expand();  // the arrow has turned once the body stopped growing
  QList<const char*> languages{"en", "ru"};
  if (test::shotsPerScreen() > 1) languages << "uz";
  for (const char* lang : languages) {
    window->app().theme()->changeLanguage(lang);
    for (bool end : {false, true}) {
      panelRoot->setProperty("scrolledToEnd", end);
      // Each language gives two names, such as printer_settings_ru and printer_settings_ru_end;
      // the callback switches the theme for the dark and the light picture of each.
      test::saveScreenshots(*window->window(),
                            QStringLiteral("printer_settings_%1%2").arg(lang, end ? "_end" : ""),
                            [&](bool dark) {
                              if (dark)
                                window->app().theme()->setDarkTheme();
                              else
                                window->app().theme()->setLightTheme();
                            });
    }
  }
}

TEST_F(PrinterSettings, ListsThePrintersAndATapChoosesOne) {
  ASSERT_TRUE(open());
  auto* settings = window->app().settingsPageBloc();
  EXPECT_TRUE(window->showsText("Local Raw Printer"));
  EXPECT_TRUE(item("printerRow_Counter")->property("selected").toBool());
  // A row is 56 high and the card is exactly as high as its two rows.
  EXPECT_EQ(item("printerCard")->height(), 2 * 56);
  EXPECT_EQ(test::badlyNamedControlsInEveryLanguage(*window), "");

  click("printerRow_Kitchen");
  ASSERT_TRUE(waitUntil([&] { return settings->printer() == "Kitchen"; }));
  // Read with no further wait: the choice has to be in the store by the time the settings show it.
  EXPECT_EQ(stored("printer"), "Kitchen");
  EXPECT_TRUE(item("printerRow_Kitchen")->property("selected").toBool());
  EXPECT_FALSE(item("printerRow_Counter")->property("selected").toBool());

  // A failed listing keeps the list; the next one shows what is installed now.
  fakes.printers->fail = true;
  click("refreshPrinters");
  ASSERT_TRUE(waitUntil([&] { return !item("printersLoading")->isVisible(); }));
  EXPECT_TRUE(item("printerRow_Counter"));
  fakes.printers->fail = false;
  // With the two from SetUp this makes ten printers, more than the card shows at once. The row of
  // the last one, Queue 7, tells that the new list has arrived.
  for (int i = 0; i < 8; ++i) fakes.printers->printers.append(Printer{QString("Queue %1").arg(i)});
  click("refreshPrinters");
  ASSERT_TRUE(waitUntil([&] { return window->find("printerRow_Queue 7") != nullptr; }));
  EXPECT_EQ(item("printerCard")->height(), 6 * 56) << "six rows, the rest scroll";
}

TEST_F(PrinterSettings, WithoutPrintersNothingCanBeChosenOrTestPrinted) {
  fakes.printers->printers.clear();
  ASSERT_TRUE(open(400));
  EXPECT_TRUE(item("noPrinters")->isVisible());
  EXPECT_TRUE(window->showsText("No printers found"));
  EXPECT_TRUE(window->showsText("Make sure your printer is connected"));
  // The test buttons are inside the section, so it is opened before they are looked at.
  expand();
  EXPECT_FALSE(item("englishTestButton")->isEnabled());
  EXPECT_FALSE(item("russianTestButton")->isEnabled());
}

// Printers that cannot be listed leave the stored choice as it is: the panel shows the stored
// paper size and code table, offers no printer and says why, and Save stores what it shows.
TEST_F(PrinterSettings, AFailedListingShowsAndKeepsWhatIsStored) {
  fakes.printers->fail = true;
  // open() waits until the settings hold as many printers as this list. A failed listing brings
  // none, so with the two left in, that wait would run to its time limit.
  fakes.printers->printers.clear();
  for (const auto& [key, value] :
       {std::pair{"printer", "Counter"}, {"pageSize", "1"}, {"globalCodeTable", "CP1251"}})
    fakes.secureStore->entries.insert(key, value);
  ASSERT_TRUE(open());
  auto* settings = window->app().settingsPageBloc();
  // The failure text may not exist at all while there is no failure, so a missing item counts as
  // not shown.
  const auto failureShown = [&] {
    QQuickItem* failure = window->find("printersFailure");
    return failure && failure->isVisible();
  };
  ASSERT_TRUE(test::waitIdle());
  EXPECT_TRUE(failureShown());
  EXPECT_TRUE(window->showsText("The printers could not be listed: scheduler not answering"));
  EXPECT_TRUE(item("noPrinters")->isVisible());
  EXPECT_EQ(settings->printer(), "Counter") << "receipts still go to the stored printer";
  EXPECT_TRUE(item("paperSize_58mm")->property("selected").toBool());
  EXPECT_EQ(item("escPosSettingsSection")->property("codeTableText").toString(), "CP1251");
  EXPECT_TRUE(window->showsText("CP1251"));

  click("saveCodeTable");
  EXPECT_TRUE(noticeShown("Printer settings saved successfully"));
  // All three entries are checked, since Save must not replace a stored value with a default just
  // because the listing failed.
  EXPECT_EQ(stored("globalCodeTable"), "CP1251");
  EXPECT_EQ(stored("pageSize"), "1");
  EXPECT_EQ(stored("printer"), "Counter");

  // A listing that works again takes the failure away.
  fakes.printers->fail = false;
  fakes.printers->printers = {Printer{"Counter", true, ""}};
  click("refreshPrinters");
  ASSERT_TRUE(waitUntil([&] { return window->find("printerRow_Counter") != nullptr; }));
  EXPECT_FALSE(failureShown());
}

// The header says "Tap to test your receipt printer": a tap anywhere on it, the icon, the
// words or the arrow, opens or closes the section, and so does Space once it holds the focus.
TEST_F(PrinterSettings, TheTestPrintOpensFromATapAnywhereOnItsHeader) {
  ASSERT_TRUE(open());
  QQuickItem* section = item("testPrintSection");
  QQuickItem* header = item("testPrintHeader");
  reveal(header);
  bool expanded = false;
  // Parts of the header's width, from its left edge to its right. Four taps open, close, open and
  // close the section, so it is closed when Space is pressed below and must open again.
  for (const qreal at : {0.02, 0.3, 0.6, 0.98}) {
    SCOPED_TRACE(at);
    const QPointF point = header->mapToScene(QPointF(header->width() * at, header->height() / 2));
    QTest::mouseClick(window->window(), Qt::LeftButton, {}, point.toPoint());
    expanded = !expanded;
    EXPECT_EQ(section->property("expanded").toBool(), expanded);
  }
  header->forceActiveFocus(Qt::TabFocusReason);
  QTest::keyClick(window->window(), Qt::Key_Space);
  EXPECT_TRUE(section->property("expanded").toBool());
  EXPECT_TRUE(window->showsText("Test your receipt printer with sample data"));
}

TEST_F(PrinterSettings, EachLanguagePrintsOnItsOwnAndSaysHowItEnded) {
  HeldPrints prints;
  ASSERT_TRUE(open());
  holdPrints(prints);
  expand();
  click("russianTestButton");
  ASSERT_TRUE(waitUntil([&] { return prints.running == 1; }));
  EXPECT_TRUE(item("russianTestSpinner")->isVisible());
  // Only the language being printed is locked; the other can start its own print meanwhile.
  EXPECT_FALSE(item("russianTestButton")->isEnabled());
  EXPECT_TRUE(item("englishTestButton")->isEnabled());
  click("russianTestButton");  // a second press of the same language starts nothing
  click("englishTestButton");
  ASSERT_TRUE(waitUntil([&] { return prints.running == 2; }));
  prints.gate.open();
  EXPECT_TRUE(noticeShown("Russian test receipt printed successfully!"));
  EXPECT_TRUE(noticeShown("English test receipt printed successfully!"));
  // Exactly two entries: one for each language, so the second press of the Russian button began no
  // print.
  EXPECT_EQ(prints.printers, (QStringList{"Counter", "Counter"}));
  EXPECT_TRUE(item("russianTestButton")->isEnabled());
  NotificationQueue::instance().clear();

  // The gate is still open, so this print ends at once with the new result.
  prints.result = false;
  click("russianTestButton");
  EXPECT_TRUE(noticeShown("Failed to print Russian test receipt"));
  // A receipt that cannot be laid out says why.
  fakes.secureStore->entries.insert("globalCodeTable", "XYZ");
  // The name is set past the panel, whose custom field refuses a table the profile lacks, so that
  // it is the laying out of the receipt that meets it.
  window->app().settingsPageBloc()->changeGlobalCodeTable("XYZ");
  ASSERT_TRUE(
      waitUntil([&] { return window->app().settingsPageBloc()->globalCodeTable() == "XYZ"; }));
  click("englishTestButton");
  EXPECT_TRUE(noticeShown(
      "Failed to print English test receipt: the printer profile has no code table XYZ; choose "
      "another one in the printer settings (Code Page 'XYZ' isn't defined for this profile)"));
}

TEST_F(PrinterSettings, APrintThatEndsAfterTheScreenWentSaysNothing) {
  HeldPrints prints;
  QQuickItem* panel = open();
  ASSERT_TRUE(panel);
  holdPrints(prints);
  expand();
  click("englishTestButton");
  ASSERT_TRUE(waitUntil([&] { return prints.running == 1; }));
  // The panel goes while its print is still held at the gate, so the print's end finds no screen
  // to report to.
  delete panel;
  prints.gate.open();
  // The order matters: first the print has to end, then whatever it set off has to run out. Only
  // then does an empty queue show that nothing was said.
  ASSERT_TRUE(waitUntil([&] { return prints.printers.size() == 1; }));
  ASSERT_TRUE(test::waitIdle());
  EXPECT_TRUE(notices().isEmpty()) << notices().join(", ").toStdString();
}

TEST_F(PrinterSettings, ARefusedWriteIsNoticedAndTheStoredSizeStaysSelected) {
  ASSERT_TRUE(open());
  // Turned on only after open(), so the window loads normally and the tap's write is the first to
  // be refused.
  fakes.secureStore->failWrites = true;
  click("paperSize_72mm");
  EXPECT_TRUE(noticeShown("The setting could not be saved. Please try again."));
  EXPECT_TRUE(item("paperSize_80mm")->property("selected").toBool());
  EXPECT_EQ(window->app().settingsPageBloc()->pageSize(), 3);
}

// The same panel, but printing for real: holdPrints() is not called, and the receipt goes through
// a private cupsd to a socket that keeps the bytes. Where cupsd is not installed, these tests are
// skipped.
class PrinterSettingsPrinting : public PrinterSettings {
 protected:
  void SetUp() override {
    PrinterSettings::SetUp();
    if (!test::CupsScheduler::isInstalled()) GTEST_SKIP() << "cupsd is not installed";
    ASSERT_TRUE(scheduler.start()) << scheduler.errorLog().toStdString();
    // The CUPS library takes its server from this variable, so it is set before the test body
    // prints anything.
    qputenv("CUPS_SERVER", scheduler.serverAddress().toUtf8());
    // The queue bears the name of the printer chosen in the fake listing, which is where the test
    // receipt is sent. A raw queue passes the bytes on unconverted, so the tests can check them
    // exactly.
    ASSERT_TRUE(scheduler.addRawQueue("Counter", printer.uri()));
  }
  // The bytes of the next receipt the printer receives.
  QByteArray nextReceipt() {
    // Only jobs that finish after this call count, so a test fetches each receipt before it prints
    // the next.
    const int before = printer.finishedJobs();
    if (!waitUntil([&] { return printer.finishedJobs() == before + 1; }, 60s)) {
      ADD_FAILURE() << "no receipt arrived " << scheduler.errorLog().toStdString();
      return {};
    }
    return printer.jobs().last();
  }
  test::CupsScheduler scheduler;
  test::PrinterSocket printer;
};

// A dashed rule across the whole line: its length is the line's width in characters.
bool hasRuleOf(const QByteArray& receipt, int characters) {
  // The dash run must not follow another dash, which makes the length exact: in a rule of 48, the
  // last 32 dashes before the line end come after a dash, so it does not pass for a rule of 32.
  const QRegularExpression rule(QStringLiteral("(?<!-)-{%1}\n").arg(characters));
  // Latin-1 turns each byte into one character, so printer commands and Cyrillic bytes in the
  // receipt cannot upset the match.
  return rule.match(QString::fromLatin1(receipt)).hasMatch();
}

TEST_F(PrinterSettingsPrinting, ThePaperSizeChosenInTheStackedLayoutLaysOutTheNextReceipt) {
  ASSERT_TRUE(open(400));
  auto* settings = window->app().settingsPageBloc();
  click("paperSize_58mm");
  ASSERT_TRUE(waitUntil([&] { return settings->pageSize() == 1; }));
  EXPECT_EQ(stored("pageSize"), "1");
  EXPECT_TRUE(item("paperSize_58mm")->property("selected").toBool());
  expand();
  click("russianTestButton");
  const QByteArray receipt = nextReceipt();
  EXPECT_TRUE(hasRuleOf(receipt, 32)) << "58 mm paper holds 32 characters of font A";
  EXPECT_FALSE(hasRuleOf(receipt, 48));
  EXPECT_TRUE(noticeShown("Russian test receipt printed successfully!"));

  // Back to the wider paper in the same window: the size has to be taken anew for each print, not
  // kept from the first.
  click("paperSize_80mm");
  ASSERT_TRUE(waitUntil([&] { return settings->pageSize() == 3; }));
  click("russianTestButton");
  const QByteArray wide = nextReceipt();
  EXPECT_TRUE(hasRuleOf(wide, 48));
  EXPECT_FALSE(hasRuleOf(wide, 32));
}

TEST_F(PrinterSettingsPrinting, ACodeTableIsCheckedBeforeItIsStoredAndThenPrintsWithIt) {
  ASSERT_TRUE(open());
  auto* settings = window->app().settingsPageBloc();
  auto* section = item("escPosSettingsSection");

  // An unknown or empty name never reaches the store.
  click("codeTableSelector");
  ASSERT_TRUE(waitUntil([&] { return listOpened(); }));
  click("codeTable_Custom");
  QQuickItem* field = nullptr;
  ASSERT_TRUE(waitUntil([&] {
    field = window->find("customCodeTableField");
    return field && field->hasActiveFocus();
  }));
  // Its buttons are laid out only once the opening has run; a press before that lands beside them.
  QObject* dialog = qmlContext(field)->objectForName("dialog");
  // Found by its QML id in the field's context, so renaming that id ends the test here.
  ASSERT_TRUE(dialog);
  ASSERT_TRUE(waitUntil([&] { return dialog->property("opened").toBool(); }));
  EXPECT_EQ(field->property("text").toString(), "CP866");
  field->setProperty("text", "");
  type("CP 866/x");
  // The field drops the space and the slash as they are typed and keeps the rest, the small x
  // included. What is left looks like a name but is in no profile, so Save has to refuse it.
  EXPECT_EQ(field->property("text").toString(), "CP866x");
  click("customCodeTableSave");
  EXPECT_TRUE(
      waitUntil([&] { return window->showsText("The printer profile has no code table CP866x"); }));
  field->setProperty("text", "");
  click("customCodeTableSave");
  EXPECT_TRUE(waitUntil([&] { return window->showsText("Enter a code table"); }));
  // The press on Save may have taken the focus, and typed keys go to the item that has it.
  field->forceActiveFocus();
  type("CP437");
  click("customCodeTableSave");
  // The dialog closes only for a name it accepts; after the two refusals above it stayed open.
  ASSERT_TRUE(waitUntil([&] { return !field->isVisible(); }));
  EXPECT_EQ(section->property("codeTableText").toString(), "CP437");
  EXPECT_EQ(stored("globalCodeTable"), "") << "choosing stores nothing";
  click("saveCodeTable");
  ASSERT_TRUE(waitUntil([&] { return settings->globalCodeTable() == "CP437"; }));
  EXPECT_EQ(stored("globalCodeTable"), "CP437");
  EXPECT_TRUE(noticeShown("Printer settings saved successfully"));

  click("codeTableSelector");
  // The list's rows outlive its first opening, so wait for the list itself to be open.
  ASSERT_TRUE(waitUntil([&] { return listOpened(); }));
  click("codeTable_CP1251");
  // Its closing fade still takes the next press.
  ASSERT_TRUE(waitUntil([&] { return !listVisible(); }));
  click("saveCodeTable");
  // Waits on the store itself, so the print below starts only after the new table has been saved.
  ASSERT_TRUE(waitUntil([&] { return stored("globalCodeTable") == "CP1251"; }));
  expand();
  click("russianTestButton");
  const QByteArray receipt = nextReceipt();
  EXPECT_TRUE(receipt.contains(QByteArray("\x1bt\x2e", 3))) << "ESC t 46 selects CP1251";
  // The command alone would not prove it: the text must be encoded in the same table. In CP866 the
  // same word would be the bytes 81 ae e0 e9.
  EXPECT_TRUE(receipt.contains(QByteArray("\xc1\xee\xf0\xf9", 4))) << "Борщ in CP1251";
}

}  // namespace
