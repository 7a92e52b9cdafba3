// The settings sections that list the products, price types, accounts and staff, in the real
// root view over a test database, downloading from the fake back office.
// ctest-label: ui

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonObject>
#include <QQuickItem>
#include <QTemporaryDir>

#include "core/folder_picker.h"
#include "core/logging.h"
#include "domain/core/network_exception.h"
#include "domain/products/i_products_local_repository.h"
#include "generated/messages.h"
#include "infrastructure/core/http/api_config.h"
#include "infrastructure/sync/sync_gate.h"
#include "infrastructure/sync/sync_module.h"
#include "presentation/core/qml_folder_picker.h"
#include "presentation/settings/settings_section_index.h"
#include "presentation/settings/settings_utils/settings_utils.h"
#include "presentation/widgets/notification_queue.h"
#include "support/accessibility_audit.h"
#include "support/async.h"
#include "support/catalogue_db.h"
#include "support/cut_texts.h"
#include "support/fake_server/fake_back_office.h"
#include "support/in_memory_secure_store.h"
#include "support/qt_gtest_printers.h"
#include "support/screenshots.h"
#include "support/settings_screen.h"
#include "support/still.h"
#include "support/window_keys.h"
#include "support/written_forms.h"

using namespace kelvu;
using namespace std::chrono_literals;
using test::FakeBackOffice;
using test::waitUntil;
namespace FakeEndpoint = test::FakeEndpoint;

namespace {

enum class Who { admin, cashier };
constexpr auto kPin = "8642";

class SettingsFolderPicker : public FolderPicker {
 public:
  QCoro::Task<std::optional<QString>> pickFolder() override {
    ++calls;
    co_return std::optional<QString>(answer);  // a copy: co_return moves from what it is given
  }
  QString answer;
  int calls = 0;
};

// The periodic synchronisation stays a fake; the downloads the sections start go to the back
// office.
class BackOfficeDownloads : public test::FakeSyncRepository {
 public:
  explicit BackOfficeDownloads(std::shared_ptr<ISyncRepository> real)
      : FakeSyncRepository({}), m_real(std::move(real)) {}
  QCoro::Task<NetworkResult<Unit>> syncProducts(qint64 posId) override {
    auto real = m_real;
    co_return co_await real->syncProducts(posId);
  }
  QCoro::Task<NetworkResult<Unit>> syncPriceTypes() override {
    auto real = m_real;
    co_return co_await real->syncPriceTypes();
  }

 private:
  std::shared_ptr<ISyncRepository> m_real;
};

// The signed-in member as the server's staff list has it.
test::FakeStaffMember signedInMember() {
  test::FakeStaffMember ann;
  ann.id = 7;
  ann.userId = 7;
  ann.username = QStringLiteral("ann");
  ann.firstName = QStringLiteral("Ann");
  ann.lastName = QStringLiteral("Lee");
  ann.isAdmin = true;
  ann.cashierId = 507;
  return ann;
}

class SettingsLists : public test::SettingsScreen {
 public:
  SettingsLists() {
    http::ApiConfig::current().apiEndpoint = server.baseUrl();
    picker->answer = folder.path();
    const auto tokens = server.issueTokens(1h);
    access = tokens.access;
    refresh = tokens.refresh;
    server.organization().staff.append(signedInMember());
  }
  ~SettingsLists() override { http::ApiConfig::current() = savedConfig; }

  // The settings over the sales screen at `section`, for a signed-in staff member.
  void open(Who who, int section, QSize size = {1280, 800}) {
    SettingsSectionIndex::instance().setSelectedSectionIndex(section);
    startTerminal(
        {{QStringLiteral("accessToken"), access}, {QStringLiteral("refreshToken"), refresh}});
    auto& injector = appInjector();
    registerSyncApi(injector);
    auto real = injector.get<ISyncRepository>();
    injector.registerFactory<ISyncRepository>(
        [real] { return std::make_shared<BackOfficeDownloads>(real); });
    injector.registerSingleton<FolderPicker>(std::static_pointer_cast<FolderPicker>(picker));
    // The categories came with the first download; the products point at them.
    QList<RemoteCategoryEntity> categories;
    for (const auto& c : server.organization().categories)
      categories << test::remoteCategory(c.id, c.name);
    test::await(injector.get<IProductsLocalRepository>()->updateAllCategories(categories));
    const bool admin = who == Who::admin;
    test::await(appInjector().get<AppDatabase>()->run([admin](db::Connection& c) {
      c.execute(QStringLiteral("UPDATE staff_members SET password = ?, is_admin = ?"),
                {QString::fromLatin1(kPin), admin ? 1 : 0});
    }));
    ASSERT_NO_FATAL_FAILURE(loadUnlocked(size));
    pushSettings();
  }

