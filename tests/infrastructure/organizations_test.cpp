// Organisations and accounts in the local tables: two-sided results instead of raised
// failures, and updates in place that keep the organisation's payment methods.
// ctest-label: integration

#include <gtest/gtest.h>

#include "infrastructure/organizations/organization_local_repository.h"
#include "infrastructure/products/products_dao.h"
#include "support/async.h"
#include "support/catalogue_db.h"
#include "support/qt_gtest_printers.h"

using namespace kelvu;
using kelvu::test::await;

namespace {

// Exercises the local repository against a test database, awaiting each call before the next so
// that later reads see what was written. Organisation calls return a result that holds either a
// value or an error, and the tests check which before they use it; saving accounts raises an
// exception instead. Rows for insertion are companions with only some columns set, and the rest
// come from the table's defaults. Several tests read back after a failed write to show that
// nothing of it was kept.
OrganizationsCompanion listed(qint64 id, const QString& name, qint64 status) {
  OrganizationsCompanion o;
  o.id = id;
  o.name = name;
  o.status = status;
  return o;
}

class OrganizationsTest : public ::testing::Test {
 protected:
  // Must stay above repository, which is built from t.db; members are built in this order and
  // destroyed in reverse, so the database outlives its user.
  test::TestDatabase t;
  OrganizationLocalRepository repository{t.db};
};

TEST_F(OrganizationsTest, FirstDownloadRowsStartWithDefaultsAndReadBack) {
  auto chosen = listed(1, QStringLiteral("Shop"), 1);
  chosen.hasClients = true;
  chosen.multiBuyer = true;
  ASSERT_TRUE(await(repository.insertOrganizationsList(
                        {chosen, listed(2, QStringLiteral("Moderated"), -1)}))
                  .isOk());

  const auto one = await(repository.getOrganization(1));
  ASSERT_TRUE(one.isOk());
  // Only the two flags set above differ from the defaults: the third flag is false, both images
  // are null and the sync interval is 3.
  const LOrganization expected{
      1, QStringLiteral("Shop"), 1, true, true, false, std::nullopt, std::nullopt, 3};
  EXPECT_EQ(one.value(), expected);
  // A row that does not exist is a success holding nullopt, not an error, so callers have to check
  // both layers.
  const auto missing = await(repository.getOrganization(3));
  ASSERT_TRUE(missing.isOk());
  EXPECT_EQ(missing.value(), std::nullopt);

  const auto all = await(repository.getAllOrganizations());
  ASSERT_TRUE(all.isOk());
  ASSERT_EQ(all.value().size(), 2);
  // The row keeps the raw number; fromRow turns the stored -1 into onModerate.
  EXPECT_EQ(Organization::fromRow(all.value()[1]).status, OrganizationStatus::onModerate);
  EXPECT_EQ(Organization::fromRow(all.value()[0]).orgSettings, (OrgSettings{true, true, false, 3}));
}

TEST_F(OrganizationsTest, ASecondInsertOfTheSameListFailsAndKeepsTheFirstRows) {
  const QList<OrganizationsCompanion> list = {listed(1, QStringLiteral("A"), 1),
                                              listed(2, QStringLiteral("B"), 1)};
  ASSERT_TRUE(await(repository.insertOrganizationsList(list)).isOk());
  auto again = list;
  again[0].name = QStringLiteral("A changed");
  // The new row 3 stands before the duplicates, so it could be written before id 1 fails. Finding
  // two rows afterwards shows that the list is inserted as a whole or not at all.
  again.prepend(listed(3, QStringLiteral("C"), 1));
  const auto result = await(repository.insertOrganizationsList(again));
  ASSERT_TRUE(result.hasError());
  EXPECT_TRUE(result.error().message().contains(QStringLiteral("UNIQUE constraint failed")));
  const auto all = await(repository.getAllOrganizations());
  ASSERT_EQ(all.value().size(), 2);
  EXPECT_EQ(all.value()[0].name, QStringLiteral("A"));
}

TEST_F(OrganizationsTest, UpsertUpdatesInPlaceAndKeepsPaymentMethodsAndImages) {
  ASSERT_TRUE(
      await(repository.insertOrganizationsList({listed(1, QStringLiteral("A"), 1)})).isOk());
  ProductsDao dao(t.db);
  // A payment method tied to organisation 1. The count at the end would show its loss if the
  // upsert removed the organisation's row and wrote it again.
  await(dao.insertAllPaymentMethodsBatch({{5, QStringLiteral("Cash"), 0, true}}, 1));

  // The first value() opens the result, the second the optional row inside it.
  LOrganization row = await(repository.getOrganization(1)).value().value();
  row = row.withAppSyncInterval(10)
            .withHasClients(true)
            .withMainLogo(QStringLiteral("top.png"))
            .withBottomImage(QStringLiteral("bottom.png"));
  ASSERT_TRUE(await(repository.upsertOrganization(row)).isOk());
  // Null images leave the stored ones as they are.
  ASSERT_TRUE(await(repository.upsertOrganization(
                        row.withCustomizeCartPrice(true).withMainLogo(std::nullopt)))
                  .isOk());

  // The interval of 10 comes from the first upsert and the cart flag from the second. The logo
  // survives although the second passed null, so an upsert cannot be used to clear a stored image.
  const auto stored = await(repository.getOrganization(1)).value().value();
  EXPECT_EQ(stored.appSyncInterval, 10);
  EXPECT_TRUE(stored.customizeCartPrice);
  EXPECT_EQ(stored.mainLogo, QStringLiteral("top.png"));
  EXPECT_EQ(stored.bottomImage, QStringLiteral("bottom.png"));
  EXPECT_EQ(t.scalar(QStringLiteral("SELECT COUNT(*) FROM org_payment_methods")).toInt(), 1);

  // Id 9 is not in the table yet, so the same call inserts it and the number of organisations
  // grows from one to two.
  const LOrganization fresh{
      9, QStringLiteral("New"), 0, false, false, false, std::nullopt, std::nullopt, 3};
  ASSERT_TRUE(await(repository.upsertOrganization(fresh)).isOk());
  EXPECT_EQ(await(repository.getAllOrganizations()).value().size(), 2);
}

TEST_F(OrganizationsTest, DatabaseFailuresComeBackAsValues) {
  t.exec(QStringLiteral("DROP TABLE org_payment_methods"));
  t.exec(QStringLiteral("DROP TABLE organizations"));
  const auto one = await(repository.getOrganization(1));
  ASSERT_TRUE(one.hasError());
  // The message is SQLite's own text with nothing added, so it names the table that was not found.
  EXPECT_EQ(one.error().message(), QStringLiteral("no such table: organizations"));
  EXPECT_TRUE(await(repository.getAllOrganizations()).hasError());
  // Writes must report the lost table as a value too; an exception escaping here would end the
  // test.
  EXPECT_TRUE(
      await(repository.upsertOrganization(LOrganization{1, QStringLiteral("A"), 1})).hasError());
  EXPECT_TRUE(
      await(repository.insertOrganizationsList({listed(1, QStringLiteral("A"), 1)})).hasError());
}

TEST_F(OrganizationsTest, AccountsAreReplacedAsAWholeOrNotAtAll) {
  await(repository.saveAccounts({{1, QStringLiteral("Main"), 1}, {2, QStringLiteral("Bank"), 2}}));
  EXPECT_EQ(await(repository.getAccounts()),
            (QList<OrgAccount>{{1, QStringLiteral("Main"), 1}, {2, QStringLiteral("Bank"), 2}}));

  // A duplicate id fails the insert; the deletion before it is rolled back too.
  EXPECT_THROW(
      await(repository.saveAccounts({{3, QStringLiteral("X"), 1}, {3, QStringLiteral("Y"), 1}})),
      LocalFailureException);
  // The first row with id 3 was acceptable by itself, yet it is not kept: the two earlier accounts
  // are back, so deletion and inserts share one transaction.
  EXPECT_EQ(await(repository.getAccounts()).size(), 2);

  // An empty list is a valid replacement: the old accounts are deleted and nothing takes their
  // place.
  await(repository.saveAccounts({}));
  EXPECT_TRUE(await(repository.getAccounts()).isEmpty());
}

}  // namespace
