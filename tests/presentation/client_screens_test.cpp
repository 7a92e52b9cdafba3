// The customer screens in the real root view over a test database: the settings list with its
// search, rows and status chips, the details page with both tabs, the balance adjustment, the
// card and the add form.
// ctest-label: ui

#include <gtest/gtest.h>

#include <QAccessible>
#include <QDir>
#include <QImage>
#include <QQuickItem>
#include <QTemporaryDir>
#include <QTest>

#include "application/local_auth/local_auth_bloc.h"
#include "application/terminal_watcher/terminal_watcher_bloc.h"
#include "core/file_saver.h"
#include "core/l10n/message_lookup.h"
#include "core/storage/storage_helper.h"
#include "domain/core/network_exception.h"
#include "generated/messages.h"
#include "infrastructure/datasources/app_database.h"
#include "infrastructure/organizations/organizations_repository.h"
#include "presentation/core/qml_file_saver.h"
#include "presentation/widgets/notification_queue.h"
#include "support/accessibility_audit.h"
#include "support/async.h"
#include "support/cut_texts.h"
#include "support/flaky_clients_repository.h"
#include "support/out_of_reach.h"
#include "support/paths.h"
#include "support/qt_gtest_printers.h"
#include "support/screenshots.h"
#include "support/shared_element_flights.h"
#include "support/shell_window.h"
#include "support/still.h"
#include "support/window_keys.h"
#include "theme.h"

using namespace kelvu;
using namespace std::chrono_literals;
using test::Flights;
using test::near;
using test::rectText;
using test::sceneRect;
using test::waitUntil;

namespace {

// The save-file dialog answered by the test: it records each request, waits at a gate, and
// writes the bytes into a temporary folder unless told to cancel.
class RecordingFileSaver : public FileSaver {
 public:
  QCoro::Task<std::optional<QString>> saveFile(QString, QString suggestedName, QStringList,
                                               QByteArray bytes) override {
    names << suggestedName;
    if (gate && !gate->isOpen()) co_await gate->wait();
    if (cancel) co_return std::nullopt;
    const QString path = dir.filePath(QStringLiteral("saved%1.png").arg(names.size()));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
      throw std::runtime_error("not written");
    co_return path;
  }
  QStringList names;
  // Saves wait while it is set and closed.
  std::unique_ptr<test::Gate> gate;
  bool cancel = false;
  QTemporaryDir dir;
};

// The back office's customer list, held back until the test opens the gate, then refused.
class HeldClientsDownload : public OrganizationsRepository {
 public:
  HeldClientsDownload(std::shared_ptr<OrganizationsApiService> api, test::Gate* gate)
      : OrganizationsRepository(std::move(api)), m_gate(gate) {}
  QCoro::Task<NetworkResult<RemoteClientsEntity>> fetchAllClientsList(
      qint64, Tokens, std::optional<QString>) override {
    ++calls;
    if (!m_gate->isOpen()) co_await m_gate->wait();
    co_return failure(UnknownNetworkException());
  }
  static inline int calls = 0;

 private:
  test::Gate* m_gate;
};

class ClientScreens : public ::testing::Test {
 protected:
  void SetUp() override {
    fakes.secureStore->entries = test::signedInTerminalSettings();
    fakes.secureStore->entries.insert(QStringLiteral("language"), QStringLiteral("en"));
    window = std::make_unique<test::ShellWindow>(fakes);
    test::seedSignedInTerminal();
    repository = std::make_shared<test::FlakyClientsRepository>(appInjector().get<AppDatabase>());
    appInjector().registerSingleton<IClientsLocalRepository>(repository);
    appInjector().registerSingleton<FileSaver>(saver);
  }
  void TearDown() override {
    window.reset();
    NotificationQueue::instance().clear();
  }

  QString addClient(const QString& first, const QString& last, std::optional<QString> phone,
                    int gender = 0, const QString& barcode = {}, int status = 1) {
    const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    ClientsCompanion c;
    c.id = id;
    c.firstName = first;
    c.lastName = last;
    if (phone) c.phoneNumber = std::optional<QString>(*phone);
    c.gender = qint64(gender);
    c.barcodeId = barcode;
    c.status = qint64(status);
    test::await(repository->addClient(c));
    return id;
  }
  Client stored(const QString& id) {
    auto c = test::await(repository->getClientById(id));
    if (!c) throw std::runtime_error("no such customer");
    return *c;
  }

  void load(int width) {
    ASSERT_TRUE(window->load());
    window->window()->resize(width, 800);
    window->app().router()->setPage(
        QStringLiteral("SettingsRoute"),
        QUrl(QStringLiteral("qrc:/tests/support/ClientsSettingsTestPage.qml")));
    window->app().bloc<TerminalWatcherBloc>()->add(
        terminal_watcher_event::FetchedTerminalAndStaffData{});
    // The stored cashier's terminal starts locked; the cashier has typed the PIN.
    window->app().bloc<LocalAuthBloc>()->appUnlocked();
    ASSERT_TRUE(waitUntil([&] {
      auto& lock = *window->app().bloc<LocalAuthBloc>();
      return window->app().bloc<TerminalWatcherBloc>()->hasStaff() && lock.isKnown() &&
             !lock.isLocked();
    }));
  }
  void openSettings(int width = 1280) {
    load(width);
    window->app().router()->push(SettingsRoute());
    ASSERT_TRUE(settled("page_SettingsRoute"));
  }
  void openDetails(const QString& id, int width = 1280) {
    load(width);
    window->app().router()->push(ClientDetailsRoute(id));
    ASSERT_TRUE(settled("page_ClientDetailsRoute"));
    ASSERT_TRUE(item("clientMainDataTab"));
  }
  // The page has slid in: clicks go where it ends up.
  bool settled(const QString& page) {
    return waitUntil([&] {
      auto* p = shown(page);
      return p && p->mapToScene({0, 0}).x() == 0;
    });
  }

  // The first visible item of that name, the overlay's popups included.
  QQuickItem* shown(const QString& name) const {
    QQuickItem* root = window->window()->contentItem();
    while (root->parentItem()) root = root->parentItem();
    QList<QQuickItem*> todo{root};
    while (!todo.isEmpty()) {
      QQuickItem* item = todo.takeFirst();
      if (!item->isVisible() || item->opacity() == 0) continue;
      if (item->objectName() == name) return item;
      todo << item->childItems();
    }
    return nullptr;
  }
  // Open and at the end of its enter transition: a dialog moves the keyboard to its first field
  // when it gets there, so keys sent before would go to whatever took them meanwhile.
  bool opens(const QString& name) const {
    return waitUntil([&] {
      QQuickItem* own = shown(inside(name));
      return own && test::inPlace(own);
    });
  }
  bool closes(const QString& name) const {
    return waitUntil([&] { return shown(inside(name)) == nullptr; });
  }
  // A dialog is open while an item of its own is shown.
  static QString inside(const QString& dialog) {
    static const QHash<QString, QString> items{{"clientDeleteConfirmation", "deletedName"},
                                               {"balanceAdjustmentDialog", "amountField"},
                                               {"clientBarcodeQRDialog", "savePngButton"},
                                               {"clientAddDialog", "firstNameField"}};
    return items.value(dialog);
  }
  QQuickItem* item(const QString& name) const {
    QQuickItem* found = nullptr;
    waitUntil([&] { return (found = shown(name)) != nullptr; });
    if (!found) ADD_FAILURE() << "nothing shown named " << name.toStdString();
    return found;
  }
  void click(const QString& name) {
    if (auto* it = item(name)) window->click(it);
  }
  // The Add Client button the page shows: the header's, or the empty view's while the list is
  // empty.
  QString addButton() const {
    for (const char* name : {"headerAddButton", "emptyAddButton", "mobileAddButton"})
      if (shown(QString::fromLatin1(name))) return QString::fromLatin1(name);
    return QStringLiteral("headerAddButton");
  }
  // How many shown texts read exactly `text`.
  int shownTexts(const QString& text) const {
    QQuickItem* root = window->window()->contentItem();
    QList<QQuickItem*> todo{root};
    int count = 0;
    while (!todo.isEmpty()) {
      QQuickItem* at = todo.takeFirst();
      if (!at->isVisible() || at->opacity() == 0) continue;
      if (at->inherits("QQuickText") && at->property("text").toString() == text) ++count;
      todo << at->childItems();
    }
    return count;
  }
  // Clicks into the field, empties it and types the text as keys.
  void type(const QString& name, const QString& text, bool replace = true) {
    QQuickItem* field = item(name);
    if (!field) return;
    window->click(field);
    if (replace) {
      QTest::keyClick(window->window(), Qt::Key_A, Qt::ControlModifier);
      QTest::keyClick(window->window(), Qt::Key_Backspace);
    }
    test::typeAsAPerson(window->window(), text);
  }
  QString text(const QString& name) const {
    auto* it = shown(name);
    return it ? it->property("text").toString() : QStringLiteral("(not shown)");
  }
  QStringList notices() const {
    QStringList out;
    for (const auto& n : NotificationQueue::instance().notices()) out << n.message;
    return out;
  }

