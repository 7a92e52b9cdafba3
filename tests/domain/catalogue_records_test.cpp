// The records of the catalogue, payment methods and organisations: the defaults they arrive
// with, their status codes, equality and text forms.

#include <gtest/gtest.h>

#include <QSet>

#include "domain/organizations/organization.h"
#include "domain/payment_methods/payment_method.h"
#include "domain/products/product_with_price.h"
#include "domain/products/remote_catalogue.h"
#include "support/qt_gtest_printers.h"

using namespace kelvu;

namespace {

// Equality and hash have to agree, because a QSet relies on both: equal rows must hash alike or
// the set would keep duplicates.
TEST(CatalogueRecords, ProductsWithPriceCompareAndHashByEveryField) {
  const ProductWithPrice a{1,    "Tea", "", 3, std::nullopt, 1000.0, 900.0, true, 4.0,
                           "47", false, 0,  2, true};
  ProductWithPrice sameRow = a;
  ProductWithPrice otherType = a;
  // The same product under another price type is a different value, even though its id and name
  // match.
  otherType.priceTypeId = 5;
  otherType.effectivePrice = 950.0;
  EXPECT_EQ(a, sameRow);
  EXPECT_EQ(qHash(a), qHash(sameRow));
  EXPECT_NE(a, otherType);
  // Three values go in and two remain, as the copy falls together with its original.
  EXPECT_EQ(QSet<ProductWithPrice>({a, sameRow, otherType}).size(), 2);
  EXPECT_TRUE(
      a.toString().startsWith("ProductWithPrice(id: 1, name: Tea, description: , "
                              "categoryId: 3, image: null, defaultPrice: "));
  EXPECT_TRUE(a.toString().endsWith("priceTypeId: 2, isCustomPrice: true)"));
}

// Default-constructed records stand for replies that lack the fields. Changing a default here
// changes how such a reply is understood.
TEST(CatalogueRecords, ValuesTheServerLeavesOutArriveEmptyOrOff) {
  const RemoteProductEntity product;
  EXPECT_FALSE(product.status);  // never offered for sale
  EXPECT_FALSE(product.isDeleted);
  EXPECT_EQ(product.category, std::nullopt);
  EXPECT_TRUE(product.mainImage.isEmpty());
  EXPECT_EQ(RemoteProductPriceTypeEntity().orgPriceType, (RemoteOrgPriceTypeEntity{0, "", false}));
  EXPECT_EQ(RemotePaymentMethodsEntity().defaultMethod, false);

  const AboutSyncDataEntity about;
  // Not everything defaults to off: the last value, 3, is the one setting with a working default.
  EXPECT_EQ(about.orgSettings, (OrgSettings{false, false, false, 3}));
  EXPECT_EQ(about.orderChequeConfig, (OrderChequeConfigEntity{"", ""}));
}

// The two readers agree on the known codes 1, 0 and -1 but not on others: code 2 becomes inactive
// when it comes from the server and onModerate when it comes from the table.
TEST(CatalogueRecords, OrganisationStatusCodesOfTheServerAndOfTheTable) {
  struct Case {
    qint64 code;
    OrganizationStatus fromServer;
    OrganizationStatus fromTable;
  };
  const Case cases[] = {
      {1, OrganizationStatus::active, OrganizationStatus::active},
      {0, OrganizationStatus::inactive, OrganizationStatus::inactive},
      {-1, OrganizationStatus::onModerate, OrganizationStatus::onModerate},
      {2, OrganizationStatus::inactive, OrganizationStatus::onModerate},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    EXPECT_EQ(organizationStatusFromServer(c.code), c.fromServer);
    EXPECT_EQ(organizationStatusFromStored(c.code), c.fromTable);
  }
  // Each status has to survive being written as a code and read back from the table.
  for (auto s :
       {OrganizationStatus::inactive, OrganizationStatus::active, OrganizationStatus::onModerate})
    EXPECT_EQ(organizationStatusFromStored(organizationStatusCode(s)), s);

  // The row holds plain columns: the code -1 becomes a status, and the three flags and the 7 are
  // gathered into the nested settings.
  const LOrganization row{4, "Shop", -1, true, false, true, std::nullopt, std::nullopt, 7};
  EXPECT_EQ(Organization::fromRow(row).toString(),
            "Organization(id: 4, name: Shop, status: OrganizationStatus.onModerate, orgSettings: "
            "OrgSettings(hasClients: true, multiBuyer: false, customizeCartPrice: true, "
            "appSyncInterval: 7))");
  // The text "dark" turns into the flag true, and neither "a" nor "b" is carried over.
  EXPECT_EQ(PosTerminal::fromRow(Terminal{9, "Till", "dark", "a", "b"}),
            (PosTerminal{9, "Till", true, ""}));
}

// withAmount() returns a changed copy, so the constant original can be reused. Setting the amount
// it already has gives an equal value.
TEST(CatalogueRecords, PaymentMethodsPrintAndCompareByValue) {
  const PaymentMethod cash{4, "Cash", 0, 0.0, true};
  EXPECT_EQ(cash.toString(),
            "PaymentMethod(id: 4, name: Cash, paymentType: 0, amount: 0.0, defaultMethod: true)");
  EXPECT_EQ(cash.withAmount(0.0), cash);
  EXPECT_NE(cash.withAmount(10.5), cash);
  EXPECT_EQ(qHash(cash), qHash(PaymentMethod{4, "Cash", 0, 0.0, true}));
  EXPECT_EQ(RemotePaymentMethodsEntity({8, "Card", 1, true}).toString(),
            "RemotePaymentMethodsEntity(id: 8, name: Card, type: 1, defaultMethod: true)");
}

}  // namespace
