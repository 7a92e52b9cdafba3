// ctest-label: integration
#include "application/login_sync/login_sync_bloc.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "infrastructure/datasources/app_database.h"
#include "infrastructure/datasources/migrations/schema_migrations.h"
#include "support/api_harness.h"
#include "support/temp_app_database.h"

using namespace kelvu;
using namespace kelvu::test;
using namespace std::chrono_literals;

namespace {

// Runs LoginSyncBloc against a fake server and a temporary documents directory, and checks the
// database file it puts there and the terminal row it writes. A test sets up the reply with serve,
// builds the bloc with makeBloc, adds an event and polls until the state and the file agree,
// because the work goes on after add returns. makeBloc also fills the database member, which the
// terminal test queries, so it has to come first.
class LoginSyncBlocTest : public ::testing::Test {
 protected:
  std::shared_ptr<LoginSyncBloc> makeBloc() {
    AppDatabaseOptions options;
    options.documentsDir = docs.path();
    options.schema = db::appSchemaHooks({db::migrationSyncRequester(api.settings)});
    options.keyDerivationRounds = kTestKeyDerivationRounds;
    database = std::make_shared<AppDatabase>(options);
    return std::make_shared<LoginSyncBloc>(appInjector().get<IAuthRemoteRepository>(), database,
                                           docs.path());
  }
  void serve(FakeReply reply) {
    api.server.route(
        "GET", QRegularExpression("^/files/db\\.sqlite$"),
        [reply](const FakeRequest&) { return reply; }, false);
  }
  // The marker for a file that cannot be opened keeps a missing file apart from an empty one.
  QByteArray read(const char* name) const {
    QFile f(QDir(docs.path()).filePath(name));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<absent>");
  }
  // Not loading is also true before the event is handled, so a failure or a replaced file is
  // required too. This works only if db.sqlite held old beforehand; a missing file would count as
  // settled at once.
  bool settled(const LoginSyncBloc& bloc) const {
    return !bloc.state().isLoading && (bloc.state().isFailure || read("db.sqlite") != "old");
  }

  ApiHarness api;
  QTemporaryDir docs;
  std::shared_ptr<AppDatabase> database;
};

TEST_F(LoginSyncBlocTest, PlacesTheDownloadedFileAndReportsProgress) {
  const QByteArray file(512 * 1024, 'd');
  serve(FakeReply::text(file, "application/octet-stream"));
  auto bloc = makeBloc();
  QList<double> percents;
  // Collects the percentage at each state change, so the test can check that progress never runs
  // backwards.
  QObject::connect(bloc.get(), &BlocBase::stateChanged,
                   [&] { percents.append(bloc->state().downloadPercent); });

  bloc->add(login_sync_event::StartedSyncingDatabase{});
  // The file is compared as well, since the bloc is not loading before it starts either.
  ASSERT_TRUE(waitUntil([&] { return !bloc->state().isLoading && read("db.sqlite") == file; }));
  // Lets events still in the queue run first, so that a late progress report would show in the
  // checks below.
  ASSERT_TRUE(test::waitIdle());

  EXPECT_FALSE(bloc->state().isFailure);
  EXPECT_FALSE(bloc->state().isLoading) << "a late progress report reopened the loading state";
  EXPECT_EQ(bloc->state().downloadPercent, 100.0);
  EXPECT_TRUE(std::is_sorted(percents.begin(), percents.end()));
  EXPECT_FALSE(QFile::exists(QDir(docs.path()).filePath("tempDB.sqlite")));
}

TEST_F(LoginSyncBlocTest, FailedOrLengthlessDownloads) {
  // Without a length no percentage can be worked out, so progress stays at 0 although the download
  // succeeds. A 404 has to leave the old file untouched.
  struct Case {
    const char* name;
    FakeReply reply;
    bool fails;
  } cases[] = {
      {"no length",
       [] {
         auto r = FakeReply::text("new", "application/octet-stream");
         r.withoutLength = true;
         return r;
       }(),
       false},
      {"not found", FakeReply::detail(404, "gone"), true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    {
      // The inner block closes the file, which flushes old to disk before the bloc starts.
      QFile old(QDir(docs.path()).filePath("db.sqlite"));
      ASSERT_TRUE(old.open(QIODevice::WriteOnly));
      old.write("old");
    }
    api.server.clearFaults();
    // The fault answers in place of the route: the first case ends with new in the file, not
    // unused.
    api.server.addFault("/files/", FakeFault{c.reply});
    serve(FakeReply::text("unused", "application/octet-stream"));
    auto bloc = makeBloc();
    bloc->add(login_sync_event::StartedSyncingDatabase{});
    ASSERT_TRUE(waitUntil([&] { return settled(*bloc); }));
    EXPECT_EQ(bloc->state().isFailure, c.fails);
    EXPECT_EQ(bloc->state().downloadPercent, 0.0);
    EXPECT_EQ(read("db.sqlite"), c.fails ? QByteArray("old") : QByteArray("new"));
    if (c.fails) EXPECT_FALSE(bloc->state().errorMessage.isEmpty());
  }
}

TEST_F(LoginSyncBlocTest, WritesTheDemonstrationTerminal) {
  auto bloc = makeBloc();
  bloc->add(login_sync_event::CreatedTerminalAndUser{});
  ASSERT_TRUE(waitUntil([&] {
    return await(database->run(
               [](db::Connection& c) { return c.select("SELECT id FROM terminals").size(); })) == 1;
  }));
  // The row can be visible before the bloc has reported the end of its work, so the flag is
  // awaited separately.
  ASSERT_TRUE(waitUntil([&] { return !bloc->state().creatingUser; }));
  const auto row = await(database->run(
      [](db::Connection& c) { return *c.selectOne("SELECT * FROM terminals WHERE id = 0"); }));
  EXPECT_EQ(row.value("name").toString(), "Test Account");
  EXPECT_EQ(row.value("theme_mode").toString(), "white");
  EXPECT_EQ(row.value("product_layout_type").toString(), "product_grid_small");
  EXPECT_EQ(LoginSyncState{}.toString(), "LoginSyncState");
  // Two events built separately compare equal, so equality goes by their content.
  EXPECT_EQ(LoginSyncEvent(login_sync_event::WatchDownloadProcess{12.5}),
            LoginSyncEvent(login_sync_event::WatchDownloadProcess{12.5}));
}

}  // namespace