  // Light and dark at 1280x800, 800x1280 and 400x800, in the language shown, into the build's
  // screenshot folder; the window goes back to `width` x 800 light. `reopen` opens the dialog
  // shot again wherever it is not open.
  void shoot(const QString& name, int width = 1280, const std::function<void()>& reopen = {}) {
    const QString language = window->app().theme()->property("locale").toString();
    for (bool dark : {false, true}) {
      dark ? window->app().theme()->setDarkTheme() : window->app().theme()->setLightTheme();
      for (const QSize size : {QSize(1280, 800), QSize(800, 1280), QSize(400, 800)}) {
        window->window()->resize(size);
        test::waitStill(window->window());
        // The narrow list is a widget of its own, which reads the customers when it is made.
        EXPECT_TRUE(waitUntil([&] { return !shown(QStringLiteral("clientsLoading")); }));
        if (reopen) {
          reopen();
          test::waitStill(window->window());
        }
        test::expectInReach(*window->window(), name);
        const QString path = test::screenshotDir() +
                             QStringLiteral("/%1_%2_%3x%4_%5.png")
                                 .arg(name, language.isEmpty() ? "en" : language)
                                 .arg(size.width())
                                 .arg(size.height())
                                 .arg(dark ? "dark" : "light");
        test::savePicture(test::grabReadable(*window->window(), path), path);
      }
    }
    window->app().theme()->setLightTheme();
    window->window()->resize(width, 800);
    test::waitStill(window->window());
    if (reopen) {
      EXPECT_TRUE(waitUntil([&] { return !shown(QStringLiteral("clientsLoading")); }));
      reopen();
      test::waitStill(window->window());
    }
  }
  void inRussianAndUzbekToo(const std::function<void()>& shots) {
    shots();
    for (const QString language : {QStringLiteral("ru"), QStringLiteral("uz")}) {
      window->app().theme()->changeLanguage(language);
      waitUntil([&] { return window->app().theme()->locale() == language; });
      test::waitStill(window->window());
      shots();
    }
    window->app().theme()->changeLanguage(QStringLiteral("en"));
    waitUntil([&] { return window->app().theme()->locale() == "en"; });
    test::waitStill(window->window());
  }

