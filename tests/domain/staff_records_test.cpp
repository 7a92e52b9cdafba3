/*
 * Checks how staff and customer records compare, hash and print, and how full names, avatar
 * addresses and local ids are derived from their fields. The tests build records in memory, change
 * a copy and compare it with the original.
 */
#include "domain/staff/staff_records.h"

#include <gtest/gtest.h>

#include <QSet>

#include "domain/clients/client_records.h"
#include "support/qt_gtest_printers.h"

using namespace kelvu;

namespace {

// Leaves phoneNumber, isAdmin and isSalesman unset, which the expected text form prints as null,
// false and false. No other field contains 0931, so finding those digits in the text means the PIN
// was printed.
StaffUser cashier() {
  StaffUser u;
  u.id = 7;
  u.userId = 70;
  u.username = QStringLiteral("anna");
  u.firstName = QStringLiteral("Anna");
  u.lastName = QStringLiteral("Berg");
  u.cashierExternalId = 700;
  u.password = QStringLiteral("0931");
  u.avatarUrl = QStringLiteral("avatars/a.png");
  return u;
}

TEST(StaffRecords, APinTakesPartInEqualityButNeverInTheTextForm) {
  const StaffUser a = cashier();
  StaffUser b = a;
  b.password = QStringLiteral("4417");
  EXPECT_NE(a, b);
  // qHash only has to agree for equal records. This line asks for more: the PIN must also feed the
  // hash.
  EXPECT_NE(qHash(a), qHash(b));
  EXPECT_FALSE(a.toString().contains(QStringLiteral("0931")));
  EXPECT_EQ(a.toString(),
            QStringLiteral("StaffUser(id: 7, userId: 70, username: anna, firstName: Anna, "
                           "lastName: Berg, phoneNumber: null, cashierExternalId: 700, "
                           "isAdmin: false, isSalesman: false, avatarUrl: avatars/a.png)"));
}

TEST(StaffRecords, FullNameAndAvatarAddress) {
  StaffUser nameless;
  // The separating space stays even when both names are empty; nothing is trimmed.
  EXPECT_EQ(nameless.fullName(), QStringLiteral(" "));
  const QString media = QStringLiteral("https://media.example/");
  struct Case {
    std::optional<QString> path;
    std::optional<QString> fixed;
  } cases[] = {{std::nullopt, std::nullopt},
               {QString(), std::nullopt},
               {QStringLiteral("a.png"), QStringLiteral("https://media.example/a.png")}};
  // An empty path gives no address, just like an absent one. Otherwise the path is appended to the
  // base as it stands, so the base has to bring its own closing slash.
  for (const auto& c : cases) {
    nameless.avatarUrl = c.path;
    EXPECT_EQ(nameless.avatarUrlFixed(media), c.fixed);
    UserEntity user;
    user.avatarUrl = c.path;
    EXPECT_EQ(user.avatarUrlFixed(media), c.fixed);
  }
  StaffMemberEntity member;
  member.staff.user.firstName = QStringLiteral("Anna");
  EXPECT_EQ(member.fullName(), QStringLiteral("Anna "));
  EXPECT_FALSE(member.isCashier());
  // Having the record is what makes a cashier; its empty second field does not matter.
  member.staff.asCashier = StaffInfoEntity{5, QString()};
  EXPECT_TRUE(member.isCashier());
}

TEST(StaffRecords, RemoteStaffPagesCompareByContent) {
  StaffMemberEntity m;
  m.id = 3;
  const RemoteStaffEntity a(1, std::nullopt, std::nullopt, {m});
  const RemoteStaffEntity b(1, std::nullopt, std::nullopt, {m});
  StaffMemberEntity other = m;
  // The change sits two levels down, inside a member of the list, so page equality has to reach
  // that deep. In the set below, a and b collapse into one, leaving 2.
  other.staff.isSalesman = true;
  const RemoteStaffEntity c(1, std::nullopt, std::nullopt, {other});
  EXPECT_EQ(a, b);
  EXPECT_EQ(qHash(a), qHash(b));
  EXPECT_NE(a, c);
  EXPECT_EQ(QSet<RemoteStaffEntity>({a, b, c}).size(), 2);
}

TEST(ClientRecords, LocalIdOfADownloadedCustomer) {
  RemoteClientEntity remote;
  remote.id = 57;
  // Without an offline id the local id is the prefix plus the remote id; once an offline id is
  // set, it wins unchanged.
  EXPECT_EQ(remote.generateLocalId(), QStringLiteral("reversed_57"));
  remote.offlineId = QStringLiteral("0b6c3f1e-uuid");
  EXPECT_EQ(remote.generateLocalId(), QStringLiteral("0b6c3f1e-uuid"));
}

TEST(ClientRecords, TextForms) {
  ClientWithBalance c;
  c.client.id = QStringLiteral("c1");
  c.balance = 12.5;
  EXPECT_TRUE(c.toString().startsWith(QStringLiteral("ClientWithBalance(client: Client(id: c1")));
  EXPECT_TRUE(c.toString().endsWith(QStringLiteral(", balance: 12.5)")));
  ClientTransactionWithStaff t;
  EXPECT_TRUE(t.toString().endsWith(QStringLiteral(", staff: null)")));
}

}  // namespace
