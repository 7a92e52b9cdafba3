// The customer screens in the real root view over a test database: the settings list with its
// search and rows, the details page with both tabs, the balance adjustment, the card and the
// add form.
// ctest-label: ui

#include <gtest/gtest.h>

#include <QQuickItem>
#include <QTest>

#include "infrastructure/clients/clients_dao.h"
#include "infrastructure/clients/clients_repository.h"
#include "presentation/widgets/notification_queue.h"
#include "support/async.h"
#include "support/qt_gtest_printers.h"
#include "support/screenshots.h"
#include "support/shell_window.h"
#include "support/temp_app_database.h"

using namespace kelvu;
using namespace std::chrono_literals;
using test::waitUntil;

namespace {

class ClientScreens : public ::testing::Test {
 protected:
  void SetUp() override {
    fakes.secureStore->entries.insert(QStringLiteral("language"), QStringLiteral("en"));
    repository = std::make_shared<ClientsRepository>(std::make_shared<ClientsDao>(tdb.db));
  }
  void TearDown() override {
    window.reset();
    NotificationQueue::instance().clear();
  }

  QString addClient(const QString& first, const QString& last, std::optional<QString> phone,
                    int gender = 0, const QString& barcode = {}) {
    const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    ClientsCompanion c;
    c.id = id;
    c.firstName = first;
    c.lastName = last;
    if (phone) c.phoneNumber = std::optional<QString>(*phone);
    c.gender = qint64(gender);
    c.barcodeId = barcode;
    test::await(repository->addClient(c));
    return id;
  }

  void addStaff(qint64 id, const char* first, const char* last) {
    tdb.exec(QStringLiteral("INSERT INTO users (id, username, first_name, last_name) "
                            "VALUES (?, ?, ?, ?)"),
             {id + 100, QString::fromLatin1(first).toLower(), first, last});
    tdb.exec(QStringLiteral("INSERT INTO staff_members (id, user_id, cashier_external_id, "
                            "password) VALUES (?, ?, ?, ?)"),
             {id, id + 100, id, "1234"});
  }

  void open(int width = 1280) {
    window = std::make_unique<test::ShellWindow>(fakes);
    appInjector().registerSingleton<AppDatabase>(tdb.db);
    ASSERT_TRUE(window->load());
    window->window()->resize(width, 800);
    window->app().router()->setPage(
        QStringLiteral("SettingsRoute"),
        QUrl(QStringLiteral("qrc:/tests/support/ClientsSettingsTestPage.qml")));
  }
  void openSettings(int width = 1280) {
    open(width);
    window->app().router()->push(SettingsRoute());
    ASSERT_TRUE(
        waitUntil([&] { return window->find("clientsListCard") || window->find("clientsEmpty"); }));
  }
  void openDetails(const QString& id, int width = 1280) {
    open(width);
    window->app().router()->push(ClientDetailsRoute(id));
    ASSERT_TRUE(waitUntil([&] {
      auto* p = window->find("page_ClientDetailsRoute");
      return p && p->mapToScene({0, 0}).x() == 0;
    }));
  }
  QQuickItem* item(const char* name) const {
    auto* found = window->find(QString::fromLatin1(name));
    if (!found) ADD_FAILURE() << "no item " << name;
    return found;
  }
  void setDark(bool dark) {
    dark ? window->app().theme()->setDarkTheme() : window->app().theme()->setLightTheme();
  }

  test::ShellFakes fakes;
  test::TempAppDatabase tdb;
  std::shared_ptr<ClientsRepository> repository;
  std::unique_ptr<test::ShellWindow> window;
};

TEST_F(ClientScreens, DetailsPageWithItsLedger) {
  addStaff(1, "Dilnoza", "Karimova");
  const QString anna = addClient("Anna", "Berg", "90-123-45-67", 2, "1042");
  addClient("Boris", "Chen", std::nullopt, 1);
  test::await(repository->updateClientBalance(anna, 120000, "Top-up", 1, std::nullopt));
  test::await(repository->updateClientBalance(anna, -2500, "", 1, std::nullopt));
  test::await(repository->updateClientBalance(anna, 0, "", 1, std::nullopt));
  openDetails(anna);
  test::pump(500ms);
  test::saveScreenshots(*window->window(), "client_details_main", [&](bool d) { setDark(d); });
  window->window()->resize(1280, 800);
  window->click(item("balanceTab"));
  test::pump(500ms);
  test::saveScreenshots(*window->window(), "client_details_balance", [&](bool d) { setDark(d); });
}

}  // namespace
