// The payment methods offered for an order: the organisation's stored methods and the two
// customer methods, in their fixed order.
// ctest-label: integration

#include <gtest/gtest.h>

#include "generated/messages.h"
#include "infrastructure/payment_methods/payment_methods_local_repository.h"
#include "infrastructure/products/products_dao.h"
#include "support/async.h"
#include "support/catalogue_db.h"
#include "support/qt_gtest_printers.h"

using namespace kelvu;
using kelvu::test::await;

namespace {

// Checks which payment methods the local repository offers for an organisation, and in what order.
// The fixture stores organisations by SQL and their methods through ProductsDao, then reads them
// back through the repository; all three work on t.db, so t has to be declared before the other
// two. The names of the customer methods depend on the loaded language, which is shared by the
// whole process, so English is loaded before and after each test.
class PaymentMethodsTest : public ::testing::Test {
 protected:
  PaymentMethodsTest() { S::load(QStringLiteral("en")); }
  ~PaymentMethodsTest() override { S::load(QStringLiteral("en")); }

  void organization(qint64 id, bool hasClients) {
    t.exec(QStringLiteral("INSERT INTO organizations (id, name, status, has_clients) VALUES (?, "
                          "'Org', 1, ?)"),
           {id, hasClients ? 1 : 0});
  }
  void methods(qint64 orgId, const QList<RemotePaymentMethodsEntity>& list) {
    await(dao.insertAllPaymentMethodsBatch(list, orgId));
  }
  QList<QString> names(qint64 orgId) {
    QList<QString> out;
    for (const auto& m : await(repository.getPaymentMethods(orgId))) out << m.name;
    return out;
  }

  test::TestDatabase t;
  ProductsDao dao{t.db};
  PaymentMethodsLocalRepository repository{t.db};
};

const QList<RemotePaymentMethodsEntity> kStored = {{3, QStringLiteral("Card"), 0, false},
                                                   {4, QStringLiteral("Cash"), 0, true},
                                                   {5, QStringLiteral("Transfer"), 0, false}};

TEST_F(PaymentMethodsTest, OwnMethodsComeDefaultsFirstThenDebtAndBalanceForCustomers) {
  organization(1, false);
  organization(2, true);
  organization(3, true);
  methods(1, kStored);
  // Ids are the server's, unique across organisations.
  methods(2, {{13, QStringLiteral("Card"), 0, false},
              {14, QStringLiteral("Cash"), 0, true},
              {16, QStringLiteral("Click"), 1, true}});

  struct Case {
    qint64 org;
    QList<QString> expected;
  };
  // Stored as Card, Cash, Transfer; Cash is the default and moves to the front, while the other
  // two keep their order.
  const Case cases[] = {
      {1, {"Cash", "Card", "Transfer"}},
      {3, {"Debt", "Balance"}},  // customers but no stored method
      {42, {}},                  // no organisation row: its stored methods only, here none
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.org);
    EXPECT_EQ(names(c.org), c.expected);
  }

  const auto withClients = await(repository.getPaymentMethods(2));
  // Three stored methods plus the two customer ones, which take the last places, at 3 and 4.
  ASSERT_EQ(withClients.size(), 5);
  EXPECT_EQ(withClients[3], (PaymentMethod{-1, QStringLiteral("Debt"), 2, 0.0, false}));
  EXPECT_EQ(withClients[4], (PaymentMethod{0, QStringLiteral("Balance"), 1, 0.0, false}));
  EXPECT_TRUE(withClients[0].defaultMethod);
}

// Shows that the order goes by more than the default flag: "Server zero" is a default, yet its id
// 0 puts it after Card and after Debt, whose id is -1.
TEST_F(PaymentMethodsTest, StoredMethodsWithCustomerIdsSortAmongTheCustomerMethods) {
  organization(1, true);
  methods(1, {{0, QStringLiteral("Server zero"), 0, true}, {7, QStringLiteral("Card"), 0, false}});
  // The stored id 0 and the balance method tie; the stored row keeps its place before it.
  EXPECT_EQ(names(1), (QList<QString>{"Card", "Debt", "Server zero", "Balance"}));
}

TEST_F(PaymentMethodsTest, CustomerMethodsAreNamedInTheCurrentLanguage) {
  organization(1, true);
  S::load(QStringLiteral("ru"));
  // The names are read while Russian is loaded; the later call for English has to ask the
  // repository again, which shows that they are not fixed when it is built.
  const auto russian = names(1);
  S::load(QStringLiteral("en"));
  EXPECT_NE(russian, names(1));
  // The elements of a braced list are evaluated from left to right, so Russian is loaded again
  // before balance() is asked for. The fixture's destructor returns to English.
  EXPECT_EQ(russian, (QList<QString>{S::load(QStringLiteral("ru")).debt(), S().balance()}));
}

TEST_F(PaymentMethodsTest, ServerMethodsAreStoredWithAllFiveColumnsAndReplacedById) {
  organization(1, false);
  RemotePaymentMethodsEntity missingDefault;  // the server left "default" out
  missingDefault.id = 8;
  missingDefault.name = QStringLiteral("Voucher");
  missingDefault.type = 0;
  methods(1, {missingDefault});
  // The same id stored a second time must leave one row with the new name and flag, not two rows.
  methods(1, {{8, QStringLiteral("Voucher 2"), 0, true}});
  const auto rows = t.rows(QStringLiteral("SELECT * FROM org_payment_methods"));
  ASSERT_EQ(rows.size(), 1);
  EXPECT_EQ(OrgPaymentMethod::fromRow(rows.first()),
            (OrgPaymentMethod{8, 1, QStringLiteral("Voucher 2"), 0, true}));
  // A missing default is written as false and marked present, so the column gets a value instead
  // of being left out of the insert.
  EXPECT_FALSE(missingDefault.toCompanion(1).defaultMethod.value());
  EXPECT_TRUE(missingDefault.toCompanion(1).defaultMethod.present());
}

}  // namespace