  bool enabled(const QString& name) const {
    auto* item = shownItem(name);
    return item && item->isEnabled();
  }
  QString text(const QString& name) const {
    auto* item = shownItem(name);
    return item ? item->property("text").toString() : QString();
  }
  // The property of the section's model, read from the item that carries it.
  QVariant model(const QString& section, const char* property) const {
    auto* item = shownItem(section);
    if (!item) return {};
    auto* m = item->property("model").value<QObject*>();
    return m ? m->property(property) : QVariant();
  }
  void type(const QString& field, const QString& text) {
    click(field);
    typeText(text);
  }
  QVariant scalar(const QString& sql) {
    return test::await(appInjector().get<AppDatabase>()->run([sql](db::Connection& c) {
      const auto rows = c.select(sql);
      return rows.isEmpty() ? QVariant() : rows.first().values().value(0);
    }));
  }

  http::ApiConfig savedConfig = http::ApiConfig::current();
  FakeBackOffice server;
  QString access;
  QString refresh;
  QTemporaryDir folder;
  std::shared_ptr<SettingsFolderPicker> picker = std::make_shared<SettingsFolderPicker>();
};

const QString kProducts = QStringLiteral("productsSettingsSection");

TEST_F(SettingsLists, ProductsAreDownloadedSearchedAndPaged) {
  test::OrganizationShape shape;
  shape.products = 120;
  server.serve(test::FakeOrganization::generate(shape));
  server.organization().products[10].name = QStringLiteral("Zebra cookies 50%");
  server.organization().products[11].name = QStringLiteral("Zebra_mint");
  server.organization().products[12].name = QStringLiteral("Zebra 5000");
  open(Who::admin, 4);

  // An empty catalogue: nothing to page.
  ASSERT_TRUE(waitUntil([&] { return shown(QStringLiteral("productsEmpty")); }));
  EXPECT_FALSE(shown(QStringLiteral("productsPagination")));

  click(QStringLiteral("syncProductsButton"));
  ASSERT_TRUE(waitUntil([&] { return notices().contains(S::current().productsSynced()); }, 20s));
  ASSERT_TRUE(waitUntil([&] { return shown(QStringLiteral("productsPagination")); }));
  EXPECT_EQ(text(QStringLiteral("paginationInfo")),
            QStringLiteral("Showing 1-50 of 120 Products (Page 1 of 3)"));
  EXPECT_FALSE(enabled(QStringLiteral("syncProductsButton"))) << "until the section is left";
  EXPECT_EQ(test::badlyNamedControlsInEveryLanguage(*window), "");
  // On an upright tablet the bar codes, the prices and the headings are read whole in every
  // language, a code and a price on one line, and the page line follows the language too.
  window->window()->resize(800, 1280);
  for (const auto& [language, pageLine] :
       {std::pair{"ru", "Показано 1-50 из 120 (Товары), стр. 1 из 3"},
        std::pair{"uz", "Ko'rsatilgan: 1-50 / 120 (Mahsulotlar), sahifa 1 / 3"},
        std::pair{"en", "Showing 1-50 of 120 Products (Page 1 of 3)"}}) {
    test::await(window->app().theme()->changeLang(QString::fromLatin1(language)));
    test::waitStill(window->window());
    EXPECT_EQ(test::cutTexts(shownItem(QStringLiteral("productsTable"))), QStringList{})
        << language;
    EXPECT_EQ(test::badlyWritten(*window->window()), QStringList{}) << language;
    EXPECT_EQ(text(QStringLiteral("paginationInfo")), QString::fromUtf8(pageLine)) << language;
  }
  // Laid out again before the click, which otherwise aims at the upright layout.
  window->window()->resize(1280, 800);
  test::waitStill(window->window());

  click(QStringLiteral("pageButton2"));
  ASSERT_TRUE(waitUntil([&] {
    return text(QStringLiteral("paginationInfo")) ==
           QStringLiteral("Showing 101-120 of 120 Products (Page 3 of 3)");
  }));
  EXPECT_FALSE(enabled(QStringLiteral("nextPageButton")));

  // A search starts again from its first page; "%" and "_" are no wildcards.
  const QList<QPair<QString, int>> searches = {
      {QStringLiteral("zebra"), 3}, {QStringLiteral("50%"), 1}, {QStringLiteral("a_m"), 1}};
  for (const auto& search : searches) {
    const QString query = search.first;
    const int rows = search.second;
    auto* field = shownItem(QStringLiteral("productsSearch"));
    field->setProperty("text", QString());
    type(QStringLiteral("productsSearch"), query);
    ASSERT_TRUE(waitUntil([&] {
      return model(kProducts, "searchQuery").toString() == query &&
             !model(kProducts, "isLoading").toBool() &&
             model(kProducts, "products").toList().size() == rows;
    })) << query.toStdString();
    EXPECT_FALSE(shown(QStringLiteral("productsPagination")));
  }
  type(QStringLiteral("productsSearch"), QStringLiteral("qqq"));
  ASSERT_TRUE(waitUntil([&] { return shown(QStringLiteral("productsEmpty")); }));

  // Clearing the field brings back the first page of every product.
  click(QStringLiteral("clearButton"));
  ASSERT_TRUE(waitUntil([&] {
    return text(QStringLiteral("paginationInfo")) ==
           QStringLiteral("Showing 1-50 of 120 Products (Page 1 of 3)");
  })) << "field \"" << text(QStringLiteral("productsSearch")).toStdString() << "\", query \""
      << model(kProducts, "searchQuery").toString().toStdString() << "\", "
      << model(kProducts, "products").toList().size() << " rows, page line \""
      << text(QStringLiteral("paginationInfo")).toStdString() << "\"";

  // Placed again, the section starts afresh with its button enabled.
  click(QStringLiteral("settingsTile_0"));
  ASSERT_TRUE(waitUntil([&] { return !shown(kProducts); }));
  click(QStringLiteral("settingsTile_4"));
  ASSERT_TRUE(waitUntil([&] { return shown(QStringLiteral("productsPagination")); }));
  EXPECT_TRUE(enabled(QStringLiteral("syncProductsButton")));
}

TEST_F(SettingsLists, PriceTypesAreDownloadedWithTheirStatus) {
  server.organization().priceTypes[1].status = false;
  open(Who::cashier, 7);
  ASSERT_TRUE(waitUntil([&] { return shown(QStringLiteral("priceTypesEmpty")); }));

  auto* priceTypes = window->app().priceTypeBloc();
  click(QStringLiteral("syncPriceTypesButton"));
  ASSERT_TRUE(waitUntil([&] { return notices().contains(S::current().priceTypesSynced()); }, 20s));
  ASSERT_TRUE(waitUntil([&] { return shown(QStringLiteral("priceTypeRow_2")); }));
  // The list read again after the download is no second outcome.
  ASSERT_TRUE(test::waitIdle());
  EXPECT_EQ(notices().count(S::current().priceTypesSynced()), 1);
  EXPECT_FALSE(shown(QStringLiteral("priceTypesEmpty")));
  EXPECT_TRUE(window->showsText(QStringLiteral("Inactive")));
  const auto active = priceTypes->availablePriceTypes();
  ASSERT_EQ(active.size(), 2) << "the inactive one is not offered for sale";

  // Notices follow the outcome only: a selection elsewhere, or the section opened again over
  // an outcome already shown, says nothing.
  const auto selectQuietly = [&](int which) {
    NotificationQueue::instance().clear();
    const qint64 id = active[which].toMap().value(QStringLiteral("id")).toLongLong();
    priceTypes->selectPriceType(id);
    ASSERT_TRUE(waitUntil([&] { return priceTypes->selectedPriceTypeIdOrOwn() == id; }));
    EXPECT_EQ(notices(), QStringList{});
  };
  selectQuietly(0);
  SettingsSectionIndex::instance().setSelectedSectionIndex(0);
  ASSERT_TRUE(waitUntil([&] { return !shown(QStringLiteral("priceTypesTable")); }));
  SettingsSectionIndex::instance().setSelectedSectionIndex(7);
  ASSERT_TRUE(waitUntil([&] { return shown(QStringLiteral("priceTypeRow_2")); }));
  selectQuietly(1);

  // Each success shows its own notice (a notice lasts a few seconds: start from none).
  NotificationQueue::instance().clear();
  click(QStringLiteral("syncPriceTypesButton"));
  ASSERT_TRUE(waitUntil([&] { return notices().contains(S::current().priceTypesSynced()); }, 20s));
  ASSERT_TRUE(test::waitIdle());
  EXPECT_EQ(notices(), QStringList{S::current().priceTypesSynced()});

  // A failure says so in a sentence of its own, the server's words after it, and the button may
  // be pressed again.
  test::FakeFault refused;
  refused.reply = test::FakeReply::detail(500, QStringLiteral("Price lists are locked"));
  server.addFault(FakeEndpoint::priceTypes, refused);
  NotificationQueue::instance().clear();
  click(QStringLiteral("syncPriceTypesButton"));
  ASSERT_TRUE(waitUntil([&] { return !notices().isEmpty(); }, 20s));
  ASSERT_TRUE(test::waitIdle());
  ASSERT_EQ(notices().size(), 1) << notices().join(QStringLiteral(" | ")).toStdString();
  EXPECT_EQ(
      notices().last(),
      S::current().priceTypesNotSynced(
          BadRequestException(QJsonObject{{"detail", "Price lists are locked"}}, 500).message()));
  ASSERT_TRUE(waitUntil([&] { return enabled(QStringLiteral("syncPriceTypesButton")); }));
  // The failure is not repeated by later changes.
  selectQuietly(0);
  // Last: switching through the languages takes long enough for notices to expire.
  EXPECT_EQ(test::badlyNamedControlsInEveryLanguage(*window), "");
}

// Leaving the accounts section ends its download with the step under way: nothing it fetched
// afterwards is written and no later step runs. A section opened again has a download of its own,
// and its press downloads again, however the one before ended.
TEST_F(SettingsLists, AccountsDownloadEndsWithItsSectionAndASectionOpenedAgainDownloadsAgain) {
  LogCapture log;
  server.organization().accounts = {{900719925474099LL, QStringLiteral("Main till"), 4294967296LL},
                                    {3, QStringLiteral("Bank"), 1}};
  open(Who::admin, 8);
  ASSERT_TRUE(waitUntil([&] { return shown(QStringLiteral("accountsEmpty")); }));
  const int productsBefore = scalar(QStringLiteral("SELECT COUNT(*) FROM products")).toInt();

  // The products, the step after the accounts, answer when the test lets them.
  std::function<void()> releaseProducts;
  server.addFault(FakeEndpoint::products, {.times = 1, .hold = [&](std::function<void()> send) {
                                             releaseProducts = std::move(send);
                                           }});
  click(QStringLiteral("syncAccountsButton"));
  ASSERT_TRUE(waitUntil([&] { return shown(QStringLiteral("accountRow_1")); }, 20s));
  EXPECT_TRUE(window->showsText(QStringLiteral("900719925474099")));
  EXPECT_TRUE(window->showsText(QStringLiteral("4294967296")));
  EXPECT_TRUE(notices().contains(S::current().accountsSynced()));
  ASSERT_TRUE(waitUntil([&] { return bool(releaseProducts); }, 20s));
  EXPECT_FALSE(enabled(QStringLiteral("syncAccountsButton"))) << "the steps after it still run";

  // Left, and opened again before the products came.
  NotificationQueue::instance().clear();
  click(QStringLiteral("settingsTile_0"));
  ASSERT_TRUE(waitUntil([&] { return !shown(QStringLiteral("accountsSettingsWidget")); }));
  click(QStringLiteral("settingsTile_8"));
  ASSERT_TRUE(waitUntil([&] { return shown(QStringLiteral("accountRow_1")); }));
  releaseProducts();
  auto gate = appInjector().get<SyncGate>();
  ASSERT_TRUE(waitUntil([&] { return !gate->isTaken(); }, 20s));
  ASSERT_TRUE(test::waitIdle());
  EXPECT_TRUE(notices().isEmpty()) << "a section that was left tells nothing";
  EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM products")).toInt(), productsBefore);
  EXPECT_EQ(server.countOf(FakeEndpoint::staff), 0);

  // The press of the section opened again downloads, and this download runs to its end.
  server.clearRequests();
  ASSERT_TRUE(waitUntil([&] { return enabled(QStringLiteral("syncAccountsButton")); }));
  click(QStringLiteral("syncAccountsButton"));
  ASSERT_TRUE(waitUntil([&] { return notices().contains(S::current().accountsSynced()); }, 20s));
  ASSERT_TRUE(waitUntil([&] { return enabled(QStringLiteral("syncAccountsButton")); }, 20s));
  EXPECT_EQ(server.countOf(FakeEndpoint::accounts), 1);
  EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM users WHERE username = 'admin'")).toInt(),
            1);
  EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM products")).toInt(),
            server.organization().products.size());
  EXPECT_EQ(scalar(QStringLiteral("SELECT password FROM staff_members WHERE id = 7")).toString(),
            QString::fromLatin1(kPin));
  EXPECT_EQ(test::badlyNamedControlsInEveryLanguage(*window), "");
  EXPECT_FALSE(log.contains(access));
  EXPECT_FALSE(log.contains(refresh));
}

