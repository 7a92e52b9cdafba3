// The staff copy on a real encrypted database: PINs made on the device survive every refresh
// of the server's list, and look-ups find staff members by id, QR code or user name.
// ctest-label: integration

#include <gtest/gtest.h>

#include <QRegularExpression>

#include "core/logging.h"
#include "infrastructure/staff/staff_mapper.h"
#include "infrastructure/staff/staff_repository.h"
#include "support/async.h"
#include "support/qt_gtest_printers.h"
#include "support/temp_app_database.h"

using namespace kelvu;
using kelvu::test::await;

namespace {

// Builds staff members in the shape the server sends, maps them with StaffMapper into companions
// for two tables, and writes these through StaffRepository. The results are read back through the
// repository or with plain SQL. The fixture's store() is the path the StaffTest cases take into
// the database, and each case starts on a fresh one. The last two tests call the mapper alone and
// need no database. Leaving out the cashier id makes a staff member who is no cashier, which
// decides whether a PIN is made.
StaffMemberEntity member(qint64 staffId, qint64 userId, std::optional<qint64> cashierId,
                         const QString& username, std::optional<QString> qr = {}) {
  StaffMemberEntity e;
  // The outer id is the cashier's, not the staff member's: member(2, 20, std::nullopt, "admin")
  // gets 0 here and 2 in staff.id. Rows must therefore be keyed by staff.id, or everyone without
  // the role would share id 0.
  e.id = cashierId.value_or(0);
  e.staff.id = staffId;
  e.staff.user = UserEntity{userId,    username,    QStringLiteral("First"), QStringLiteral("Last"),
                            QString(), std::nullopt};
  e.staff.qrcodeId = qr;
  if (cashierId) e.staff.asCashier = StaffInfoEntity{*cashierId, QStringLiteral("2024-01-01")};
  return e;
}

class StaffTest : public ::testing::Test {
 protected:
  // Maps the whole list first, then writes both tables in one repository call. The refresh flag
  // picks the path, so a test can hold both to the same rules. A failure comes out of await as an
  // exception, which EXPECT_THROW relies on.
  void store(const QList<StaffMemberEntity>& list, bool refresh) {
    QList<StaffMembersCompanion> staff;
    QList<UsersCompanion> users;
    for (const auto& e : list) {
      auto [s, u] = StaffMapper::toLocalDatabase(e);
      staff << s;
      users << u;
    }
    await(refresh ? repo.updateStaffList(staff, users) : repo.addStaffMembers(staff, users));
  }
  // The result is dereferenced unchecked, so the id must already be stored.
  QString pin(qint64 id) { return await(repo.getStaffMember(id))->password; }
  std::optional<qint64> cashierId(qint64 id) {
    return await(repo.getStaffMember(id))->cashierExternalId;
  }

