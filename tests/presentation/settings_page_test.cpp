// The settings screen in the real root view over a test database: the sidebar and its
// sections, the narrow menu and its section pages, the language, the tile layouts and
// percentages, the auto-lock and the PIN change, for an administrator and a cashier.
// ctest-label: ui

#include <gtest/gtest.h>

#include <QAccessible>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQmlError>
#include <QQuickItem>
#include <QTemporaryDir>
#include <QTest>

#include "core/logging.h"
#include "domain/core/network_exception.h"
#include "generated/messages.h"
#include "infrastructure/datasources/app_database.h"
#include "infrastructure/datasources/tables/table_writer.h"
#include "infrastructure/datasources/tables/tables.h"
#include "presentation/settings/settings_section_index.h"
#include "presentation/widgets/notification_queue.h"
#include "support/accessibility_audit.h"
#include "support/async.h"
#include "support/cut_texts.h"
#include "support/lock_probe.h"
#include "support/qt_gtest_printers.h"
#include "support/screenshots.h"
#include "support/settings_screen.h"
#include "support/still.h"
#include "support/window_keys.h"

using namespace kelvu;
using namespace std::chrono_literals;
using test::waitUntil;

namespace {

enum class PageUser { admin, cashier };

class SettingsPage : public test::SettingsScreen {
 public:
  // The settings over the sales screen, for a signed-in staff member whose PIN is 1234.
  void open(PageUser who, QSize size = {1280, 800}, bool withClients = true) {
    // A test that opens twice starts again on an empty database.
    fakes.documents = std::make_shared<QTemporaryDir>();
    startTerminal();
    const bool admin = who == PageUser::admin;
    test::await(appInjector().get<AppDatabase>()->run([admin, withClients](db::Connection& c) {
      c.execute(QStringLiteral("UPDATE staff_members SET password = '1234', is_admin = ?"),
                {admin ? 1 : 0});
      c.execute(QStringLiteral("UPDATE organizations SET has_clients = ?"), {withClients ? 1 : 0});
    }));
    ASSERT_NO_FATAL_FAILURE(loadUnlocked(size));
    pushSettings();
  }