// A press of Sync Accounts that cannot start a download says why, and leaves the button free.
TEST_F(SettingsLists, ASyncAccountsPressThatCannotStartSaysWhy) {
  open(Who::admin, 8);
  ASSERT_TRUE(waitUntil([&] { return shown(QStringLiteral("accountsEmpty")); }));
  // What the notice begins with.
  const auto pressed = [&](const QString& told) {
    NotificationQueue::instance().clear();
    click(QStringLiteral("syncAccountsButton"));
    EXPECT_TRUE(waitUntil([&] {
      const QStringList all = notices();
      return std::any_of(all.begin(), all.end(), [&](const QString& n) { return n.startsWith(told); });
    })) << told.toStdString() << " / " << notices().join(" | ").toStdString();
    ASSERT_TRUE(test::waitIdle());
    EXPECT_TRUE(enabled(QStringLiteral("syncAccountsButton")));
    EXPECT_EQ(server.countOf(FakeEndpoint::accounts), 0);
  };

  // The secure store cannot be read.
  auto& injector = appInjector();
  auto stored = injector.get<StorageHelper>();
  auto unreadable = std::make_shared<test::InMemorySecureStore>();
  unreadable->failReads = true;
  auto service = std::make_shared<SecureStorageService>(unreadable);
  EXPECT_ANY_THROW(test::await(service->initialize()));
  injector.registerSingleton<StorageHelper>(std::make_shared<StorageHelper>(service));
  pressed(S::current().errorOccurred(QString()).chopped(1));
  injector.registerSingleton<StorageHelper>(stored);

  // No access token.
  test::await(stored->removeSecure(QStringLiteral("accessToken")));
  pressed(S::current().terminalSignInDataMissing());
}