  test::ShellFakes fakes;
  std::unique_ptr<test::ShellWindow> window;
  std::shared_ptr<test::FlakyClientsRepository> repository;
  std::shared_ptr<RecordingFileSaver> saver = std::make_shared<RecordingFileSaver>();
};

TEST_F(ClientScreens, TheListSearchesSwitchesStatusAndOpensACustomer) {
  openSettings();
  ASSERT_TRUE(item("clientsEmpty"));
  // An empty list offers Add Client and Sync Clients once each, in its empty view, where it
  // says what they do; on a phone the one Add Client button above the list, and an empty view
  // that says what a client is for.
  EXPECT_EQ(shownTexts(S::current().addClient()), 1);
  EXPECT_EQ(shownTexts(S::current().syncClients()), 1);
  window->window()->resize(400, 800);
  ASSERT_TRUE(waitUntil([&] { return shown("clientsSettingsMobileWidget") && shown("clientsEmpty"); }));
  EXPECT_EQ(shownTexts(S::current().addClient()), 1);
  EXPECT_EQ(shownTexts(S::current().createFirstClientTitle()), 1);
  window->window()->resize(1280, 800);
  ASSERT_TRUE(waitUntil([&] { return !shown("clientsSettingsMobileWidget") && shown("clientsEmpty"); }));
  inRussianAndUzbekToo([&] { shoot("clients_empty"); });

  // Numbers as the back office sends them and as this till stores them.
  const QString anna = addClient("Anna", "Berg", "+998901234567", 2, "1042");
  const QString boris = addClient("Boris", "Chen", std::nullopt, 1, {}, 0);
  addClient(QString::fromUtf8("Мария"), QString::fromUtf8("Петрова"), "93-555-01-90", 0, "77");
  test::await(repository->updateClientBalance(anna, 1234567, "Top-up", 7, std::nullopt));
  test::await(repository->updateClientBalance(boris, -50000, "", 7, std::nullopt));
  ASSERT_TRUE(waitUntil([&] { return text("clientsCount") == "3 clients"; }))
      << text("clientsCount").toStdString();
  // A reader meets every row as soon as the list shows them, not only once it is opened again.
  EXPECT_EQ(test::unreachableControls(window->window()), QStringList{}) << "the list as it shows";
  inRussianAndUzbekToo([&] { shoot("clients_list"); });
  EXPECT_EQ(test::badlyNamedControlsInEveryLanguage(*window), "") << "the list";
  // On a phone's width too, a number, a balance and a status are read whole.
  window->window()->resize(400, 800);
  ASSERT_TRUE(waitUntil([&] {
    return shown("clientsSettingsMobileWidget") && shown("clientTile_" + anna) &&
           test::still(window->window());
  }));
  EXPECT_EQ(test::cutTexts(shown("clientsList")), QStringList{});
  window->window()->resize(1280, 800);
  ASSERT_TRUE(waitUntil([&] { return !shown("clientsSettingsMobileWidget") && shown("clientTile_" + anna); }));

  const struct {
    const char* query;
    QString count;
  } searches[] = {{"ANNA", "1 client"}, {"90", "2 clients"}, {"anna ", ""}};
  for (const auto& s : searches) {
    type("clientsSearch", s.query);
    if (s.count.isEmpty()) {
      ASSERT_TRUE(waitUntil([&] { return shown("clientsNoResults"); })) << s.query;
      EXPECT_EQ(text("searchedQuery"), "\"anna \"");
    } else {
      ASSERT_TRUE(waitUntil([&] { return text("clientsCount") == s.count; }))
          << s.query << ": " << text("clientsCount").toStdString();
    }
  }
  // The narrow width makes the page anew, with an empty search: each picture asks again.
  const auto searchAgain = [&] {
    if (shown("clientsNoResults")) return;
    type("clientsSearch", "anna ");
    EXPECT_TRUE(waitUntil([&] { return shown("clientsNoResults"); }));
  };
  inRussianAndUzbekToo([&] { shoot("clients_no_results", 1280, searchAgain); });
  type("clientsSearch", "anna ");
  click("clearSearchButton");
  ASSERT_TRUE(waitUntil([&] { return text("clientsCount") == "3 clients"; }));
  EXPECT_EQ(text("clientsSearch"), "");

  // The status chip switches the customer; the row follows the watched list.
  QQuickItem* tile = item("clientTile_" + boris);
  ASSERT_TRUE(tile);
  EXPECT_EQ(tile->property("status").toInt(), 0);
  auto* chip = tile->findChild<QQuickItem*>("statusChip");
  ASSERT_TRUE(chip);
  window->click(chip);
  ASSERT_TRUE(waitUntil([&] { return stored(boris).status == 1; }));
  ASSERT_TRUE(waitUntil([&] { return item("clientTile_" + boris)->property("status") == 1; }));
  EXPECT_FALSE(window->find("page_ClientDetailsRoute")) << "the chip opens nothing";

  // A failed switch says so once and leaves the row as it was.
  repository->failWrites = true;
  window->click(item("clientTile_" + boris)->findChild<QQuickItem*>("statusChip"));
  ASSERT_TRUE(waitUntil([&] { return !notices().isEmpty(); }));
  EXPECT_EQ(notices(), QStringList{"Something went wrong (a disk read or write failed)"});
  EXPECT_EQ(stored(boris).status, 1);
  repository->failWrites = false;
  NotificationQueue::instance().clear();  // out of the way of the header's buttons

  window->click(item("clientTile_" + anna));
  ASSERT_TRUE(settled("page_ClientDetailsRoute"));
  ASSERT_TRUE(waitUntil([&] { return text("headerName") == "Anna Berg"; }));

  // A row is a named control that a screen reader, or Tab and Enter, open as a tap does.
  click("headerBack");
  ASSERT_TRUE(waitUntil([&] { return !window->find("page_ClientDetailsRoute") &&
                                     item("clientTile_" + boris); }));
  QQuickItem* row = item("clientTile_" + boris);
  QAccessibleInterface* named = QAccessible::queryAccessibleInterface(row);
  ASSERT_TRUE(named);
  EXPECT_EQ(named->text(QAccessible::Name), "Boris Chen");
  ASSERT_TRUE(test::pressAccessibly(row));
  ASSERT_TRUE(settled("page_ClientDetailsRoute"));
  ASSERT_TRUE(waitUntil([&] { return text("headerName") == "Boris Chen"; }));
}

TEST_F(ClientScreens, TheAvatarMovesBetweenTheRowAndTheCard) {
  openSettings();
  const QString anna = addClient("Anna", "Berg", "90-123-45-67");
  addClient("Boris", "Chen", std::nullopt);
  const QString tag = "client-avatar-" + anna;
  QPointer<QQuickItem> tile = item("clientTile_" + anna);
  ASSERT_TRUE(tile);
  QPointer<QQuickItem> rowAvatar = tile->findChild<QQuickItem*>("clientAvatar");
  ASSERT_TRUE(rowAvatar);
  ASSERT_TRUE(waitUntil([&] { return test::inPlace(rowAvatar); }));
  const QRectF row = sceneRect(rowAvatar);
  // The disc is tinted, the row's card is not: a hidden avatar shows the card's colour.
  const auto avatarDrawn = [&] {
    const QImage shot = window->window()->grabWindow();
    const QPoint disc = (row.topLeft() + QPointF(4, row.height() / 2)).toPoint();
    const QPoint card = (row.topLeft() + QPointF(-6, row.height() / 2)).toPoint();
    return shot.pixel(disc) != shot.pixel(card);
  };
  ASSERT_TRUE(avatarDrawn());

  Flights flights(window->window());
  ASSERT_TRUE(flights.hasOverlay());

  // Opened: the row's avatar flies into the card's header and lands where that avatar is.
  window->click(tile);
  ASSERT_TRUE(settled("page_ClientDetailsRoute"));
  ASSERT_TRUE(waitUntil([&] { return !flights.shown().empty() && flights.landed(); }));
  ASSERT_EQ(flights.shown().size(), 1u);
  auto flight = flights.shown().front();
  EXPECT_EQ(flight->tag, tag);
  QQuickItem* header = item("clientAvatar");
  ASSERT_TRUE(header);
  ASSERT_TRUE(waitUntil([&] { return test::inPlace(header); }));
  EXPECT_TRUE(near(*flight->first, row)) << rectText(*flight->first) << " from " << rectText(row);
  EXPECT_TRUE(near(*flight->last, sceneRect(header)))
      << rectText(*flight->last) << " at " << rectText(sceneRect(header));
  EXPECT_EQ(header->width(), 56);

  // Back: the header's avatar flies back into its row.
  flights.clear();
  click("headerBack");
  ASSERT_TRUE(waitUntil([&] { return !flights.shown().empty() && flights.landed(); }));
  ASSERT_TRUE(waitUntil([&] { return rowAvatar && test::inPlace(rowAvatar); }));
  flight = flights.shown().front();
  EXPECT_EQ(flight->tag, tag);
  EXPECT_TRUE(near(*flight->last, row)) << rectText(*flight->last) << " at " << rectText(row);
  EXPECT_TRUE(avatarDrawn());

  // Popped while the avatar is in the air: the flight ends, nothing stays over the window and
  // the row's avatar is drawn again.
  flights.clear();
  ASSERT_TRUE(tile);
  bool inTheAir = false, popped = false;
  flights.whenShown = [&] {
    inTheAir = flights.shown().front()->item != nullptr;
    popped = window->app().router()->pop();
  };
  window->click(tile);
  ASSERT_TRUE(waitUntil([&] { return popped; }));
  EXPECT_TRUE(inTheAir);
  ASSERT_TRUE(waitUntil([&] {
    return flights.landed() && !window->find("page_ClientDetailsRoute") && rowAvatar &&
           test::inPlace(rowAvatar);
  }));
  EXPECT_TRUE(avatarDrawn());

  // On a narrow window the card shows no avatar: nothing flies.
  window->window()->resize(400, 800);
  QQuickItem* narrowTile = nullptr;
  ASSERT_TRUE(waitUntil([&] {
    narrowTile = shown("clientTile_" + anna);
    return narrowTile && test::inPlace(narrowTile);
  }));
  flights.clear();
  window->click(narrowTile);
  ASSERT_TRUE(settled("page_ClientDetailsRoute"));
  ASSERT_TRUE(item("clientDetailsMobileLayout"));
  ASSERT_TRUE(waitUntil([&] { return flights.landed(); }));
  EXPECT_TRUE(flights.shown().empty());
}

TEST_F(ClientScreens, MainDataEditsAreSavedAndAnEmptiedPhoneIsCleared) {
  const QString anna = addClient("Anna", "Berg", "90-123-45-67", 2, "1042");
  openDetails(anna);
  EXPECT_EQ(text("headerPhone"), "90-123-45-67");
  EXPECT_EQ(item("infoBarcodeId")->property("value"), "31042");
  // The record's times as digits, in the same form in every language.
  for (const char* row : {"infoCreated", "infoUpdated"})
    EXPECT_TRUE(QRegularExpression(R"(^\d{2}\.\d{2}\.\d{4} \d{2}:\d{2}$)")
                    .match(item(row)->property("value").toString())
                    .hasMatch())
        << row << ": " << item(row)->property("value").toString().toStdString();
  EXPECT_FALSE(shown("mainDataActions"));
  inRussianAndUzbekToo([&] {
    shoot("client_details_main");
    // On a phone's width every label of the information card is read whole, and the values
    // start in one column.
    window->window()->resize(400, 800);
    qreal column = -1;
    for (const char* row : {"infoClientId", "infoBarcodeId", "infoCreated", "infoUpdated"}) {
      QQuickItem* label = nullptr;
      ASSERT_TRUE(waitUntil([&] {
        auto* shownRow = shown(row);
        label = shownRow ? shownRow->findChild<QQuickItem*>("label") : nullptr;
        return label && shownRow->width() < 400;
      })) << row;
      EXPECT_FALSE(label->property("truncated").toBool()) << row;
      EXPECT_LE(label->property("lineCount").toInt(), 2) << row;
      if (column < 0) column = label->width();
      EXPECT_EQ(label->width(), column) << row;
    }
    window->window()->resize(1280, 800);
  });

  // The deletion asks as every question of the application does.
  const auto askToDelete = [&] {
    if (!shown(inside("clientDeleteConfirmation"))) click("deleteClientButton");
    ASSERT_TRUE(opens("clientDeleteConfirmation"));
  };
  askToDelete();
  if (test::shotsPerScreen() > 1)
    inRussianAndUzbekToo([&] { shoot("client_delete_question", 1280, askToDelete); });
  else
    shoot("client_delete_question", 1280, askToDelete);
  click("cancelDeleteButton");
  ASSERT_TRUE(closes("clientDeleteConfirmation"));
  test::waitStill(window->window());
  EXPECT_EQ(stored(anna).firstName, "Anna") << "the safe answer deletes nothing";

  // A failed save keeps Reset and Save and says so once.
  type("firstNameField", "Anne ");
  ASSERT_TRUE(item("mainDataActions"));
  type("phoneField", "");
  repository->failWrites = true;
  click("saveChangesButton");
  ASSERT_TRUE(waitUntil([&] { return !notices().isEmpty(); }));
  ASSERT_TRUE(test::waitIdle());
  EXPECT_EQ(notices(), QStringList{"Something went wrong (a disk read or write failed)"}) << "the tab and the page: one notice";
  EXPECT_TRUE(shown("mainDataActions"));
  EXPECT_EQ(stored(anna).firstName, "Anna");

  repository->failWrites = false;
  click("saveChangesButton");
  ASSERT_TRUE(waitUntil([&] { return stored(anna).firstName == "Anne"; }));
  EXPECT_EQ(stored(anna).phoneNumber, std::nullopt) << "an emptied field clears the number";
  EXPECT_FALSE(stored(anna).synced);
  ASSERT_TRUE(waitUntil([&] { return !shown("mainDataActions"); }));
  EXPECT_EQ(text("headerPhone"), "Not specified");

  // Reset brings back what was saved.
  type("lastNameField", "Smith");
  type("phoneField", "93555");
  // A number cut short is refused in the language shown, also after a change of language.
  const auto phoneError = [&] { return item("phoneField")->property("errorText").toString(); };
  click("saveChangesButton");
  ASSERT_TRUE(waitUntil([&] { return phoneError() == S::current().phoneNumberMustBe9DigitsAfter998(); }))
      << phoneError().toStdString();
  window->app().theme()->changeLanguage(QStringLiteral("ru"));
  ASSERT_TRUE(waitUntil([&] { return window->app().theme()->locale() == "ru"; }));
  EXPECT_TRUE(waitUntil([&] { return phoneError() == S::current().phoneNumberMustBe9DigitsAfter998(); }))
      << phoneError().toStdString();
  window->app().theme()->changeLanguage(QStringLiteral("en"));
  ASSERT_TRUE(waitUntil([&] { return window->app().theme()->locale() == "en"; }));
  test::waitStill(window->window());
  click("resetButton");
  ASSERT_TRUE(waitUntil([&] { return !shown("mainDataActions"); }));
  EXPECT_EQ(item("lastNameField")->property("text"), "Berg");
  EXPECT_EQ(item("phoneField")->property("text"), "");
}

TEST_F(ClientScreens, TheBalanceTabReadsTheLedgerOnceAndOpensTheAdjustment) {
  const QString anna = addClient("Anna", "Berg", "90-123-45-67", 2, "1042");
  // Without a comment: the ledger names each entry in the screen's language.
  test::await(repository->updateClientBalance(anna, 120000, "", 7, std::nullopt));
  test::await(repository->updateClientBalance(anna, -2500, "", 7, std::nullopt));
  // A payment of a sale: its entry opens the sale's receipt.
  const QString sale = QStringLiteral("3f2a9b10-77aa-4c1e-9d2b-9c1e0a77d4b2");
  test::await(appInjector().get<AppDatabase>()->run([&](db::Connection& c) {
    c.execute(QStringLiteral("INSERT INTO orders (id, cart_id, staff_id, total_price, "
                             "total_price_without_discount, date) VALUES (?, 1, 7, 1000, 1000, ?)"),
              {sale, QDateTime::currentSecsSinceEpoch()});
  }));
  test::await(repository->updateClientBalanceWithOrder(anna, -1000, "", sale, 7));
  openDetails(anna);
  click("balanceTab");
  ASSERT_TRUE(waitUntil([&] { return text("currentBalanceText") == "116,500 sum"; }))
      << text("currentBalanceText").toStdString();
  ASSERT_TRUE(waitUntil([&] { return item("ledgerList")->property("count") == 3; }));
  // A reader hears the entry's way to the receipt as the order it opens.
  EXPECT_EQ(QAccessible::queryAccessibleInterface(item("orderChip"))->text(QAccessible::Name),
            "Order #9c1e0a77d4b2");
  // On a wide window the card opens at a third of the tab, beside the ledger, not under it.
  EXPECT_GT(item("balanceCard")->width(), 300);
  EXPECT_GE(item("ledgerPanel")->x(), item("balanceCard")->width());
  // The ledger writes its amounts as the balance above and the sales screen do.
  EXPECT_TRUE(window->showsText("+120,000 sum"));
  EXPECT_TRUE(window->showsText("-2,500 sum"));
  // Its times are digits on the 24-hour clock, as the information card writes them.
  EXPECT_TRUE(QRegularExpression(R"(^\d{2}\.\d{2}\.\d{4} \d{2}:\d{2}$)")
                  .match(text("entryTime"))
                  .hasMatch())
      << text("entryTime").toStdString();
  // Shown once, read once: the tab does not ask again for a ledger that did not change.
  const int reads = repository->historyReads;
  ASSERT_TRUE(test::waitIdle());
  EXPECT_EQ(repository->historyReads, reads);
  inRussianAndUzbekToo([&] { shoot("client_details_balance"); });
  // Narrow and wide layouts came and went: the tab chosen is still the one shown.
  ASSERT_TRUE(waitUntil([&] { return item("balanceTab")->property("checked") == true; }));
  EXPECT_EQ(test::badlyNamedControlsInEveryLanguage(*window), "") << "the balance";

  click("addFundsButton");
  ASSERT_TRUE(opens("balanceAdjustmentDialog"));
  inRussianAndUzbekToo([&] { shoot("balance_dialog"); });
  type("amountField", "5x0-0.");
  EXPECT_EQ(text("amountField"), "500") << "only digits are taken";

  // The window narrows to a phone's layout, which makes the tab again: the dialog stays open
  // with what was typed, and every text of it follows a change of language.
  window->window()->resize(400, 800);
  ASSERT_TRUE(item("clientDetailsMobileLayout"));
  EXPECT_EQ(text("amountField"), "500");
  // The window's own content item, which holds the overlay with the popups too.
  QQuickItem* everything = window->window()->contentItem();
  EXPECT_EQ(test::badlyNamedControlsInEveryLanguage(
                everything, [&](const QString& language) {
                  window->app().theme()->changeLanguage(language);
                  waitUntil([&] { return window->app().theme()->locale() == language; });
                })
                .join(u'\n'),
            "")
      << "the open dialog";
  window->app().theme()->changeLanguage(QStringLiteral("ru"));
  ASSERT_TRUE(waitUntil([&] { return text("dialogTitle") == QString::fromUtf8("Пополнить баланс"); }))
      << text("dialogTitle").toStdString();
  EXPECT_TRUE(window->showsText(QString::fromUtf8("Отмена")));
  EXPECT_TRUE(window->showsText(QString::fromUtf8("Сохранить")));
  EXPECT_EQ(text("amountField"), "500");
  window->app().theme()->changeLanguage(QStringLiteral("en"));
  ASSERT_TRUE(waitUntil([&] { return text("dialogTitle") == "Add Funds"; }));

  QTest::keyClick(window->window(), Qt::Key_Escape);
  ASSERT_TRUE(closes("balanceAdjustmentDialog"));
  EXPECT_EQ(repository->balanceWrites, 2) << "closing writes nothing";
}

// While a pull runs, the sync button shows a spinner where its icon was, beside "Syncing...".
TEST_F(ClientScreens, TheSyncButtonSpinsInPlaceOfItsIcon) {
  test::Gate gate;
  appInjector().registerFactory<IOrganizationsRemoteRepository>([&gate] {
    return std::make_shared<HeldClientsDownload>(appInjector().get<OrganizationsApiService>(),
                                                 &gate);
  });
  HeldClientsDownload::calls = 0;
  openSettings();
  test::await(appInjector().get<StorageHelper>()->setSecureString(QStringLiteral("accessToken"),
                                                                  QStringLiteral("token")));
  ASSERT_TRUE(item("clientsEmpty"));
  const auto part = [&](const char* button, const char* name) -> QQuickItem* {
    auto* b = shown(QString::fromLatin1(button));
    auto* found = b ? b->findChild<QQuickItem*>(QString::fromLatin1(name)) : nullptr;
    return found && found->isVisible() ? found : nullptr;
  };
  ASSERT_TRUE(part("emptySyncButton", "buttonIcon"));
  EXPECT_FALSE(part("emptySyncButton", "iconSpinner"));
  click("emptySyncButton");
  ASSERT_TRUE(waitUntil([&] { return HeldClientsDownload::calls == 1; }));
  ASSERT_TRUE(waitUntil([&] { return part("emptySyncButton", "iconSpinner") != nullptr; }));
  EXPECT_FALSE(part("emptySyncButton", "buttonIcon"));
  EXPECT_TRUE(window->showsText("Syncing..."));
  gate.open();
  ASSERT_TRUE(waitUntil([&] { return part("emptySyncButton", "buttonIcon") != nullptr; }));
  EXPECT_FALSE(part("emptySyncButton", "iconSpinner"));
  EXPECT_TRUE(waitUntil([&] { return notices().size() == 1; })) << "the refusal is told";
}

// With accounts and none chosen, the drop-down asks for one, as Save does; the one chosen is
// the one written.
TEST_F(ClientScreens, TheAdjustmentAsksForAnAccountUntilOneIsChosen) {
  const QString anna = addClient("Anna", "Berg", "90-123-45-67", 2, "1042");
  test::await(appInjector().get<AppDatabase>()->run([](db::Connection& c) {
    c.execute(
        QStringLiteral("INSERT INTO accounts (id, name, type) VALUES (31, 'Cash desk', 1), "
                       "(32, 'Bank', 2)"));
  }));
  openDetails(anna);
  click("balanceTab");
  click("addFundsButton");
  ASSERT_TRUE(opens("balanceAdjustmentDialog"));
  QQuickItem* combo = nullptr;
  ASSERT_TRUE(waitUntil([&] {
    combo = shown("accountCombo");
    return combo && combo->property("count").toInt() == 2;
  }));
  EXPECT_EQ(combo->property("displayText").toString(), "Select Account");
  type("amountField", "500");
  click("saveButton");
  ASSERT_TRUE(waitUntil([&] { return text("accountError") == "Please select an account"; }));
  EXPECT_EQ(combo->property("displayText").toString(), "Select Account");
  EXPECT_EQ(repository->balanceWrites, 0);

  // The keyboard picks the first account; that one is written.
  combo->forceActiveFocus();
  QTest::keyClick(window->window(), Qt::Key_Down);
  ASSERT_TRUE(waitUntil([&] { return combo->property("displayText") == "Cash desk"; }));
  click("saveButton");
  ASSERT_TRUE(closes("balanceAdjustmentDialog"));
  const auto account = test::await(appInjector().get<AppDatabase>()->run([](db::Connection& c) {
    return c.selectOne(QStringLiteral("SELECT account_id FROM client_transactions"))->first();
  }));
  EXPECT_EQ(account.toLongLong(), 31);
}

// A choice left in the gender drop-down before the dialog closed is gone when it opens again
// (also after several openings):
// it shows what the new form holds, and what it shows is what is stored.
TEST_F(ClientScreens, TheAddFormShowsTheGenderItStores) {
  openSettings();
  // The dialog gone with its modal cover, so the next click reaches the page.
  const auto coverGone = [&] {
    QQuickItem* root = window->window()->contentItem();
    while (root->parentItem()) root = root->parentItem();
    for (auto* child : root->childItems())
      if (child->inherits("QQuickOverlay")) return !child->isVisible();
    return true;
  };
  const auto pick = [&](int presses) {
    auto* combo = item("genderCombo");
    ASSERT_TRUE(combo);
    combo->forceActiveFocus();
    for (int i = 0; i < presses; ++i) QTest::keyClick(window->window(), Qt::Key_Down);
  };
  // Two openings, each closed with a choice left in the drop-down.
  for (const int presses : {2, 1}) {
    click(addButton());
    ASSERT_TRUE(opens("clientAddDialog"));
    pick(presses);
    ASSERT_TRUE(
        waitUntil([&] { return item("genderCombo")->property("currentIndex") == presses; }));
    QTest::keyClick(window->window(), Qt::Key_Escape);
    ASSERT_TRUE(closes("clientAddDialog"));
    ASSERT_TRUE(waitUntil(coverGone));
  }

  click(addButton());
  ASSERT_TRUE(opens("clientAddDialog"));
  ASSERT_TRUE(test::waitIdle());
  EXPECT_EQ(item("genderCombo")->property("displayText").toString(), "Not specified");
  type("firstNameField", "Vera");
  click("saveButton");
  ASSERT_TRUE(closes("clientAddDialog"));
  // The notice says what was done, not the form's title.
  EXPECT_TRUE(waitUntil([&] { return notices().contains(S::current().clientAdded()); }))
      << notices().join(" | ").toStdString();
  const auto genders = [] {
    return test::await(appInjector().get<AppDatabase>()->run([](db::Connection& c) {
      QMap<QString, qint64> out;
      for (const auto& row : c.select(QStringLiteral("SELECT first_name, gender FROM clients")))
        out.insert(row.value("first_name").toString(), row.value("gender").toLongLong());
      return out;
    }));
  };
  ASSERT_TRUE(waitUntil([&] { return genders().contains("Vera"); }));
  EXPECT_EQ(genders().value("Vera"), 0);
  ASSERT_TRUE(waitUntil(coverGone));

  // A choice made now is the one stored, and is shown through a change of language.
  click(addButton());
  ASSERT_TRUE(opens("clientAddDialog"));
  pick(1);
  ASSERT_TRUE(waitUntil([&] { return item("genderCombo")->property("displayText") == "Male"; }));
  for (const char* language : {"ru", "en"}) {
    window->app().theme()->changeLanguage(QString::fromLatin1(language));
    ASSERT_TRUE(waitUntil([&] { return window->app().theme()->locale() == language; }));
    EXPECT_EQ(item("genderCombo")->property("displayText").toString(), S::current().male())
        << language;
  }
  type("firstNameField", "Oleg");
  click("saveButton");
  ASSERT_TRUE(closes("clientAddDialog"));
  ASSERT_TRUE(waitUntil([&] { return genders().contains("Oleg"); }));
  EXPECT_EQ(genders().value("Oleg"), 1);
}

// A customer's card goes where the application's own save dialog shows, driven by keys as at a
// till's keyboard: a folder typed into the path without Enter is where Save puts it, a path with
// no folder behind it keeps Save from saving until it is changed, and the notice names the
// folder the picture went to.
TEST_F(ClientScreens, TheCardGoesToTheFolderTypedIntoTheSaver) {
  appInjector().registerSingleton<FileSaver>(std::make_shared<QmlFileSaver>());
  const QString anna = addClient("Anna", "Berg", "90-123-45-67", 2, "1042");
  openSettings();
  window->app().theme()->changeLanguage(QStringLiteral("ru"));
  ASSERT_TRUE(waitUntil([&] { return window->app().theme()->locale() == "ru"; }));
  QTemporaryDir root;
  const QDir dir(root.path());
  ASSERT_TRUE(dir.mkpath(QStringLiteral("cards")));
  const QString cards = QDir::toNativeSeparators(dir.filePath(QStringLiteral("cards")));
  const QString missing = QDir::toNativeSeparators(dir.filePath(QStringLiteral("gone")));
  QWindow* keys = window->window();
  const auto key = [&](int k, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    test::keyAt(keys, k, QString(), 150, modifiers);
  };
  const auto has = [&](const QString& name) {
    QQuickItem* it = shown(name);
    return it && it->hasActiveFocus();
  };
  // Tab from the path goes by Cancel to Save; Space presses it.
  const auto save = [&] {
    key(Qt::Key_Tab);
    key(Qt::Key_Tab);
    ASSERT_TRUE(waitUntil([&] { return has(QStringLiteral("fileSaverSave")); }));
    key(Qt::Key_Space);
    test::keysHandedOn();
  };
  const auto typeOver = [&](const QString& path) {
    key(Qt::Key_A, Qt::ControlModifier);
    test::typeAsAPerson(keys, path);
  };
  const auto shot = [&](const QString& name) {
    test::waitStill(window->window());
    const QString path =
        test::screenshotDir() + QStringLiteral("/%1_ru_1280x800_light.png").arg(name);
    test::savePicture(test::grabReadable(*window->window(), path), path);
  };

  window->click(item("clientTile_" + anna)->findChild<QQuickItem*>("codeButton"));
  ASSERT_TRUE(opens("clientBarcodeQRDialog"));
  click("savePngButton");
  // It opens with the keyboard in the file's name; Tab goes on to the path.
  ASSERT_TRUE(waitUntil([&] { return has(QStringLiteral("fileSaverName")); }));
  const QString opened = text("fileSaverPath");
  key(Qt::Key_Tab);
  ASSERT_TRUE(waitUntil([&] { return has(QStringLiteral("fileSaverPath")); }));

  SCOPED_TRACE("a path with no folder behind it");
  typeOver(missing);
  ASSERT_NO_FATAL_FAILURE(save());
  ASSERT_TRUE(waitUntil([&] {
    return shown("fileSaverPath") && shown("fileSaverPath")->property("errorText").toString() ==
                                         S::current().noFolderAtPath(missing);
  }));
  EXPECT_FALSE(shown("fileSaverSave")->isEnabled()) << "Save waits for another path";
  EXPECT_TRUE(has(QStringLiteral("fileSaverPath"))) << "the keyboard is back in the path";
  EXPECT_EQ(notices(), QStringList{}) << "nothing is said to be saved";
  shot(QStringLiteral("walk_card_saver_missing_path"));

  SCOPED_TRACE("a path typed without Enter");
  typeOver(cards);
  ASSERT_TRUE(waitUntil([&] { return shown("fileSaverSave")->isEnabled(); }));
  shot(QStringLiteral("walk_card_saver_typed_path"));
  ASSERT_NO_FATAL_FAILURE(save());
  QStringList saved;
  ASSERT_TRUE(waitUntil([&] {
    saved = QDir(cards).entryList({QStringLiteral("*.png")}, QDir::Files);
    return saved.size() == 1;
  })) << "not where the field said";
  EXPECT_TRUE(saved.first().startsWith(QStringLiteral("Anna Berg_barcode_")))
      << saved.first().toStdString();
  EXPECT_EQ(QDir(opened).entryList({QStringLiteral("*.png")}, QDir::Files), QStringList{})
      << "nothing in the folder the dialog opened on";
  ASSERT_TRUE(waitUntil([&] { return !notices().isEmpty(); }));
  EXPECT_EQ(notices(), QStringList{S::current().barcodeSavedIn(cards)});
  shot(QStringLiteral("walk_card_saver_saved"));

  SCOPED_TRACE("a folder the system lets nobody write in");
  NotificationQueue::instance().clear();
  click("savePngButton");
  ASSERT_TRUE(waitUntil([&] { return has(QStringLiteral("fileSaverName")); }));
  const QString name = text("fileSaverName");
  key(Qt::Key_Tab);
  ASSERT_TRUE(waitUntil([&] { return has(QStringLiteral("fileSaverPath")); }));
  typeOver(QStringLiteral("/proc"));
  ASSERT_TRUE(waitUntil([&] { return shown("fileSaverSave")->isEnabled(); }));
  ASSERT_NO_FATAL_FAILURE(save());
  ASSERT_TRUE(waitUntil([&] { return !notices().isEmpty(); }));
  // The folder, the system's own words marked as its, and what to do.
  const QString told = notices().value(0);
  EXPECT_TRUE(told.startsWith(QStringLiteral("Файл ") + name +
                              QStringLiteral(" не удалось сохранить в папку «/proc» "
                                             "(сообщение системы: «")))
      << told.toStdString();
  EXPECT_TRUE(told.endsWith(QStringLiteral("»). Выберите другую папку и сохраните снова.")))
      << told.toStdString();
  EXPECT_EQ(notices().size(), 1);
  shot(QStringLiteral("walk_card_saver_not_saved"));
}

TEST_F(ClientScreens, TheCardAndTheAddForm) {
  const QString anna = addClient("Anna", "Berg", "90-123-45-67", 2, "1042");
  addClient("Boris", "Chen", std::nullopt, 1);
  openSettings();
  ASSERT_TRUE(waitUntil([&] { return text("clientsCount") == "2 clients"; }));

  auto* codeButton = item("clientTile_" + anna)->findChild<QQuickItem*>("codeButton");
  ASSERT_TRUE(codeButton && codeButton->isEnabled());
  window->click(codeButton);

  ASSERT_TRUE(opens("clientBarcodeQRDialog"));

  // Save PNG writes the code shown, named after the customer; a second press while the first
  // save is still asking where does nothing. The button's content shows a spinner meanwhile.
  const auto saving = [&] {
    QList<QQuickItem*> items{item("savePngButton")};
    for (int i = 0; i < items.size(); ++i) {
      if (items[i]->property("busy").isValid()) return items[i]->property("busy").toBool();
      items << items[i]->childItems();
    }
    ADD_FAILURE() << "the Save PNG button has no content that shows it busy";
    return false;
  };
  NotificationQueue::instance().clear();
  saver->gate = std::make_unique<test::Gate>();
  click("savePngButton");
  ASSERT_EQ(saver->names.size(), 1);
  EXPECT_TRUE(saver->names[0].startsWith("Anna Berg_barcode_")) << saver->names[0].toStdString();
  EXPECT_TRUE(saver->names[0].endsWith(".png"));
  ASSERT_TRUE(waitUntil(saving));
  click("savePngButton");
  ASSERT_TRUE(test::waitIdle());
  EXPECT_EQ(saver->names.size(), 1) << "a double press saves once";
  EXPECT_EQ(notices(), QStringList{});
  saver->gate->open();
  ASSERT_TRUE(waitUntil([&] { return !saving(); }));
  const QString savedIn = QDir::toNativeSeparators(saver->dir.path());
  EXPECT_EQ(notices(), QStringList{"Barcode saved in \"" + savedIn + "\""}) << "names the folder";
  const QImage saved(saver->dir.filePath("saved1.png"));
  ASSERT_FALSE(saved.isNull());
  EXPECT_GT(saved.width(), item("barcodeImage")->width()) << "drawn larger than on screen";
  EXPECT_EQ(saved.pixelColor(0, 0).alpha(), 0) << "a transparent margin";

  // Cancelled in the file dialog: nothing said, and the button works again.
  NotificationQueue::instance().clear();
  saver->cancel = true;
  click("savePngButton");
  ASSERT_TRUE(waitUntil([&] { return !saving(); }));
  ASSERT_TRUE(test::waitIdle());
  EXPECT_EQ(saver->names.size(), 2);
  EXPECT_EQ(notices(), QStringList{});
  EXPECT_FALSE(QFile::exists(saver->dir.filePath("saved2.png")));

  // The QR code, once chosen, is what is saved.
  saver->cancel = false;
  click("qrChoice");
  ASSERT_TRUE(waitUntil([&] { return shown("qrImage") != nullptr; }));
  click("savePngButton");
  ASSERT_TRUE(waitUntil([&] { return !notices().isEmpty(); }));
  EXPECT_EQ(notices(), QStringList{"QR Code saved in \"" + savedIn + "\""});
  ASSERT_EQ(saver->names.size(), 3);
  EXPECT_TRUE(saver->names[2].startsWith("Anna Berg_qrcode_")) << saver->names[2].toStdString();
  EXPECT_FALSE(QImage(saver->dir.filePath("saved3.png")).isNull());
  // In Russian the notice says it in Russian; the file keeps its fixed name.
  NotificationQueue::instance().clear();
  window->app().theme()->changeLanguage(QStringLiteral("ru"));
  ASSERT_TRUE(waitUntil([&] { return window->app().theme()->locale() == "ru"; }));
  click("savePngButton");
  ASSERT_TRUE(waitUntil([&] { return !notices().isEmpty(); }));
  EXPECT_EQ(notices(), QStringList{QString::fromUtf8("QR-код сохранён в папку «") + savedIn +
                                   QString::fromUtf8("»")});
  ASSERT_EQ(saver->names.size(), 4);
  EXPECT_TRUE(saver->names[3].startsWith("Anna Berg_qrcode_")) << saver->names[3].toStdString();
  // A notice said in Russian leaves as the language changes, long before its time is up: an
  // English screen shows none of it.
  window->app().theme()->changeLanguage(QStringLiteral("en"));
  ASSERT_TRUE(waitUntil([&] { return l10n::currentLocaleName().startsWith("en"); }));
  for (const auto& notice : NotificationQueue::instance().notices())
    EXPECT_TRUE(notice.leaving) << notice.message.toStdString();
  ASSERT_TRUE(waitUntil([&] { return window->app().theme()->locale() == "en"; }));
  test::waitStill(window->window());
  click("barcodeChoice");
  ASSERT_TRUE(waitUntil([&] { return shown("barcodeImage") != nullptr; }));

  const auto reopenCard = [&] {
    if (shown(inside("clientBarcodeQRDialog"))) return;
    if (auto* tile = item("clientTile_" + anna))
      window->click(tile->findChild<QQuickItem*>("codeButton"));
    EXPECT_TRUE(opens("clientBarcodeQRDialog"));
  };
  inRussianAndUzbekToo([&] { shoot("client_card_barcode", 1280, reopenCard); });
  EXPECT_EQ(test::badlyNamedControlsInEveryLanguage(*window), "") << "the card";
  QTest::keyClick(window->window(), Qt::Key_Escape);
  ASSERT_TRUE(closes("clientBarcodeQRDialog"));
  test::waitStill(window->window());

  // Save on the empty form says what is missing and stores nothing.
  const auto customers = [] {
    return test::await(appInjector().get<AppDatabase>()->run([](db::Connection& c) {
      return c.select(QStringLiteral("SELECT COUNT(*) FROM clients")).first().values().value(0);
    }));
  };
  const QVariant before = customers();
  click("headerAddButton");
  ASSERT_TRUE(opens("clientAddDialog"));
  click("saveButton");
  ASSERT_TRUE(waitUntil([&] {
    return item("firstNameField")->property("errorText") == "First name is required";
  }));
  ASSERT_TRUE(test::waitIdle());
  EXPECT_TRUE(shown(inside("clientAddDialog"))) << "the form stays open";
  EXPECT_EQ(customers(), before);
  // What is missing is said in the language shown, also after a change of language.
  window->app().theme()->changeLanguage(QStringLiteral("ru"));
  EXPECT_TRUE(waitUntil([&] {
    return item("firstNameField")->property("errorText") == QString::fromUtf8("Укажите имя");
  })) << item("firstNameField")->property("errorText").toString().toStdString();
  window->app().theme()->changeLanguage(QStringLiteral("en"));
  ASSERT_TRUE(waitUntil([&] { return window->app().theme()->locale() == "en"; }));
  test::waitStill(window->window());
  const auto reopenForm = [&] {
    if (shown(inside("clientAddDialog"))) return;
    click(shown("headerAddButton") ? "headerAddButton" : "mobileAddButton");
    EXPECT_TRUE(opens("clientAddDialog"));
    click("saveButton");
    EXPECT_TRUE(waitUntil([&] { return item("firstNameField")->property("errorText") != ""; }));
  };
  inRussianAndUzbekToo([&] { shoot("client_add_form", 1280, reopenForm); });
  EXPECT_EQ(test::badlyNamedControlsInEveryLanguage(*window), "") << "the add form";
}

// The list is made anew when the window crosses 800 wide (a tablet turned): a card open over it,
// or an add form half typed, stays open through the crossing and back, with what was chosen or
// typed, and the form saves what it shows.
TEST_F(ClientScreens, AnOpenCardOrAddFormOutlivesACrossingOf800Wide) {
  const QString anna = addClient("Anna", "Berg", "90-123-45-67", 2, "1042");
  openSettings();
  ASSERT_TRUE(waitUntil([&] { return text("clientsCount") == "1 client"; }));
  const auto crossAndBack = [&](const QString& dialog, const std::function<bool()>& kept) {
    for (const QSize size : {QSize(400, 800), QSize(1280, 800)}) {
      window->window()->resize(size);
      test::waitStill(window->window());
      const QString layout = size.width() < 800 ? QStringLiteral("clientsSettingsMobileWidget")
                                                : QStringLiteral("clientsSettingsWidget");
      ASSERT_TRUE(waitUntil([&] { return shown(layout) != nullptr; })) << layout.toStdString();
      EXPECT_TRUE(shown(inside(dialog))) << dialog.toStdString() << " at " << size.width();
      EXPECT_TRUE(kept()) << dialog.toStdString() << " at " << size.width();
    }
  };

  window->click(item("clientTile_" + anna)->findChild<QQuickItem*>("codeButton"));
  ASSERT_TRUE(opens("clientBarcodeQRDialog"));
  click("qrChoice");
  ASSERT_TRUE(waitUntil([&] { return shown("qrImage") != nullptr; }));
  crossAndBack("clientBarcodeQRDialog", [&] { return shown("qrImage") != nullptr; });
  QTest::keyClick(window->window(), Qt::Key_Escape);
  ASSERT_TRUE(closes("clientBarcodeQRDialog"));
  test::waitStill(window->window());

  click("headerAddButton");
  ASSERT_TRUE(opens("clientAddDialog"));
  type("firstNameField", "Vera");
  crossAndBack("clientAddDialog", [&] { return text("firstNameField") == "Vera"; });
  click("saveButton");
  ASSERT_TRUE(closes("clientAddDialog"));
  ASSERT_TRUE(waitUntil([&] { return text("clientsCount") == "2 clients"; }));
  const auto names = test::await(appInjector().get<AppDatabase>()->run([](db::Connection& c) {
    QStringList out;
    for (const auto& row : c.select(QStringLiteral("SELECT first_name FROM clients")))
      out << row.value("first_name").toString();
    return out;
  }));
  EXPECT_TRUE(names.contains("Vera")) << names.join(", ").toStdString();
}

}  // namespace

