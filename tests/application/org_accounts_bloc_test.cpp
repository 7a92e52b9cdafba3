// The organisation's money accounts read from the local store.
// ctest-label: integration

#include "application/org_accounts/org_accounts_bloc.h"

#include <gtest/gtest.h>

#include "infrastructure/organizations/organization_local_repository.h"
#include "support/async.h"
#include "support/qt_gtest_printers.h"
#include "support/temp_app_database.h"

using namespace kelvu;
using test::waitUntil;

namespace {

// One bloc over one temporary database goes through four loads: an empty table, two saved
// accounts, a failing query and a recovery. Each phase compares against what the previous one
// left, so their order matters.
TEST(OrgAccountsBloc, LoadsTheStoredAccountsAndKeepsThemThroughAFailure) {
  test::TempAppDatabase tdb;
  auto bloc =
      std::make_shared<OrgAccountsBloc>(std::make_shared<OrganizationLocalRepository>(tdb.db));
  // An empty result has the same accounts and error as a bloc that never loaded, so the first wait
  // also needs at least one state change as proof that the load ran.
  int changes = 0;
  QObject::connect(bloc.get(), &BlocBase::stateChanged, [&] { ++changes; });
  bloc->started();
  ASSERT_TRUE(waitUntil([&] { return changes >= 1 && !bloc->isLoading(); }));
  EXPECT_TRUE(bloc->state().accounts.isEmpty());
  EXPECT_FALSE(bloc->state().errorMessage.has_value());

  // Saved through a second repository on the same database; the bloc is asked to load again before
  // the rows are expected.
  test::await(OrganizationLocalRepository(tdb.db).saveAccounts(
      {OrgAccount{1, QStringLiteral("Cash desk"), 0}, OrgAccount{2, QStringLiteral("Bank"), 1}}));
  bloc->started();
  ASSERT_TRUE(waitUntil([&] { return bloc->state().accounts.size() == 2 && !bloc->isLoading(); }));
  EXPECT_EQ(bloc->accountsForView()[1].toMap().value("name"), "Bank");

  const auto before = bloc->state().accounts;
  // Renaming makes the query fail but keeps the rows, so renaming back restores exactly the list
  // held in before.
  tdb.exec(QStringLiteral("ALTER TABLE accounts RENAME TO accounts_aside"));
  bloc->started();
  ASSERT_TRUE(waitUntil([&] { return !bloc->errorMessage().isEmpty() && !bloc->isLoading(); }));
  EXPECT_TRUE(bloc->errorMessage().contains(QStringLiteral("accounts")))
      << bloc->errorMessage().toStdString();
  EXPECT_EQ(bloc->state().accounts, before);

  // The next load clears the message as it begins.
  tdb.exec(QStringLiteral("ALTER TABLE accounts_aside RENAME TO accounts"));
  bloc->started();
  ASSERT_TRUE(waitUntil([&] { return bloc->errorMessage().isEmpty() && !bloc->isLoading(); }));
  EXPECT_EQ(bloc->state().accounts, before);
}

}  // namespace