TEST_F(SettingsLists, AdminRefreshesTheStaffAndExportsThePins) {
  LogCapture log;
  open(Who::admin, 5);
  ASSERT_TRUE(waitUntil([&] { return text(QStringLiteral("staffCount")) == "1 Staff Member"; }));

  server.clearRequests();
  click(QStringLiteral("syncStaffButton"));
  window->click(find(QStringLiteral("syncStaffButton")));
  const int onServer = server.organization().staff.size();
  ASSERT_TRUE(waitUntil(
      [&] {
        return text(QStringLiteral("staffCount")) ==
               QStringLiteral("%1 Staff Members").arg(onServer);
      },
      20s));
  EXPECT_EQ(scalar(QStringLiteral("SELECT password FROM staff_members WHERE id = 7")).toString(),
            QString::fromLatin1(kPin))
      << "the PIN stored here is kept";
  EXPECT_EQ(server.countOf(FakeEndpoint::staff), 1) << "a second press while it runs is dropped";
  EXPECT_EQ(test::badlyNamedControlsInEveryLanguage(*window), "");

  type(QStringLiteral("staffSearch"), QStringLiteral("KARIMOVA"));
  ASSERT_TRUE(waitUntil([&] { return text(QStringLiteral("staffCount")) == "1 Staff Member"; }));
  type(QStringLiteral("staffSearch"), QStringLiteral("zz"));
  ASSERT_TRUE(waitUntil([&] { return shown(QStringLiteral("staffNoResults")); }));
  EXPECT_EQ(text(QStringLiteral("staffNoResultsQuery")), QStringLiteral("\"KARIMOVAzz\""));
  click(QStringLiteral("staffClearSearch"));
  ASSERT_TRUE(waitUntil([&] {
    return text(QStringLiteral("staffCount")) == QStringLiteral("%1 Staff Members").arg(onServer);
  }));

  click(QStringLiteral("generatePinListButton"));
  const QString path = folder.filePath(QStringLiteral("cashiers_list.txt"));
  ASSERT_TRUE(waitUntil([&] { return QFile::exists(path); }));
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QString list = QString::fromUtf8(file.readAll());
  EXPECT_TRUE(list.contains(QString::fromLatin1(kPin)));
  EXPECT_TRUE(list.contains(QStringLiteral("Karimova")));
  EXPECT_EQ(picker->calls, 1);
  EXPECT_FALSE(log.contains(QString::fromLatin1(kPin)));
  EXPECT_FALSE(log.contains(access));
  ASSERT_TRUE(waitUntil([&] {
    return notices().contains(
        S::current().fileSavedIn("cashiers_list.txt", QDir::toNativeSeparators(folder.path())));
  })) << notices().join(" | ").toStdString();

  // The actions and the cards fit the window in every language, on a tablet and a phone too:
  // nothing runs past its edges and no word of an action is cut.
  AppWidget& app = window->app();
  for (const QString language : {QStringLiteral("ru"), QStringLiteral("uz"), QStringLiteral("en")}) {
    test::await(app.theme()->changeLang(language));
    for (const QSize size : {QSize(1280, 800), QSize(800, 1280), QSize(400, 800)}) {
      SCOPED_TRACE(QStringLiteral("%1 %2").arg(language).arg(size.width()).toStdString());
      window->window()->resize(size);
      const bool narrow = size.width() < 800;
      if (narrow)
        app.router()->push(SettingsSectionRoute(SettingsSection::allStaff, {}, {}, {}));
      QQuickItem* content = nullptr;
      ASSERT_TRUE(waitUntil([&] {
        content = shownItem(QStringLiteral("staffSectionContent"));
        return content && shown(QStringLiteral("staffGrid")) &&
               (!narrow || settled(find(QStringLiteral("page_SettingsSectionRoute"))));
      }));
      ASSERT_TRUE(test::waitStill(window->window()));
      QStringList outside;
      QSet<int> cardColumns;
      QList<QQuickItem*> items{content};
      for (int i = 0; i < items.size(); ++i) {
        if (!items[i]->isVisible()) continue;
        items << items[i]->childItems();
        const QRectF r =
            items[i]->mapRectToScene(QRectF(0, 0, items[i]->width(), items[i]->height()));
        if (!items[i]->objectName().isEmpty() &&
            (r.left() < -0.5 || r.right() > size.width() + 0.5))
          outside << items[i]->objectName();
        if (items[i]->objectName().startsWith(QStringLiteral("staffCard_")))
          cardColumns << qRound(r.left());
      }
      EXPECT_EQ(outside, QStringList{});
      // One column of cards per 350 pixels of the window's width, at most four.
      EXPECT_EQ(cardColumns.size(), narrow ? 1 : std::min(4, size.width() / 350));
      EXPECT_EQ(test::cutTexts(content), QStringList{});
      if (narrow) {
        app.router()->pop();
        ASSERT_TRUE(waitUntil([&] { return !find(QStringLiteral("page_SettingsSectionRoute")); }));
      }
    }
  }
}