namespace {

// An adjustment still being written when the dialog is closed, by its close button or by
// Escape, shows on the page once written; one refused says why in the language shown.
TEST_F(ClientScreens, AnAdjustmentClosedWhileItIsWrittenShowsOnThePage) {
  const QString anna = addClient("Anna", "Berg", "90-123-45-67", 2, "1042");
  openDetails(anna);
  click("balanceTab");
  ASSERT_TRUE(waitUntil([&] { return text("currentBalanceText") == "0 sum"; }));
  const auto escape = [&] { QTest::keyClick(window->window(), Qt::Key_Escape); };
  const auto closeButton = [&] { click("closeButton"); };
  const struct {
    const char* how;
    std::function<void()> close;
    const char* balance;
  } cases[] = {{"Escape", escape, "500 sum"}, {"close button", closeButton, "1,000 sum"}};
  int writes = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.how);
    test::Gate gate;
    repository->gate = &gate;
    click("addFundsButton");
    ASSERT_TRUE(opens("balanceAdjustmentDialog"));
    type("amountField", "500");
    click("saveButton");
    ASSERT_TRUE(waitUntil([&] { return repository->balanceWrites == writes + 1; }));
    ++writes;
    c.close();
    ASSERT_TRUE(closes("balanceAdjustmentDialog"));
    // Gone altogether, its closing over, before the write ends.
    ASSERT_TRUE(waitUntil([&] { return !window->shownPopup("balanceAdjustmentDialog"); }));
    ASSERT_TRUE(test::waitIdle());
    gate.open();
    repository->gate = nullptr;
    EXPECT_TRUE(waitUntil([&] { return text("currentBalanceText") == c.balance; }))
        << text("currentBalanceText").toStdString();
    EXPECT_TRUE(waitUntil([&] {
      auto* ledger = shown("ledgerList");
      return ledger && ledger->property("count") == writes;
    }));
  }

  // A write refused by the database: a sentence of the language shown, the cause in it too.
  repository->failWrites = true;
  window->app().theme()->changeLanguage(QStringLiteral("ru"));
  ASSERT_TRUE(waitUntil([&] { return window->app().theme()->locale() == "ru"; }));
  click("withdrawFundsButton");
  ASSERT_TRUE(opens("balanceAdjustmentDialog"));
  type("amountField", "300");
  click("saveButton");
  ASSERT_TRUE(waitUntil([&] { return !notices().isEmpty(); }));
  EXPECT_EQ(notices().last(),
            QString::fromUtf8("Не удалось изменить баланс (ошибка чтения или записи диска)"));
  EXPECT_TRUE(shown(inside("balanceAdjustmentDialog"))) << "the dialog stays, with the amount";
  EXPECT_EQ(text("amountField"), "300");
}

