// A first download killed in the middle of the products leaves a terminal that is not set up,
// and the next download over the same database and settings completes with every record once.
// ctest-label: integration
#include <gtest/gtest.h>
#include <signal.h>

#include <QCoreApplication>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <cstdlib>

#include "core/injector.h"
#include "core/storage/storage_helper.h"
#include "support/async.h"
#include "support/fake_server/fake_back_office.h"
#include "support/first_download_rig.h"

using namespace kelvu;
using namespace kelvu::test;
using namespace std::chrono_literals;

namespace {

const char* const kFolderVariable = "KELVU_FIRST_DOWNLOAD_CHILD_DIR";
const char* const kApiVariable = "KELVU_FIRST_DOWNLOAD_CHILD_API";
const char* const kAccessVariable = "KELVU_FIRST_DOWNLOAD_CHILD_ACCESS";
const char* const kRefreshVariable = "KELVU_FIRST_DOWNLOAD_CHILD_REFRESH";

// The child: a first download of organisation 1 that the test kills. It runs before main()
// when the test starts it, so it never shows up among the tests.
void downloadUntilKilled(const QString& folder) {
  int argc = 1;
  char name[] = "first_download_child";
  char* argv[] = {name, nullptr};
  QCoreApplication app(argc, argv);
  auto settings = settingsFileIn(folder);
  useBackOffice(settings, qEnvironmentVariable(kApiVariable));
  FirstDownloadRig rig(settings, folder);
  const Tokens tokens{qEnvironmentVariable(kRefreshVariable),
                      qEnvironmentVariable(kAccessVariable)};
  auto bloc = rig.makeBloc();
  FirstDownloadRig::runToTheEnd(*bloc, FirstDownloadRig::choose(tokens, 1), false, 10min);
}

const bool g_child = [] {
  const QString folder = qEnvironmentVariable(kFolderVariable);
  if (folder.isEmpty()) return false;
  downloadUntilKilled(folder);
  std::_Exit(1);
}();

bool isLaterProductPage(const FakeRequest& r) {
  return r.path.contains(FakeEndpoint::products) && r.query.queryItemValue("offset").toInt() > 0;
}

TEST(FirstDownloadCrash, AKilledDownloadLeavesTheTerminalUnsetAndTheNextOneStoresEverythingOnce) {
  QTemporaryDir dir;
  FakeBackOffice server;
  server.serve(FakeOrganization::generate({.products = 1200, .categories = 6, .customers = 60}));
  const auto pair = server.issueTokens();
  // The later product pages never come while the child lives.
  server.addFault(FakeEndpoint::products, {.delay = 10min, .when = isLaterProductPage});

  QProcess child;
  auto env = QProcessEnvironment::systemEnvironment();
  env.insert(kFolderVariable, dir.path());
  env.insert(kApiVariable, server.baseUrl());
  env.insert(kAccessVariable, pair.access);
  env.insert(kRefreshVariable, pair.refresh);
  child.setProcessEnvironment(env);
  child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  child.setStandardOutputFile(QProcess::nullDevice());
  child.start(QCoreApplication::applicationFilePath(), {});
  ASSERT_TRUE(child.waitForStarted());
  const bool inProducts = waitUntil(
      [&] {
        for (const auto& r : server.requests())
          if (isLaterProductPage(r)) return true;
        return child.state() == QProcess::NotRunning;
      },
      120s);
  ::kill(pid_t(child.processId()), SIGKILL);
  ASSERT_TRUE(child.waitForFinished(10000));
  ASSERT_TRUE(inProducts);
  ASSERT_EQ(child.exitStatus(), QProcess::CrashExit);
  server.clearFaults();

  auto settings = settingsFileIn(dir.path());
  // Not set up: the start-up check would send this terminal to the sign-in again.
  EXPECT_EQ(settings->getInt("selectedOrganizationId"), std::nullopt);
  EXPECT_EQ(settings->getInt("selectedPosTerminalId"), std::nullopt);
  EXPECT_EQ(settings->getString("accessToken"), std::nullopt);

  useBackOffice(settings, server.baseUrl());
  const auto undo = qScopeGuard([] { appInjector().reset(); });
  FirstDownloadRig rig(settings, dir.path());
  auto bloc = rig.makeBloc();
  ASSERT_TRUE(FirstDownloadRig::runToTheEnd(
      *bloc, FirstDownloadRig::choose(Tokens{pair.refresh, pair.access}, 1)));
  ASSERT_TRUE(bloc->state().isAllDataSaved) << bloc->state().toString().toStdString();
  EXPECT_EQ(settings->getInt("selectedOrganizationId"), 1);

  const auto& org = server.organization();
  const auto once = [&](const QString& table, const QString& key) {
    return rig.scalar(QStringLiteral("SELECT COUNT(DISTINCT %1) FROM %2").arg(key, table))
        .toLongLong();
  };
  EXPECT_EQ(rig.count("products"), org.products.size());
  EXPECT_EQ(once("products", "id"), org.products.size());
  EXPECT_EQ(rig.count("categories"), org.categories.size());
  EXPECT_EQ(rig.count("clients"), org.customers.size());
  EXPECT_EQ(once("clients", "external_id"), org.customers.size());
  EXPECT_EQ(rig.count("staff_members"), org.staff.size());
  EXPECT_EQ(rig.count("users"), org.staff.size());
  EXPECT_EQ(rig.count("organizations"), 1);
}

}  // namespace