// The PIN list goes where the application's own folder picker shows, driven by keys as at a
// till's keyboard: a path typed without Enter is what Choose takes, a path with no folder behind
// it keeps Choose from saving until it is changed, and the notice names the folder the list went
// to.
TEST_F(SettingsLists, ThePinListGoesToTheFolderTypedIntoThePicker) {
  open(Who::admin, 5);
  appInjector().registerSingleton<FolderPicker>(std::make_shared<QmlFolderPicker>());
  test::await(window->app().theme()->changeLang(QStringLiteral("ru")));
  ASSERT_TRUE(waitUntil([&] { return shown(QStringLiteral("generatePinListButton")); }));
  const QDir dir(folder.path());
  ASSERT_TRUE(dir.mkpath(QStringLiteral("shop/pins")));
  const QString pins = QDir::toNativeSeparators(dir.filePath(QStringLiteral("shop/pins")));
  const QString missing = QDir::toNativeSeparators(dir.filePath(QStringLiteral("shop/gone")));
  QWindow* keys = window->window();
  const auto key = [&](int k, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    test::keyAt(keys, k, QString(), 150, modifiers);
  };
  const auto has = [&](const QString& name) {
    QQuickItem* item = shownItem(name);
    return item && item->hasActiveFocus();
  };
  // Tab from the path goes by Cancel to Choose; Space presses it.
  const auto choose = [&] {
    key(Qt::Key_Tab);
    key(Qt::Key_Tab);
    ASSERT_TRUE(waitUntil([&] { return has(QStringLiteral("folderPickerChoose")); }));
    key(Qt::Key_Space);
    test::keysHandedOn();
  };
  const auto pathField = [&] { return shownItem(QStringLiteral("folderPickerPath")); };
  const auto typeOver = [&](const QString& path) {
    key(Qt::Key_A, Qt::ControlModifier);
    test::typeAsAPerson(keys, path);
  };

  click(QStringLiteral("generatePinListButton"));
  ASSERT_TRUE(waitUntil([&] { return pathField() && test::inPlace(pathField()); }));
  const QString opened = pathField()->property("text").toString();
  window->click(pathField());
  ASSERT_TRUE(waitUntil([&] { return has(QStringLiteral("folderPickerPath")); }));

  SCOPED_TRACE("a path with no folder behind it");
  typeOver(missing);
  ASSERT_NO_FATAL_FAILURE(choose());
  ASSERT_TRUE(waitUntil([&] {
    return pathField() &&
           pathField()->property("errorText").toString() == S::current().noFolderAtPath(missing);
  }));
  EXPECT_FALSE(shownItem(QStringLiteral("folderPickerChoose"))->isEnabled())
      << "Choose waits for another path";
  EXPECT_TRUE(has(QStringLiteral("folderPickerPath"))) << "the keyboard is back in the path";
  saveShot(QStringLiteral("walk_pin_list_missing_path"), {1280, 800}, false, QStringLiteral("ru"));

  SCOPED_TRACE("a path typed without Enter");
  typeOver(pins);
  ASSERT_TRUE(waitUntil([&] {
    return pathField()->property("errorText").toString().isEmpty() &&
           shownItem(QStringLiteral("folderPickerChoose"))->isEnabled();
  })) << "a change of the path lets Choose try it";
  saveShot(QStringLiteral("walk_pin_list_typed_path"), {1280, 800}, false, QStringLiteral("ru"));
  ASSERT_NO_FATAL_FAILURE(choose());
  const QString list = dir.filePath(QStringLiteral("shop/pins/cashiers_list.txt"));
  ASSERT_TRUE(waitUntil([&] { return QFile::exists(list); })) << "not where the field said";
  EXPECT_FALSE(QFile::exists(QDir(opened).filePath(QStringLiteral("cashiers_list.txt"))))
      << "nothing in the folder the picker opened on";
  const QString told = S::current().fileSavedIn(QStringLiteral("cashiers_list.txt"), pins);
  ASSERT_TRUE(waitUntil([&] { return notices().contains(told); }))
      << notices().join(" | ").toStdString();
  saveShot(QStringLiteral("walk_pin_list_saved"), {1280, 800}, false, QStringLiteral("ru"));
}