  test::TempAppDatabase tdb;
  // Declared after tdb because its initializer reads tdb.db, and members are built in order of
  // declaration.
  StaffRepository repo{tdb.db};
};

TEST_F(StaffTest, PinsAreMadeOnceAndSurviveEveryRefresh) {
  const QRegularExpression fourDigits(QStringLiteral("^[0-9]{4}$"));
  // Capturing starts before the first store, so the log check at the end also covers the moment
  // the PINs are made.
  LogCapture log;
  store({member(1, 10, 100, "cashier"), member(2, 20, std::nullopt, "admin")}, false);
  const QString cashierPin = pin(1);
  EXPECT_TRUE(fourDigits.match(cashierPin).hasMatch()) << cashierPin.toStdString();
  EXPECT_EQ(pin(2), QString());

  for (bool refresh : {false, true}) {
    SCOPED_TRACE(refresh ? "refresh" : "first download again");
    store({member(1, 10, 100, "cashier"), member(2, 20, std::nullopt, "admin")}, refresh);
    EXPECT_EQ(pin(1), cashierPin);
  }

  // The leading zeros matter: a PIN that passed through a number would come back as "42".
  await(repo.updateStaffPasscode(1, QStringLiteral("0042")));
  await(repo.updateStaffPasscode(99, QStringLiteral("1111")));  // nobody: nothing changes
  // The admin becomes a cashier, the cashier loses the role and is renamed, staff 3 is new.
  auto renamed = member(1, 10, std::nullopt, "cashier-renamed");
  // Losing the role clears the cashier id but keeps the PIN "0042", while staff 2, whose PIN was
  // empty until now, gets one on becoming a cashier.
  store({renamed, member(2, 20, 200, "admin"), member(3, 30, 300, "new")}, true);
  EXPECT_EQ(pin(1), QStringLiteral("0042"));
  EXPECT_EQ(cashierId(1), std::nullopt);
  EXPECT_EQ(await(repo.getStaffMember(1))->username, QStringLiteral("cashier-renamed"));
  EXPECT_TRUE(fourDigits.match(pin(2)).hasMatch());
  EXPECT_EQ(cashierId(2), 200);
  EXPECT_TRUE(fourDigits.match(pin(3)).hasMatch());

  // Staff the server stops listing stay.
  store({member(3, 30, 300, "new")}, true);
  EXPECT_EQ(await(repo.getStaffMembers()).size(), 3);

  // No PIN reaches the log or a text form.
  for (const qint64 id : {1, 2, 3}) {
    // By now all three have a PIN. An empty one would fail the checks below, since every QString
    // contains the empty string.
    const QString p = pin(id);
    EXPECT_FALSE(log.contains(p)) << id;
    const StaffUser user = *await(repo.getStaffMember(id));
    EXPECT_FALSE(user.toString().contains(p));
    const auto [companion, userCompanion] =
        StaffMapper::toLocalDatabase(member(id, id * 10, 5, "x"));
    EXPECT_FALSE(companion.toString().contains(companion.password.value()));
    const auto rows = tdb.rows(QStringLiteral("SELECT * FROM staff_members WHERE id = ?"), {id});
    EXPECT_FALSE(StaffMember::fromRow(rows.first()).toString().contains(p));
  }
}

TEST_F(StaffTest, AListNamingOneStaffMemberTwiceStoresNothing) {
  for (bool refresh : {false, true}) {
    // The two entries share staff id 1 but have users 10 and 11, so the users alone would not
    // clash. Finding none of them stored shows that the list is taken whole or not at all.
    EXPECT_THROW(store({member(1, 10, 100, "a"), member(1, 11, 100, "b")}, refresh),
                 LocalFailureException);
    EXPECT_EQ(tdb.scalar(QStringLiteral("SELECT COUNT(*) FROM users")).toInt(), 0);
    EXPECT_EQ(tdb.scalar(QStringLiteral("SELECT COUNT(*) FROM staff_members")).toInt(), 0);
  }
}

TEST_F(StaffTest, LookUps) {
  EXPECT_EQ(await(repo.countSalesmen()), 0);
  auto salesman = member(1, 10, 100, "Anna", "QR-Anna");
  salesman.staff.isSalesman = true;
  auto second = member(2, 20, std::nullopt, "boris", std::nullopt);
  second.staff.isSalesman = true;
  // "BORIS" is staff 3's QR code and, letter case aside, staff 2's user name, which sets up the
  // ambiguous look-up further down.
  store({salesman, second, member(3, 30, 300, "clash", "BORIS")}, false);
  EXPECT_EQ(await(repo.countSalesmen()), 2);

  struct Case {
    const char* what;
    std::optional<StaffUser> found;
    std::optional<qint64> id;
  } cases[] = {
      {"QR code, exact", await(repo.getStaffMemberByQRCode("QR-Anna")), 1},
      {"QR code, other case", await(repo.getStaffMemberByQRCode("qr-anna")), std::nullopt},
      {"any id: QR code in another case", await(repo.findStaffMemberByAnyId("qr-ANNA")), 1},
      {"any id: user name in another case", await(repo.findStaffMemberByAnyId("aNNA")), 1},
      {"any id: no QR code, found by name", await(repo.findStaffMemberByAnyId("CLASH")), 3},
      {"any id: nothing", await(repo.findStaffMemberByAnyId("nobody")), std::nullopt},
      {"by id", await(repo.getStaffMember(2)), 2},
      {"by unknown id", await(repo.getStaffMember(9)), std::nullopt},
  };
  // Only ids are compared, and a look-up that found no one becomes nullopt, so hits and misses
  // share one check.
  for (const auto& c : cases)
    EXPECT_EQ(c.found ? std::optional<qint64>(c.found->id) : std::nullopt, c.id) << c.what;

  // Staff 3's QR code equals staff 2's user name, letter case aside: no one is chosen.
  EXPECT_THROW(await(repo.findStaffMemberByAnyId("boris")), LocalFailureException);

  const StaffUser anna = *await(repo.getStaffMember(1));
  EXPECT_EQ(anna.userId, 10);
  EXPECT_EQ(anna.cashierExternalId, 100);
  EXPECT_TRUE(anna.isSalesman);
  EXPECT_FALSE(anna.isAdmin);
  EXPECT_EQ(anna.fullName(), QStringLiteral("First Last"));
}

TEST(StaffPins, FourDigitsEachDigitEquallyLikely) {
  QHash<QChar, int> counts;
  for (int i = 0; i < 2000; ++i) {
    const QString pin = StaffMapper::generateRandomPassword();
    ASSERT_EQ(pin.size(), 4);
    for (QChar ch : pin) ++counts[ch];
  }
  // A digit never drawn has no entry in the hash, so the loop below would pass over it; this count
  // catches that.
  ASSERT_EQ(counts.size(), 10);
  // 800 expected per digit; the bounds lie more than seven standard deviations away.
  for (auto it = counts.begin(); it != counts.end(); ++it) {
    EXPECT_GT(it.value(), 600) << it.key().toLatin1();
    EXPECT_LT(it.value(), 1000) << it.key().toLatin1();
  }
}

TEST(StaffMapperTest, ServerShapeToRowsAndBack) {
  // Staff id 4, user id 40 and cashier id 400 all differ, so a mix-up between them shows.
  auto e = member(4, 40, 400, "dina", "QR-4");
  e.staff.isAdmin = true;
  e.staff.user.phone = QStringLiteral("998");
  const auto [s, u] = StaffMapper::toLocalDatabase(e);
  EXPECT_EQ(s.id.value(), 4);
  EXPECT_EQ(s.userId.value(), 40);
  EXPECT_EQ(s.cashierExternalId.value(), std::optional<qint64>(400));
  EXPECT_TRUE(s.isAdmin.value());
  EXPECT_EQ(s.qrcodeId.value(), std::optional<QString>(QStringLiteral("QR-4")));
  EXPECT_EQ(u.username.value(), QStringLiteral("dina"));
  EXPECT_EQ(u.phoneNumber.value(), std::optional<QString>(QStringLiteral("998")));
  // Checked apart from the value: the missing avatar must be carried as an explicit null, not as a
  // field left unset.
  EXPECT_TRUE(u.avatarUrl.present());
  EXPECT_EQ(u.avatarUrl.value(), std::nullopt);

  StaffMember row{4, 40, 400, true, false, QStringLiteral("1234"), QStringLiteral("QR-4")};
  User user{40,
            QStringLiteral("dina"),
            QStringLiteral("First"),
            QStringLiteral("Last"),
            QStringLiteral("998"),
            std::nullopt};
  const StaffMemberEntity back = StaffMapper::toStaffMemberEntity(row, user);
  EXPECT_EQ(back.id, 4);  // built from rows, both ids are the staff id
  // The row has no place for the date in the cashier's info, so it comes back empty.
  EXPECT_EQ(back.staff.asCashier, (StaffInfoEntity{400, QString()}));
  EXPECT_EQ(back.staff.user.phone, std::optional<QString>(QStringLiteral("998")));
}

}  // namespace