  // Scrolls the lists around the item so that it is in the window.
  void reveal(QQuickItem* item) {
    for (auto* a = item->parentItem(); a; a = a->parentItem()) {
      if (!a->inherits("QQuickFlickable")) continue;
      const double top = item->mapToItem(a, QPointF(0, 0)).y();
      if (top >= 0 && top + item->height() <= a->height()) continue;
      const double contentY = a->property("contentY").toDouble() + top - a->height() / 3;
      const double most = a->property("contentHeight").toDouble() - a->height();
      a->setProperty("contentY", std::clamp(contentY, 0.0, std::max(0.0, most)));
    }
  }
  // The first item of that name below `root`.
  static QQuickItem* within(QQuickItem* root, const QString& name) {
    if (!root) return nullptr;
    for (auto* child : root->childItems()) {
      if (child->objectName() == name) return child;
      if (auto* found = within(child, name)) return found;
    }
    return nullptr;
  }
  void click(QQuickItem* item) {
    ASSERT_NE(item, nullptr);
    window->click(item);
  }
  void click(const QString& name) {
    ASSERT_TRUE(waitUntil([&] { return shown(name); })) << name.toStdString();
    reveal(shownItem(name));
    click(shownItem(name));
  }
  // The sidebar entries shown marked as the selected section.
  QList<int> markedTiles() const {
    QList<int> marked;
    for (int i = 0; i <= 8; ++i) {
      auto* tile = shownItem(QStringLiteral("settingsTile_%1").arg(i));
      if (tile && tile->property("selected").toBool()) marked << i;
    }
    return marked;
  }
  // Nothing beside the sidebar: no section built and no placeholder.
  bool wideSectionEmpty() const {
    auto* section = find(QStringLiteral("wideSection"));
    auto* loader =
        section ? SettingsPage::within(section, QStringLiteral("sectionLoader")) : nullptr;
    return loader && !loader->property("item").value<QObject*>() &&
           !shown(QStringLiteral("sectionPlaceholder"));
  }
  bool tileSelected(int index) const {
    auto* tile = find(QStringLiteral("settingsTile_%1").arg(index));
    return tile && tile->property("selected").toBool();
  }
  // Whether the item and everything around it has faded and scaled fully in.
  static bool fullyIn(const QQuickItem* item) {
    for (; item; item = item->parentItem())
      if (item->opacity() < 0.999 || std::abs(item->scale() - 1) > 0.001) return false;
    return true;
  }
  static std::string chain(const QQuickItem* item) {
    std::string out;
    for (; item; item = item->parentItem())
      out += std::string(" < ") + item->metaObject()->className() + " " +
             QString::number(item->opacity(), 'g', 17).toStdString() + "/" +
             QString::number(item->scale(), 'g', 17).toStdString();
    return out;
  }
  // Waits for a dialog's content and the end of its opening animation. A dialog that has begun
  // to close starts its fade from full opacity and size, so it is asked whether it is open too.
  void waitForDialog(const QString& name) {
    ASSERT_TRUE(waitUntil([&] {
      return shown(name) && fullyIn(shownItem(name)) && test::inPlace(shownItem(name));
    })) << name.toStdString()
        << chain(shownItem(name));
  }
  // A property of the first item of that name; invalid while there is none.
  QVariant prop(const QString& name, const char* property) const {
    auto* item = find(name);
    return item ? item->property(property) : QVariant();
  }
  // Whether every dialog has gone, with the overlay that took the clicks meanwhile.
  bool waitForNoPopup() {
    return waitUntil([&] {
      QList<QQuickItem*> items{window->window()->contentItem()};
      for (int i = 0; i < items.size(); ++i) {
        if (items[i]->inherits("QQuickOverlay")) return !items[i]->isVisible();
        items << items[i]->childItems();
      }
      return true;
    });
  }
  // Evaluates a message binding in the application's engine.
  QString qmlText(const QString& expression) {
    QQmlComponent component(qmlEngine(window->window()));
    component.setData(("import QtQuick\nimport Kelvu.Messages\nQtObject { property string t: " +
                       expression + " }")
                          .toUtf8(),
                      QUrl());
    std::unique_ptr<QObject> object(component.create());
    return object ? object->property("t").toString() : component.errorString();
  }
  QString storedPin() {
    return test::await(appInjector().get<AppDatabase>()->run([](db::Connection& c) {
      return c.select(QStringLiteral("SELECT password FROM staff_members WHERE id = 7"))
          .first()
          .value(QStringLiteral("password"))
          .toString();
    }));
  }
  TerminalLayoutBloc& layouts() { return *window->app().bloc<TerminalLayoutBloc>(); }
};

// Types a PIN on one step of the open PIN change dialog.
void typePin(SettingsPage& t, int step, const QString& pin) {
  auto* page = t.find(QStringLiteral("pinStep%1").arg(step));
  if (!page) throw std::runtime_error("no PIN step page");
  // The steps slide; keys are pressed once this one is in place.
  auto* dialog = t.find(QStringLiteral("pincodeChangeDialog"));
  if (!waitUntil([&] {
        return std::abs(page->mapToScene({0, 0}).x() - dialog->mapToScene({0, 0}).x()) < 0.5;
      }))
    throw std::runtime_error("the PIN step did not come into place");
  for (const QChar d : pin) t.click(SettingsPage::within(page, QStringLiteral("pinKey_") + d));
}

TEST_F(SettingsPage, AdminConfiguresTheTerminal) {
  LogCapture log;
  SettingsSectionIndex::instance().setSelectedSectionIndex(0);
  open(PageUser::admin);
  click(QStringLiteral("settingsTile_2"));
  ASSERT_TRUE(waitUntil([&] { return shown(QStringLiteral("allSettingsSection")); }));
  EXPECT_EQ(SettingsSectionIndex::instance().selectedSectionIndex(), 2);
  EXPECT_EQ(test::badlyNamedControlsInEveryLanguage(*window), "");

  // The whole application in Russian, plurals included.
  click(QStringLiteral("languageSegment_ru"));
  ASSERT_TRUE(waitUntil([&] { return window->showsText(QStringLiteral("Выбранный терминал")); }));
  EXPECT_EQ(window->app().theme()->locale(), "ru");
  EXPECT_EQ(fakes.secureStore->entries.value("language"), "ru");
  EXPECT_EQ(qmlText(QStringLiteral("S.numberProducts(3)")), "3 продукта");
  EXPECT_EQ(qmlText(QStringLiteral("S.numberProducts(5)")), "5 продуктов");

  // Layouts, then back to the defaults.
  click(QStringLiteral("productLayout_modern"));
  ASSERT_TRUE(waitUntil([&] { return layouts().productLayout() == 4 && !layouts().isLoading(); }));
  click(QStringLiteral("categoryLayout_compact"));
  ASSERT_TRUE(waitUntil([&] { return layouts().categoryLayout() == 3 && !layouts().isLoading(); }));
  EXPECT_TRUE(prop(QStringLiteral("productLayout_modern"), "isSelected").toBool());
  // A screen reader hears which card of each layout is the chosen one, and only that one.
  for (const QString card : {"categoryLayout_compact", "categoryLayout_listHorizontal",
                             "productLayout_modern", "productLayout_gridSmall"}) {
    QAccessibleInterface* node = QAccessible::queryAccessibleInterface(find(card));
    ASSERT_TRUE(node) << card.toStdString();
    EXPECT_TRUE(node->state().checkable) << card.toStdString();
    EXPECT_EQ(bool(node->state().checked), prop(card, "isSelected").toBool())
        << card.toStdString();
  }
  click(QStringLiteral("resetLayouts"));
  ASSERT_TRUE(waitUntil([&] {
    return layouts().categoryLayout() == 2 && layouts().productLayout() == 1 &&
           !layouts().isLoading();
  }));

  // A percentage with a comma is not a number here; 12.5 is, and shows rounded.
  click(QStringLiteral("addPercentage"));
  waitForDialog(QStringLiteral("percentageField"));
  typeText(QStringLiteral("12,5"));
  click(QStringLiteral("confirmPercentage"));
  ASSERT_TRUE(test::waitIdle());
  EXPECT_TRUE(shown(QStringLiteral("addPercentageDialog")));
  find(QStringLiteral("percentageField"))->setProperty("text", QString());
  find(QStringLiteral("percentageField"))->forceActiveFocus();
  typeText(QStringLiteral("12.5"));
  QTest::keyClick(window->window(), Qt::Key_Return);
  ASSERT_TRUE(waitUntil([&] { return layouts().state().customPricePercentages.size() == 5; }));
  EXPECT_EQ(layouts().state().customPricePercentages, (QList<double>{12.5, 15, 20, 30, 50}));
  ASSERT_TRUE(waitUntil([&] { return window->showsText(QStringLiteral("13%")); }));
  EXPECT_TRUE(waitForNoPopup());

  // Auto-lock after 30 seconds.
  auto* delay = find(QStringLiteral("autoLockDelay"));
  ASSERT_NE(delay, nullptr);
  QObject* lock = window->app().localAuthBloc();
  ASSERT_NE(lock->property("secondsForLock").toInt(), 30);
  QMetaObject::invokeMethod(delay, "activated", Q_ARG(int, 4));
  ASSERT_TRUE(waitUntil([&] { return lock->property("secondsForLock").toInt() == 30; }));
  EXPECT_EQ(fakes.secureStore->entries.value("secondsForLock"), "30");

  // The PIN change: a confirmation that does not match goes back to the new PIN.
  click(QStringLiteral("changePincodeButton"));
  waitForDialog(QStringLiteral("pincodeChangeDialog"));
  typePin(*this, 0, QStringLiteral("1234"));
  ASSERT_TRUE(
      waitUntil([&] { return prop(QStringLiteral("pincodeChangeDialog"), "step").toInt() == 1; }));
  typePin(*this, 1, QStringLiteral("5678"));
  ASSERT_TRUE(
      waitUntil([&] { return prop(QStringLiteral("pincodeChangeDialog"), "step").toInt() == 2; }));
  typePin(*this, 2, QStringLiteral("5679"));
  ASSERT_TRUE(waitUntil([&] {
    return prop(QStringLiteral("pincodeChangeDialog"), "step").toInt() == 1 &&
           prop(QStringLiteral("pinError1"), "text").toString() ==
               S::current().pincodesDoNotMatch();
  }));
  typePin(*this, 1, QStringLiteral("5678"));
  ASSERT_TRUE(
      waitUntil([&] { return prop(QStringLiteral("pincodeChangeDialog"), "step").toInt() == 2; }));
  typePin(*this, 2, QStringLiteral("5678"));
  ASSERT_TRUE(waitForNoPopup());
  EXPECT_EQ(storedPin(), "5678");
  for (const char* pin : {"1234", "5678", "5679"})
    EXPECT_FALSE(log.contains(QString::fromLatin1(pin))) << pin;
}

// The auto-lock shown is the delay in force through a change of language on the same page: the
// drop-down's entries are made again in the new language, and it keeps showing the delay.
TEST_F(SettingsPage, TheAutoLockShownStaysTheOneInForceThroughAChangeOfLanguage) {
  open(PageUser::admin);
  click(QStringLiteral("settingsTile_2"));
  ASSERT_TRUE(waitUntil([&] { return shown(QStringLiteral("autoLockDelay")); }));
  auto* delay = find(QStringLiteral("autoLockDelay"));
  QObject* lock = window->app().localAuthBloc();
  QMetaObject::invokeMethod(delay, "activated", Q_ARG(int, 4));
  ASSERT_TRUE(waitUntil([&] { return lock->property("secondsForLock").toInt() == 30; }));
  for (const char* language : {"ru", "uz", "en"}) {
    SCOPED_TRACE(language);
    click(QStringLiteral("languageSegment_") + QString::fromLatin1(language));
    ASSERT_TRUE(waitUntil([&] { return window->app().theme()->locale() == language; }));
    EXPECT_TRUE(waitUntil([&] {
      return delay->property("displayText").toString() == S::current().secondCount(30);
    })) << delay->property("displayText").toString().toStdString();
    EXPECT_EQ(delay->property("currentIndex").toInt(), 4);
    EXPECT_EQ(lock->property("secondsForLock").toInt(), 30);
  }
}

TEST_F(SettingsPage, TheDialogsStepsKeepToFourDigitsAndCloseWithoutStoring) {
  open(PageUser::admin);
  click(QStringLiteral("settingsTile_2"));
  click(QStringLiteral("changePincodeButton"));
  waitForDialog(QStringLiteral("pincodeChangeDialog"));
  auto* step0 = find(QStringLiteral("pinStep0"));
  // Three digits never show the error; a wrong fourth does; the next digit starts anew.
  typePin(*this, 0, QStringLiteral("123"));
  ASSERT_TRUE(test::waitIdle());
  EXPECT_EQ(prop(QStringLiteral("pinError0"), "text").toString(), QString());
  typePin(*this, 0, QStringLiteral("9"));
  ASSERT_TRUE(waitUntil([&] {
    return prop(QStringLiteral("pinError0"), "text").toString() == S::current().incorrectPincode();
  }));
  typePin(*this, 0, QStringLiteral("1"));
  EXPECT_EQ(step0->property("entry").toString(), "1");
  click(within(step0, QStringLiteral("pinKey_backspace")));
  click(within(step0, QStringLiteral("pinKey_backspace")));
  EXPECT_EQ(step0->property("entry").toString(), "");
  typePin(*this, 0, QStringLiteral("1234"));
  ASSERT_TRUE(
      waitUntil([&] { return prop(QStringLiteral("pincodeChangeDialog"), "step").toInt() == 1; }));
  typePin(*this, 1, QStringLiteral("56789"));  // the fifth digit is ignored
  ASSERT_TRUE(
      waitUntil([&] { return prop(QStringLiteral("pincodeChangeDialog"), "step").toInt() == 2; }));
  typePin(*this, 2, QStringLiteral("567"));
  // A screen reader hears a dot for each digit typed, in every cell and anywhere in the window.
  int cellsHeld = 0;
  for (int step = 0; step < 3; ++step)
    for (int index = 0; index < 4; ++index) {
      QQuickItem* cell = find(QStringLiteral("pinCell%1_%2").arg(step).arg(index));
      ASSERT_NE(cell, nullptr);
      const QString digit = cell->property("digit").toString();
      if (digit.isEmpty()) continue;
      ++cellsHeld;
      QList<QQuickItem*> parts{cell};
      for (int i = 0; i < parts.size(); ++i) {
        parts << parts[i]->childItems();
        QAccessibleInterface* node = QAccessible::queryAccessibleInterface(parts[i]);
        if (!node) continue;
        for (const auto kind : {QAccessible::Name, QAccessible::Description, QAccessible::Value})
          EXPECT_FALSE(node->text(kind).contains(digit)) << cell->objectName().toStdString();
      }
    }
  EXPECT_GE(cellsHeld, 3);
  for (const char* typed : {"1234", "5678", "567"})
    EXPECT_EQ(test::nodesGivingAway(window->window(), QString::fromLatin1(typed)), QStringList{})
        << typed;
  click(QStringLiteral("closePincodeDialog"));
  ASSERT_TRUE(waitForNoPopup());
  ASSERT_TRUE(test::waitIdle());
  EXPECT_EQ(storedPin(), "1234");
  // A new opening starts over.
  click(QStringLiteral("changePincodeButton"));
  waitForDialog(QStringLiteral("pincodeChangeDialog"));
  EXPECT_EQ(prop(QStringLiteral("pincodeChangeDialog"), "step").toInt(), 0);
}

// The PIN change's icon buttons (its number pad's backspace and clear, its close) are heard in
// the language shown, on the step asking for the PIN in use and on those making the new one.
TEST_F(SettingsPage, ThePinChangesIconButtonsAreNamedInTheLanguageShown) {
  open(PageUser::admin);
  click(QStringLiteral("settingsTile_2"));
  click(QStringLiteral("changePincodeButton"));
  waitForDialog(QStringLiteral("pincodeChangeDialog"));
  const auto inEveryLanguage = [&](int step) {
    for (const char* language : {"en", "ru", "uz"}) {
      window->app().theme()->changeLanguage(QString::fromLatin1(language));
      ASSERT_TRUE(waitUntil([&] { return window->app().theme()->locale() == language; }));
      const S& s = S::current();
      EXPECT_EQ(test::iconButtons(find(QStringLiteral("pinStep%1").arg(step))),
                (QStringList{"pinKey_backspace: " + s.deleteLastDigit(), "pinKey_clear: " + s.clear()}))
          << language << ", step " << step;
      EXPECT_EQ(test::iconButtons(find(QStringLiteral("closePincodeDialog"))->parentItem()),
                QStringList{"closePincodeDialog: " + s.close()})
          << language;
    }
    window->app().theme()->changeLanguage(QStringLiteral("en"));
    ASSERT_TRUE(waitUntil([&] { return window->app().theme()->locale() == "en"; }));
  };
  ASSERT_NO_FATAL_FAILURE(inEveryLanguage(0));
  typePin(*this, 0, QStringLiteral("1234"));
  ASSERT_TRUE(
      waitUntil([&] { return prop(QStringLiteral("pincodeChangeDialog"), "step").toInt() == 1; }));
  ASSERT_NO_FATAL_FAILURE(inEveryLanguage(1));
}

// The PIN change takes the keyboard's digits from its opening, on each step as it comes and after
// a tap on a box or on a key too; Backspace takes the last digit back, and Enter goes nowhere.
TEST_F(SettingsPage, ThePinChangeDialogTakesTheKeyboard) {
  open(PageUser::admin);
  click(QStringLiteral("settingsTile_2"));
  click(QStringLiteral("changePincodeButton"));
  waitForDialog(QStringLiteral("pincodeChangeDialog"));
  const auto keys = [&](const char* typed) {
    for (const char* c = typed; *c; ++c) QTest::keyClick(window->window(), *c);
    test::keysHandedOn();
  };
  const auto step = [&] { return prop(QStringLiteral("pincodeChangeDialog"), "step").toInt(); };
  auto* step0 = find(QStringLiteral("pinStep0"));
  auto* step1 = find(QStringLiteral("pinStep1"));

  keys("12");
  EXPECT_EQ(step0->property("entry").toString(), "12");
  QTest::keyClick(window->window(), Qt::Key_Backspace);
  EXPECT_EQ(step0->property("entry").toString(), "1");
  click(find(QStringLiteral("pinCell0_1")));
  keys("234");
  ASSERT_TRUE(waitUntil([&] {
    QQuickItem* focus = window->window()->activeFocusItem();
    return step() == 1 && focus && step1->isAncestorOf(focus);
  }));
  keys("5");
  EXPECT_EQ(step1->property("entry").toString(), "5") << "the keyboard followed the step";
  QTest::keyClick(window->window(), Qt::Key_Backspace);
  // Slid into place, then a tap on one of its keys.
  auto* dialog = find(QStringLiteral("pincodeChangeDialog"));
  ASSERT_TRUE(waitUntil([&] {
    return std::abs(step1->mapToScene({0, 0}).x() - dialog->mapToScene({0, 0}).x()) < 0.5;
  }));
  click(within(step1, QStringLiteral("pinKey_5")));
  keys("6");
  QTest::keyClick(window->window(), Qt::Key_Return);
  QTest::keyClick(window->window(), Qt::Key_Enter, Qt::KeypadModifier);
  EXPECT_EQ(step1->property("entry").toString(), "56");
  keys("78");
  ASSERT_TRUE(waitUntil([&] { return step() == 2; }));
  keys("5678");
  ASSERT_TRUE(waitForNoPopup());
  EXPECT_EQ(storedPin(), "5678");
}

// Administrator content is built for administrators only, in the sidebar and in the narrow
// menu and its pages; the narrow form still offers the printer card. A section left selected
// by an administrator shows a cashier an empty area, with no entry marked.
TEST_F(SettingsPage, ACashierSeesNoStaffContentInEitherLayout) {
  for (const PageUser who : {PageUser::admin, PageUser::cashier}) {
    SCOPED_TRACE(who == PageUser::admin ? "admin" : "cashier");
    const bool admin = who == PageUser::admin;
    SettingsSectionIndex::instance().setSelectedSectionIndex(8);
    open(who);
    ASSERT_TRUE(waitUntil([&] { return shown(QStringLiteral("settingsTile_0")); }));
    if (admin) {
      ASSERT_TRUE(waitUntil([&] { return markedTiles() == QList<int>{8}; }));
      EXPECT_TRUE(waitUntil([&] { return shown(QStringLiteral("accountsSettingsWidget")); }));
    } else {
      EXPECT_TRUE(wideSectionEmpty());
      EXPECT_EQ(markedTiles(), QList<int>{});
    }
    EXPECT_FALSE(shown(QStringLiteral("terminalInfoWidget")));
    for (const char* name : {"settingsTile_8", "staffGroupHeader", "logoutOrganizationTile"})
      EXPECT_EQ(shown(QString::fromLatin1(name)), admin) << name;
    EXPECT_FALSE(shown(QStringLiteral("settingsTile_5")));  // collapsed
    if (admin) {
      click(QStringLiteral("staffGroupHeader"));
      ASSERT_TRUE(waitUntil([&] { return shown(QStringLiteral("settingsTile_6")); }));
    }
    click(QStringLiteral("settingsTile_2"));
    ASSERT_TRUE(waitUntil([&] { return shown(QStringLiteral("securitySettings")); }));
    // The wide printer panel is for administrators.
    EXPECT_EQ(shown(QStringLiteral("printerCard")), admin);

    // Narrow: the staff header for everyone, its entries for administrators only.
    window->window()->resize(400, 800);
    ASSERT_TRUE(waitUntil([&] { return shown(QStringLiteral("settingsMobilePage")); }));
    EXPECT_FALSE(shown(QStringLiteral("menuTile_7")));
    EXPECT_FALSE(shown(QStringLiteral("menuTile_8")));
    EXPECT_EQ(shown(QStringLiteral("menuLogoutOrganization")), admin);
    click(QStringLiteral("menuStaffHeader"));
    // The group below the header has faded in: its entries are there for administrators only.
    ASSERT_TRUE(waitUntil([&] {
      auto* header = find(QStringLiteral("menuStaffHeader"));
      const auto around = header->parentItem()->childItems();
      auto* group = around.value(around.indexOf(header) + 1);
      return group && fullyIn(group) && (!admin || shown(QStringLiteral("menuTile_6")));
    }));
    EXPECT_EQ(shown(QStringLiteral("menuTile_5")), admin);
    EXPECT_EQ(shown(QStringLiteral("menuTile_6")), admin);

    // A staff section's page reached anyhow builds nothing for a cashier.
    window->app().router()->push(SettingsSectionRoute(SettingsSection::allStaff, {}, {}, {}));
    ASSERT_TRUE(waitUntil([&] {
      auto* page = find(QStringLiteral("page_SettingsSectionRoute"));
      return page && settled(page);
    }));
    ASSERT_TRUE(waitUntil([&] { return shown(QStringLiteral("staffSectionContent")) == admin; }));
    EXPECT_FALSE(shown(QStringLiteral("sectionPlaceholder")));
    window->app().router()->pop();

    // The narrow Settings page has the printer card for every staff member.
    ASSERT_TRUE(waitUntil([&] { return !find(QStringLiteral("page_SettingsSectionRoute")); }));
    // The menu takes no tap within a second of the last one: that second is moved into the past.
    auto* menu = find(QStringLiteral("settingsMobilePage"));
    ASSERT_NE(menu, nullptr);
    menu->setProperty("lastNavigation", menu->property("lastNavigation").toDouble() - 1001);
    click(QStringLiteral("menuTile_2"));
    ASSERT_TRUE(waitUntil([&] { return shown(QStringLiteral("preferencesContentSection")); }));
    EXPECT_TRUE(shown(QStringLiteral("printerCard")));
    window.reset();
  }
}

TEST_F(SettingsPage, TheNarrowMenuOpensOnePageAndWideningHandsTheSectionToTheSidebar) {
  SettingsSectionIndex::instance().setSelectedSectionIndex(0);
  open(PageUser::admin, {400, 800});
  ASSERT_TRUE(waitUntil([&] { return shown(QStringLiteral("menuTile_2")); }));
  auto* tile = find(QStringLiteral("menuTile_2"));
  const QPoint centre = tile->mapToScene({tile->width() / 2, tile->height() / 2}).toPoint();
  QTest::mouseClick(window->window(), Qt::LeftButton, {}, centre);
  QTest::mouseClick(window->window(), Qt::LeftButton, {}, centre);
  ASSERT_TRUE(waitUntil([&] { return shown(QStringLiteral("preferencesContentSection")); }));
  EXPECT_EQ(test::badlyNamedControlsInEveryLanguage(*window), "");
  ASSERT_TRUE(test::waitIdle());
  EXPECT_EQ(window->app().router()->currentNames().count("SettingsSectionRoute"), 1);
  EXPECT_EQ(SettingsSectionIndex::instance().selectedSectionIndex(), 2);

  // Narrowing further keeps the page; widening past 800 closes it for the sidebar.
  window->window()->resize(380, 800);
  ASSERT_TRUE(waitUntil([&] {
    auto* page = find(QStringLiteral("page_SettingsSectionRoute"));
    return !page || page->width() == 380;
  }));
  ASSERT_TRUE(test::waitIdle());
  EXPECT_TRUE(find(QStringLiteral("page_SettingsSectionRoute")));
  SettingsSectionIndex::instance().setSelectedSectionIndex(0);
  window->window()->resize(1280, 800);
  ASSERT_TRUE(waitUntil([&] { return !find(QStringLiteral("page_SettingsSectionRoute")); }));
  ASSERT_TRUE(waitUntil([&] { return tileSelected(2); }));
  EXPECT_TRUE(shown(QStringLiteral("allSettingsSection")));
  EXPECT_TRUE(shown(QStringLiteral("settingsSidebar")));
}

TEST_F(SettingsPage, AWidthOf800ShowsTheCompactSidebarAnd1200TheRegularOne) {
  open(PageUser::admin, {800, 800});
  ASSERT_TRUE(waitUntil([&] { return shown(QStringLiteral("settingsSidebar")); }));
  EXPECT_EQ(prop(QStringLiteral("settingsSidebar"), "width").toDouble(), 200);
  window->window()->resize(1199, 800);
  ASSERT_TRUE(waitUntil(
      [&] { return prop(QStringLiteral("settingsSidebar"), "width").toDouble() == 200; }));
  window->window()->resize(1200, 800);
  ASSERT_TRUE(waitUntil(
      [&] { return prop(QStringLiteral("settingsSidebar"), "width").toDouble() == 250; }));
  window->window()->resize(799, 800);
  ASSERT_TRUE(waitUntil([&] { return shown(QStringLiteral("settingsMobilePage")); }));
  EXPECT_FALSE(shown(QStringLiteral("settingsSidebar")));
}

TEST_F(SettingsPage, AFailedSettingsWriteShowsANoticeAndKeepsTheChoice) {
  open(PageUser::admin);
  click(QStringLiteral("settingsTile_2"));
  ASSERT_TRUE(waitUntil([&] { return shown(QStringLiteral("productLayout_modern")); }));
  fakes.secureStore->failWrites = true;
  click(QStringLiteral("productLayout_modern"));
  ASSERT_TRUE(waitUntil([&] { return !notices().isEmpty(); }));
  EXPECT_EQ(layouts().productLayout(), 1);
  EXPECT_TRUE(prop(QStringLiteral("productLayout_gridSmall"), "isSelected").toBool());
}

// An index without a section shows nothing and marks no entry, until one is picked.
TEST_F(SettingsPage, AnIndexWithoutASectionShowsAnEmptyArea) {
  SettingsSectionIndex::instance().setSelectedSectionIndex(42);
  open(PageUser::admin);
  ASSERT_TRUE(waitUntil([&] { return shown(QStringLiteral("settingsTile_0")); }));
  EXPECT_TRUE(wideSectionEmpty());
  EXPECT_EQ(markedTiles(), QList<int>{});
  click(QStringLiteral("settingsTile_4"));
  ASSERT_TRUE(waitUntil([&] { return markedTiles() == QList<int>{4}; }));
  EXPECT_FALSE(wideSectionEmpty());
}

// Without customers the Clients entry is not offered, but a held index still shows its section,
// which measures its own width rather than taking the page's compact flag.
TEST_F(SettingsPage, ClientsAreOfferedOnlyWhenTheOrganisationWorksWithCustomers) {
  SettingsSectionIndex::instance().setSelectedSectionIndex(3);
  open(PageUser::admin, {1280, 800}, false);
  QStringList qmlWarnings;
  QObject::connect(qmlEngine(window->window()), &QQmlEngine::warnings, window->window(),
                   [&](const QList<QQmlError>& warnings) {
                     for (const auto& w : warnings) qmlWarnings << w.toString();
                   });
  ASSERT_TRUE(waitUntil([&] { return shown(QStringLiteral("settingsTile_0")); }));
  EXPECT_FALSE(shown(QStringLiteral("settingsTile_3")));
  // The held index still opens the customers page; only the tile is hidden.
  EXPECT_TRUE(waitUntil([&] { return shown(QStringLiteral("clientsSettingsWidget")); }));
  SettingsSectionIndex::instance().setSelectedSectionIndex(0);
  ASSERT_TRUE(waitUntil([&] { return shown(QStringLiteral("terminalInfoWidget")); }));
  SettingsSectionIndex::instance().setSelectedSectionIndex(3);
  EXPECT_TRUE(waitUntil([&] { return shown(QStringLiteral("clientsSettingsWidget")); }));
  EXPECT_EQ(qmlWarnings, QStringList{});
  window->window()->resize(400, 800);
  ASSERT_TRUE(waitUntil([&] { return shown(QStringLiteral("menuTile_0")); }));
  EXPECT_FALSE(shown(QStringLiteral("menuTile_3")));
  EXPECT_TRUE(shown(QStringLiteral("menuTile_4")));
}

// Choosing a layout marks its card without changing any card's size: the cards below stay put,
// in the longest languages and at a narrower width too.
TEST_F(SettingsPage, ChoosingALayoutMovesNoCard) {
  SettingsSectionIndex::instance().setSelectedSectionIndex(2);
  open(PageUser::admin);
  // Where each card stands from the first, whichever way the list is scrolled.
  const auto places = [&] {
    QList<QRectF> out;
    QQuickItem* first = find(QStringLiteral("categoryLayout_gridLarge"));
    for (const char* kind : {"categoryLayout_", "productLayout_"})
      for (const char* name : {"gridLarge", "gridSmall", "listHorizontal", "compact", "modern"})
        if (QQuickItem* card = find(QString::fromLatin1(kind) + QString::fromLatin1(name)))
          out << card->mapRectToItem(first, QRectF(0, 0, card->width(), card->height()));
    return out;
  };
  for (const QSize size : {QSize(1280, 800), QSize(900, 800)}) {
    window->window()->resize(size);
    for (const char* language : {"ru", "uz"}) {
      window->app().theme()->changeLanguage(QString::fromLatin1(language));
      ASSERT_TRUE(waitUntil([&] { return window->app().theme()->locale() == language; }));
      QList<QRectF> before;
      for (const char* name : {"gridLarge", "listHorizontal", "modern", "gridSmall"}) {
        click(QStringLiteral("productLayout_") + QString::fromLatin1(name));
        ASSERT_TRUE(waitUntil([&] {
          return prop(QStringLiteral("productLayout_") + QString::fromLatin1(name), "isSelected")
                     .toBool() &&
                 !layouts().isLoading();
        }));
        test::waitStill(window->window());
        const QList<QRectF> now = places();
        ASSERT_EQ(now.size(), 10);
        if (!before.isEmpty()) EXPECT_EQ(now, before) << size.width() << " " << language << " " << name;
        before = now;
      }
    }
  }
}

// The keyboard walks the whole settings section with Tab and back with Shift+Tab, in an
// 800-pixel window whose section is taller: every control it reaches is scrolled into view whole,
// with the area around it, the layout cards at the bottom included; a control in view is not
// moved.
TEST_F(SettingsPage, TheControlWithTheKeyboardIsScrolledIntoView) {
  SettingsSectionIndex::instance().setSelectedSectionIndex(2);
  open(PageUser::admin);
  ASSERT_TRUE(waitUntil([&] { return shown(QStringLiteral("allSettingsSection")); }));
  QQuickItem* section = shownItem(QStringLiteral("allSettingsSection"));
  ASSERT_GT(section->property("contentHeight").toReal(), section->height() + 300);
  QQuickWindow* w = window->window();
  // Whole inside every scrolling area around it, and so inside the window.
  const auto inView = [](QQuickItem* item) {
    for (QQuickItem* up = item->parentItem(); up; up = up->parentItem()) {
      if (!up->inherits("QQuickFlickable") && up->parentItem()) continue;
      const QRectF rect = item->mapRectToItem(up, item->boundingRect());
      if (rect.top() < -0.5 || rect.bottom() > up->height() + 0.5) return false;
    }
    return true;
  };
  QQuickItem* first = shownItem(QStringLiteral("languageSegment_en"));
  ASSERT_TRUE(first);
  first->forceActiveFocus(Qt::TabFocusReason);
  auto* content = section->property("contentItem").value<QQuickItem*>();
  qreal shownFrom = section->property("contentY").toReal();
  QList<QQuickItem*> reached;
  for (const Qt::Key key : {Qt::Key_Tab, Qt::Key_Backtab}) {
    for (int step = 0; step < 80; ++step) {
      test::keyAt(w, key, QString(), 150,
                  key == Qt::Key_Backtab ? Qt::ShiftModifier : Qt::NoModifier);
      ASSERT_TRUE(test::keysHandedOn());
      QQuickItem* focused = w->activeFocusItem();
      ASSERT_TRUE(focused);
      if (!section->isAncestorOf(focused)) break;
      ASSERT_TRUE(waitUntil([&] { return w->activeFocusItem() == focused && inView(focused); }))
          << focused->objectName().toStdString() << " at "
          << focused->mapToItem(section, {0, 0}).y();
      // Where it lies in the section, however it is scrolled.
      const QRectF at = focused->mapRectToItem(content, focused->boundingRect());
      const qreal now = section->property("contentY").toReal();
      if (at.top() >= shownFrom && at.bottom() <= shownFrom + section->height())
        EXPECT_EQ(now, shownFrom) << focused->objectName().toStdString() << " was in view";
      shownFrom = now;
      reached << focused;
    }
  }
  EXPECT_TRUE(reached.contains(shownItem(QStringLiteral("productLayout_modern"))))
      << "the keyboard reached the last layouts";

  // The layout card with the keyboard, chosen or not, and it alone, shows a ring.
  const auto ringed = [&] {
    QStringList cards;
    for (QQuickItem* ring : test::allItems(w))
      if (ring->objectName() == QLatin1String("focusRing") && ring->isVisible())
        cards << ring->parentItem()->parentItem()->objectName();
    return cards;
  };
  EXPECT_EQ(ringed(), QStringList()) << "Shift+Tab left the cards";
  for (const char* name : {"productLayout_modern", "productLayout_gridSmall"}) {
    shownItem(QString::fromLatin1(name))->forceActiveFocus(Qt::TabFocusReason);
    EXPECT_EQ(ringed(), QStringList{QString::fromLatin1(name)});
  }
  shownItem(QStringLiteral("productLayout_modern"))->forceActiveFocus(Qt::MouseFocusReason);
  EXPECT_EQ(ringed(), QStringList()) << "a tap shows no ring";
}

// Every section a staff member may open stands clear of the sidebar and of the window's edges:
// no title against the sidebar, no button in the window's corner.
TEST_F(SettingsPage, EverySectionStandsClearOfTheSidebarAndTheEdges) {
  for (const PageUser who : {PageUser::admin, PageUser::cashier}) {
    SCOPED_TRACE(who == PageUser::admin ? "admin" : "cashier");
    SettingsSectionIndex::instance().setSelectedSectionIndex(0);
    window.reset();
    open(who);
    ASSERT_TRUE(waitUntil([&] { return shown(QStringLiteral("settingsTile_0")); }));
    QQuickItem* bar = shownItem(QStringLiteral("settingsSidebar"));
    ASSERT_TRUE(bar);
    const qreal sidebarRight = bar->mapToScene(QPointF(bar->width(), 0)).x();
    const QRectF room = QRectF(sidebarRight, 0, window->window()->width() - sidebarRight,
                               window->window()->height())
                            .adjusted(12, 12, -12, 0);
    // The staff, shift and account sections are an admin's only.
    for (int section = 0; section <= 8; ++section) {
      if (who == PageUser::admin || (section != 5 && section != 6 && section != 8)) {
        SettingsSectionIndex::instance().setSelectedSectionIndex(section);
        ASSERT_TRUE(waitUntil([&] {
          auto* loader = find(QStringLiteral("sectionLoader"));
          return loader && loader->property("item").value<QObject*>();
        })) << section;
        test::waitStill(window->window());
        QStringList outside;
        QList<QQuickItem*> items{find(QStringLiteral("wideSection"))};
        while (!items.isEmpty()) {
          QQuickItem* item = items.takeLast();
          if (!item->isVisible() || item->opacity() == 0) continue;
          items << item->childItems();
          const bool drawn = (item->inherits("QQuickText") &&
                              !item->property("text").toString().isEmpty()) ||
                             item->inherits("QQuickAbstractButton");
          const QRectF at = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
          // Lists run on below the window's bottom; the other three sides hold.
          if (drawn && at.width() > 0 && at.top() < room.bottom() &&
              (at.left() < room.left() || at.right() > room.right() || at.top() < room.top()))
            outside << item->property("text").toString() + " " + item->objectName();
        }
        EXPECT_EQ(outside, QStringList{}) << "section " << section;
      }
    }
  }
}

TEST_F(SettingsPage, TerminalInformationShowsTheOrganisationAndTerminal) {
  SettingsSectionIndex::instance().setSelectedSectionIndex(0);
  open(PageUser::cashier);
  ASSERT_TRUE(waitUntil([&] {
    auto* value = find(QStringLiteral("terminalRowValue"));
    return value && value->property("text").toString() == "Till 5";
  }));
  EXPECT_EQ(prop(QStringLiteral("organizationRowValue"), "text").toString(), "Shop");
  // Never synchronised yet: the row says so rather than ending in nothing.
  EXPECT_TRUE(window->showsText(QStringLiteral("Last updated: ")));
  EXPECT_EQ(prop(QStringLiteral("lastUpdatedRowValue"), "text").toString(), QStringLiteral("\u2014"));

  // On a phone the page's bar names the section; the card below does not repeat it.
  window.reset();
  open(PageUser::cashier, {400, 800});
  window->app().router()->push(SettingsSectionRoute(SettingsSection::terminal, {}, {}, {}));
  ASSERT_TRUE(waitUntil([&] {
    auto* value = find(QStringLiteral("terminalRowValue"));
    return value && shown(QStringLiteral("terminalInfoWidget")) &&
           value->property("text").toString() == "Till 5";
  }));
  const QStringList texts = test::shownTexts(find(QStringLiteral("page_SettingsSectionRoute")));
  EXPECT_EQ(texts.count(QStringLiteral("Selected Terminal")), 1) << texts.join(" | ").toStdString();
  EXPECT_TRUE(texts.contains(QStringLiteral("Terminal:"))) << "the terminal row's label";
  // Nothing on the page is cut short, in the longest of the languages either.
  const auto cutTexts = [&] {
    QStringList cut;
    QList<QQuickItem*> items{find(QStringLiteral("page_SettingsSectionRoute"))};
    while (!items.isEmpty()) {
      auto* item = items.takeLast();
      items << item->childItems();
      if (item->isVisible() && item->property("truncated").toBool())
        cut << item->property("text").toString();
    }
    return cut;
  };
  for (const auto& [language, title] : {std::pair{"ru", "Настройки и информация о терминале"},
                                        std::pair{"uz", "Terminal sozlamalari va ma'lumotlari"},
                                        std::pair{"en", "Terminal configuration and information"}}) {
    window->app().theme()->changeLanguage(language);
    const QString heading = QString::fromUtf8(title);
    ASSERT_TRUE(waitUntil([&] { return window->showsText(heading); }));
    QStringList cut;
    EXPECT_TRUE(waitUntil([&] { return (cut = cutTexts()).isEmpty(); }))
        << language << ": " << cut.join(" | ").toStdString();
  }
}

// Every section, the narrow menu and the dialogs, for a person to look at: three window sizes,
// both themes, English and Russian.
// The passcode lock over each dialog of the settings and of a customer's page, put on by the
// button, the hotkey and the auto-lock timer: clicks at the dialog's controls, keys, a scan and
// the hotkeys reach nothing, nothing is stored, and after the PIN the dialog is there as it was.
TEST_F(SettingsPage, TheLockLetsNothingThroughToAnOpenDialog) {
  // An upload leaves no row behind that the lock's probe would see changed: it is counted.
  int uploads = 0;
  fakes.sync = [&uploads](qint64) -> QCoro::Task<std::optional<NetworkFailure>> {
    ++uploads;
    co_return std::nullopt;
  };
  startTerminal();
  test::await(appInjector().get<AppDatabase>()->run([](db::Connection& c) {
    c.execute(QStringLiteral("UPDATE staff_members SET password = '1234', is_admin = 1"));
    c.execute(QStringLiteral("UPDATE organizations SET has_clients = 1"));
  }));
  ASSERT_NO_FATAL_FAILURE(loadUnlocked({1280, 800}));
  // Over the sales screen with its lock button and hotkey, as a cashier reaches the settings.
  window->app().router()->navigateNamed("/local-auth");
  QMetaObject::invokeMethod(window->app().localAuthBloc(), "appUnlocked");
  window->app().terminalWatcherBloc()->fetchTerminalAndStaffData();
  ASSERT_TRUE(waitUntil([&] {
    return find("lockButton") && find("page_TerminalRoute") &&
           settled(find("page_TerminalRoute"));
  }));
  ASSERT_NO_FATAL_FAILURE(pushSettings());
  const QString clientId = test::await(appInjector().get<AppDatabase>()->run([](db::Connection& c) {
    ClientsCompanion client;
    client.firstName = QStringLiteral("Bob");
    client.lastName = QStringLiteral("Stone");
    client.barcodeId = QStringLiteral("77001");
    const qint64 rowid = db::insert(c, client);
    return c.selectOne("SELECT id FROM clients WHERE rowid = ?", {rowid})->value("id").toString();
  }));
  const auto gone = [&](const QString& name) {
    ASSERT_TRUE(waitUntil([&] { return !shown(name); })) << name.toStdString();
  };
  // One click, once it lands: the last dialog's modal layer takes clicks while it fades, and a
  // second click at a control that opened a dialog lands beside that dialog and closes it.
  const auto pressItem = [&](const std::function<QQuickItem*()>& item) {
    ASSERT_TRUE(waitUntil([&] {
      QQuickItem* target = item();
      if (target) reveal(target);
      return target && test::reachable(target);
    }));
    click(item());
  };
  const auto press = [&](const QString& name) {
    ASSERT_NO_FATAL_FAILURE(pressItem([&] { return shownItem(name); })) << name.toStdString();
  };
  int uploadsAtOpen = 0;
  struct Dialog {
    const char* what;
    std::function<void()> open;  // opens it with something typed that a press would store
    QStringList controls;
    std::function<void()> close;
  };
  const QList<Dialog> dialogs{
      {"the PIN change",
       [&] {
         press("settingsTile_2");
         press("changePincodeButton");
         waitForDialog("pincodeChangeDialog");
         QTest::keyClick(window->window(), Qt::Key_1);
         test::keysHandedOn();
       },
       {"pinKey_2", "pinKey_3", "pinKey_4", "closePincodeDialog"},
       [&] {
         press("closePincodeDialog");
         gone("pincodeChangeDialog");
       }},
      {"the code table of the receipt printer",
       [&] {
         press("settingsTile_2");
         press("codeTableSelector");
         press("codeTable_Custom");
         ASSERT_TRUE(waitUntil([&] {
           auto* field = find("customCodeTableField");
           return field && field->hasActiveFocus() && fullyIn(field);
         }));
       },
       {"customCodeTableSave", "customCodeTableCancel"},
       [&] {
         press("customCodeTableCancel");
         gone("customCodeTableField");
       }},
      {"a customer's balance adjustment",
       [&] {
         window->app().router()->push(ClientDetailsRoute(clientId));
         ASSERT_TRUE(waitUntil([&] { return settled(find("page_ClientDetailsRoute")); }));
         press("balanceTab");
         press("addFundsButton");
         waitForDialog("amountField");
         find("amountField")->forceActiveFocus();
         for (const char c : {'5', '0', '0'}) QTest::keyClick(window->window(), c);
         test::keysHandedOn();
         ASSERT_TRUE(waitUntil([&] { return find("saveButton")->isEnabled(); }));
       },
       {"saveButton", "cancelButton"},
       [&] {
         press("cancelButton");
         gone("amountField");
       }},
      {"a customer's deletion",
       [&] {
         press("deleteClientButton");
         waitForDialog("deletedName");
       },
       {"confirmDeleteButton", "cancelDeleteButton"},
       [&] {
         press("cancelDeleteButton");
         gone("deletedName");
         window->app().router()->pop();
       }},
      {"a customer's card",
       [&] {
         press("settingsTile_3");
         pressItem([&]() -> QQuickItem* {
           QQuickItem* tile = shownItem("clientTile_" + clientId);
           return tile ? tile->findChild<QQuickItem*>("codeButton") : nullptr;
         });
         waitForDialog("savePngButton");
       },
       {"savePngButton", "closeButton"},
       [&] {
         press("closeButton");
         gone("savePngButton");
       }},
      {"the end of the session",
       [&] {
         press("endSessionTile");
         waitForDialog("endSessionYes");
       },
       {"endSessionYes", "endSessionCancel"},
       [&] {
         press("endSessionCancel");
         gone("endSessionYes");
       }},
      {"the organisation's log-out",
       [&] {
         press("logoutOrganizationTile");
         waitForDialog("syncAllMyDataButton");
         ASSERT_TRUE(test::waitIdle());
         uploadsAtOpen = uploads;
       },
       {"syncAllMyDataButton", "logoutCancelButton"},
       [&] {
         EXPECT_EQ(uploads, uploadsAtOpen) << "a press reached the upload";
         press("logoutCancelButton");
         gone("syncAllMyDataButton");
       }},
  };
  for (const Dialog& dialog : dialogs) {
    SCOPED_TRACE(dialog.what);
    ASSERT_NO_FATAL_FAILURE(dialog.open());
    QList<QQuickItem*> targets;
    for (const QString& name : dialog.controls) {
      QQuickItem* target = shownItem(name);
      ASSERT_TRUE(target) << name.toStdString();
      targets << target;
    }
    for (const auto way : {test::LockWay::button, test::LockWay::hotkey, test::LockWay::timer})
      EXPECT_EQ(test::pokeThroughTheLock(*window, way, targets, "1234").toStdString(), "")
          << "locked by " << test::lockWayName(way);
    ASSERT_NO_FATAL_FAILURE(dialog.close());
  }
}

TEST_F(SettingsPage, Screenshots) {
  SettingsSectionIndex::instance().setSelectedSectionIndex(0);
  open(PageUser::admin);
  AppWidget& app = window->app();
  const QSize sizes[] = {{1280, 800}, {800, 1280}, {400, 800}};
  const auto sectionPageShown = [&] { return find(QStringLiteral("page_SettingsSectionRoute")); };
  // Each picture, and nothing in it cut short.
  const auto shoot = [&](const QString& name, QSize size, bool dark, const QString& language) {
    saveShot(name, size, dark, language);
    EXPECT_EQ(test::cutTexts(window->window()->contentItem()), QStringList{})
        << name.toStdString() << " " << size.width() << " " << language.toStdString();
  };
  QStringList languages{QStringLiteral("en"), QStringLiteral("ru")};
  if (test::shotsPerScreen() > 1) languages << QStringLiteral("uz");
  for (const QString& language : languages) {
    test::await(app.theme()->changeLang(language));
    for (const bool dark : test::shotThemes()) {
      if (dark)
        app.theme()->setDarkTheme();
      else
        app.theme()->setLightTheme();
      for (const QSize size : sizes) {
        window->window()->resize(size);
        const bool narrow = size.width() < 800;
        if (narrow) {
          ASSERT_TRUE(waitUntil([&] { return shown(QStringLiteral("settingsMobilePage")); }));
          shoot(QStringLiteral("menu"), size, dark, language);
        }
        for (const int section : {0, 2, 1, 3}) {
          const QString name = QStringLiteral("section%1").arg(section);
          if (narrow) {
            app.router()->push(
                SettingsSectionRoute(static_cast<SettingsSection>(section), {}, {}, {}));
            ASSERT_TRUE(waitUntil([&] {
              auto* page = sectionPageShown();
              return page && settled(page);
            }));
          } else {
            SettingsSectionIndex::instance().setSelectedSectionIndex(section);
          }
          shoot(name, size, dark, language);
          if (section == 2) {
            // The rest of the long section, scrolled to its end.
            for (const char* list : {"allSettingsSection", "preferencesContentSection"})
              if (auto* flick = shownItem(QString::fromLatin1(list)))
                flick->setProperty(
                    "contentY",
                    std::max(0.0, flick->property("contentHeight").toDouble() - flick->height()));
            shoot(name + QStringLiteral("_end"), size, dark, language);
            for (const char* list : {"allSettingsSection", "preferencesContentSection"})
              if (auto* flick = shownItem(QString::fromLatin1(list)))
                flick->setProperty("contentY", 0);
            if (size.width() != 800) {
              click(QStringLiteral("changePincodeButton"));
              waitForDialog(QStringLiteral("pincodeChangeDialog"));
              shoot(QStringLiteral("pin_dialog"), size, dark, language);
              QTest::keyClick(window->window(), Qt::Key_Escape);
              ASSERT_TRUE(waitForNoPopup());
              if (!narrow) {
                click(QStringLiteral("addPercentage"));
                waitForDialog(QStringLiteral("percentageField"));
                shoot(QStringLiteral("percentage_dialog"), size, dark, language);
                QTest::keyClick(window->window(), Qt::Key_Escape);
                ASSERT_TRUE(waitForNoPopup());
              }
            }
          }
          if (narrow) {
            app.router()->pop();
            ASSERT_TRUE(waitUntil([&] { return !sectionPageShown(); }));
          }
        }
        click(narrow ? QStringLiteral("menuEndSession") : QStringLiteral("endSessionTile"));
        waitForDialog(QStringLiteral("endSessionDialog"));
        shoot(QStringLiteral("end_session_dialog"), size, dark, language);
        QTest::keyClick(window->window(), Qt::Key_Escape);
        ASSERT_TRUE(waitForNoPopup());
      }
    }
  }
}

}  // namespace