TEST_F(SettingsLists, ACashierCannotReachTheStaffOrTheExport) {
  open(Who::cashier, 5);
  // The held index shows an empty area to a cashier.
  ASSERT_TRUE(waitUntil([&] { return shown(QStringLiteral("settingsTile_0")); }));
  EXPECT_FALSE(shown(QStringLiteral("settingsTile_5")));
  EXPECT_EQ(find(QStringLiteral("staffSectionContent")), nullptr);
  EXPECT_FALSE(shown(QStringLiteral("terminalInfoWidget")));

  // Nor through a section page reached directly in the narrow layout.
  window->window()->resize(400, 800);
  window->app().router()->push(SettingsSectionRoute(SettingsSection::allStaff, {}, {}, {}));
  ASSERT_TRUE(waitUntil([&] {
    auto* page = find(QStringLiteral("page_SettingsSectionRoute"));
    return page && settled(page);
  }));
  EXPECT_EQ(find(QStringLiteral("staffSectionContent")), nullptr);

  // And the export itself refuses anyone but an administrator.
  EXPECT_THROW(test::await(SettingsUtils::generateCashierList()), std::runtime_error);
  EXPECT_EQ(picker->calls, 0);
  EXPECT_FALSE(QFile::exists(folder.filePath(QStringLiteral("cashiers_list.txt"))));
}