// A customer the server refused says so on its row; the settings list the refused ones above the
// customers, one the server deleted too (the list no longer has it), each with what waits for
// it on this till, the server's words and its resend. On its card a box says the same; once the
// server took the resend, the box goes and the customer is like any other.
TEST_F(ClientScreens, ARefusedCustomerShowsTheServersWordsAndIsSentAgainFromItsCard) {
  const QString anna = addClient("Anna", "Berg", "90-123-45-67");
  const QString boris = addClient("Boris", "Chen", std::nullopt);
  test::await(repository->updateClientBalance(boris, 25000, "Top-up", 7, std::nullopt));
  const auto exec = [](const QString& sql, const QVariantList& values) {
    test::await(appInjector().get<AppDatabase>()->run(
        [sql, values](db::Connection& c) { c.execute(sql, values); }));
  };
  exec("UPDATE clients SET refusal_reason = 'Phone number is taken' WHERE id = ?", {anna});
  exec("UPDATE clients SET is_deleted = 1, refusal_reason = '' WHERE id = ?", {boris});
  int resends = 0;
  fakes.resendClient = [&](QString clientId) -> QCoro::Task<std::optional<NetworkFailure>> {
    ++resends;
    co_await appInjector().get<AppDatabase>()->run([clientId](db::Connection& c) {
      c.execute("UPDATE clients SET external_id = 55, synced = 1, refusal_reason = NULL "
                "WHERE id = ?",
                {clientId});
    });
    co_return std::nullopt;
  };
  // The named item under `parent`, wherever it is.
  const auto under = [](QQuickItem* parent, const QString& name) -> QQuickItem* {
    QList<QQuickItem*> todo{parent};
    while (!todo.isEmpty()) {
      QQuickItem* it = todo.takeFirst();
      if (it->isVisible() && it->objectName() == name) return it;
      todo << it->childItems();
    }
    return nullptr;
  };

  openSettings();
  ASSERT_TRUE(waitUntil([&] {
    auto* row = shown("clientTile_" + anna);
    return row && row->property("refused").toBool() && shown("refusedClient_" + anna) &&
           shown("refusedClient_" + boris);
  }));
  EXPECT_FALSE(shown("clientTile_" + boris)) << "deleted, it is listed only as refused";
  EXPECT_TRUE(window->showsText(S::current().serverSaid("Phone number is taken")));
  EXPECT_TRUE(window->showsText(S::current().deletedOnServer()));
  EXPECT_TRUE(window->showsText(S::current().unsentMoney("25,000 sum")));
  inRussianAndUzbekToo([&] { shoot("clients_refused"); });
  window->window()->resize(400, 800);
  ASSERT_TRUE(waitUntil([&] {
    return shown("clientsSettingsMobileWidget") && shown("refusedClient_" + boris) &&
           test::still(window->window());
  }));
  EXPECT_EQ(test::cutTexts(shown("refusedClientsCard")), QStringList{});
  // The row's mark too, beside a phone number and a balance.
  EXPECT_EQ(test::cutTexts(shown("clientTile_" + anna)), QStringList{});
  window->window()->resize(1280, 800);
  // The wide row: a phone's row, still there a moment, has its status chip where this one's
  // middle is.
  ASSERT_TRUE(waitUntil([&] {
    return !shown("clientsSettingsMobileWidget") && shown("clientTile_" + anna) &&
           test::still(window->window());
  }));

  window->click(item("clientTile_" + anna));
  ASSERT_TRUE(settled("page_ClientDetailsRoute"));
  QQuickItem* box = item("refusedClientBox");
  ASSERT_TRUE(box);
  EXPECT_TRUE(window->showsText(S::current().refusedClientBox()));
  inRussianAndUzbekToo([&] { shoot("client_refused_card"); });
  box = item("refusedClientBox");
  ASSERT_TRUE(box);
  QQuickItem* sendAgain = under(box, "sendAgainButton");
  ASSERT_TRUE(sendAgain);
  window->click(sendAgain);
  ASSERT_TRUE(waitUntil([&] { return resends == 1 && !shown("refusedClientBox"); }));
  EXPECT_FALSE(stored(anna).refusalReason.has_value());
  EXPECT_EQ(resends, 1);
}

}  // namespace