TEST_F(SettingsLists, Screenshots) {
  test::OrganizationShape shape;
  shape.products = 80;
  server.serve(test::FakeOrganization::generate(shape));
  server.organization().staff.append(signedInMember());
  open(Who::admin, 4);
  AppWidget& app = window->app();

  // Everything downloaded once, so that every list has rows.
  click(QStringLiteral("syncProductsButton"));
  ASSERT_TRUE(waitUntil([&] { return shown(QStringLiteral("productsPagination")); }, 20s));
  SettingsSectionIndex::instance().setSelectedSectionIndex(8);
  click(QStringLiteral("syncAccountsButton"));
  ASSERT_TRUE(waitUntil([&] { return shown(QStringLiteral("accountRow_1")); }, 20s));
  ASSERT_TRUE(waitUntil([&] { return enabled(QStringLiteral("syncAccountsButton")); }, 20s));
  SettingsSectionIndex::instance().setSelectedSectionIndex(7);
  click(QStringLiteral("syncPriceTypesButton"));
  ASSERT_TRUE(waitUntil([&] { return shown(QStringLiteral("priceTypeRow_1")); }, 20s));
  NotificationQueue::instance().clear();

  const QStringList languages = test::shotLanguages({QStringLiteral("en"), QStringLiteral("ru")});
  const QList<QSize> sizes = test::shotSizesWithAPhone();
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
        for (const int section : {4, 7, 8, 5}) {
          const QString name = QStringLiteral("list_section%1").arg(section);
          if (narrow) {
            // The narrow menu offers the products and the staff only.
            if (section == 7 || section == 8) continue;
            app.router()->push(
                SettingsSectionRoute(static_cast<SettingsSection>(section), {}, {}, {}));
            ASSERT_TRUE(waitUntil([&] {
              auto* page = find(QStringLiteral("page_SettingsSectionRoute"));
              return page && settled(page);
            }));
          } else {
            SettingsSectionIndex::instance().setSelectedSectionIndex(section);
          }
          ASSERT_TRUE(waitUntil([&] {
            return shown(QStringLiteral("productsTable")) || shown(QStringLiteral("staffGrid")) ||
                   shown(QStringLiteral("priceTypesTable")) ||
                   shown(QStringLiteral("accountsTable"));
          }));
          saveShot(name, size, dark, language);
          // No price, bar code or heading of the tables is cut, not even on a phone.
          for (const char* table : {"productsTable", "priceTypesTable", "accountsTable"})
            EXPECT_EQ(test::cutTexts(shownItem(QString::fromLatin1(table))), QStringList{})
                << name.toStdString() << " " << size.width() << " " << language.toStdString();
          if (narrow) {
            app.router()->pop();
            ASSERT_TRUE(
                waitUntil([&] { return !find(QStringLiteral("page_SettingsSectionRoute")); }));
          }
        }
      }
    }
  }
}

}  // namespace
