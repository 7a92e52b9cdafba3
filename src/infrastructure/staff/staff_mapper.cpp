/*
 * Converts staff between three shapes: joined local rows, the flat record with the PIN, and the
 * server's nested entity. Reading starts with selectColumnsAs, whose prefixed column names let
 * fromRow pick the staff and the user out of one joined row. Writing goes through toLocalDatabase,
 * which splits an entity into a staff row and a user row and draws a PIN for a cashier.
 */
#include "infrastructure/staff/staff_mapper.h"

#include <openssl/rand.h>

#include <QStringList>

namespace kelvu {

QString selectColumnsAs(const db::TableInfo& table, const QString& alias) {
  QStringList parts;
  for (const auto& column : table.columns) {
    // With alias "users", the column id becomes users."id" AS "users.id", so it cannot clash with
    // the id of staff_members.
    parts << alias + QLatin1Char('.') + db::quoteIdentifier(column.name) + QStringLiteral(" AS ") +
                 db::quoteIdentifier(alias + QLatin1Char('.') + column.name);
  }
  return parts.join(QStringLiteral(", "));
}

StaffUser StaffMapper::toStaffWithUser(const StaffMember& member, const User& user) {
  StaffUser s;
  s.id = member.id;
  s.userId = member.userId;
  s.username = user.username;
  s.firstName = user.firstName;
  s.lastName = user.lastName;
  s.phoneNumber = user.phoneNumber;
  s.cashierExternalId = member.cashierExternalId;
  s.isAdmin = member.isAdmin;
  s.isSalesman = member.isSalesman;
  s.password = member.password;
  s.avatarUrl = user.avatarUrl;
  return s;
}

StaffUser StaffMapper::toStaffWithUser(const db::SqlRow& row, const QString& staffPrefix,
                                       const QString& userPrefix) {
  return toStaffWithUser(StaffMember::fromRow(row, staffPrefix), User::fromRow(row, userPrefix));
}

// The PIN is not carried over, unlike in toStaffWithUser.
StaffMemberEntity StaffMapper::toStaffMemberEntity(const StaffMember& member, const User& user) {
  StaffMemberEntity e;
  e.id = member.id;
  e.staff.id = member.id;
  e.staff.user = UserEntity{user.id,       user.username,    user.firstName,
                            user.lastName, user.phoneNumber, user.avatarUrl};
  e.staff.isAdmin = member.isAdmin;
  e.staff.isSalesman = member.isSalesman;
  e.staff.qrcodeId = member.qrcodeId;
  if (member.cashierExternalId) e.staff.asCashier = StaffInfoEntity{*member.cashierExternalId, {}};
  return e;
}

std::pair<StaffMembersCompanion, UsersCompanion> StaffMapper::toLocalDatabase(
    const StaffMemberEntity& entity) {
  const StaffEntity& staff = entity.staff;
  const UserEntity& user = staff.user;
  UsersCompanion u;
  u.id = user.id;
  u.username = user.username;
  u.firstName = user.firstName;
  u.lastName = user.lastName;
  u.phoneNumber = user.phone;
  u.avatarUrl = user.avatarUrl;

  StaffMembersCompanion s;
  s.id = staff.id;
  s.userId = user.id;
  s.cashierExternalId =
      staff.asCashier ? std::optional<qint64>(staff.asCashier->id) : std::optional<qint64>();
  s.isAdmin = staff.isAdmin;
  s.isSalesman = staff.isSalesman;
  // The new PIN is only a proposal: storeStaff drops it when the stored staff member already has
  // one.
  s.password = staff.asCashier ? generateRandomPassword() : QString(QStringLiteral(""));
  s.qrcodeId = staff.qrcodeId;
  return {s, u};
}

QString StaffMapper::generateRandomPassword() {
  QString pin;
  // Rejected bytes can leave fewer than four digits after a round of eight, so another round is
  // drawn until the PIN is full.
  while (pin.size() < 4) {
    unsigned char bytes[8];
    if (RAND_bytes(bytes, sizeof bytes) != 1)
      throw std::runtime_error("the secure random source is unavailable");
    for (unsigned char b : bytes) {
      // 250 is the largest multiple of 10 below 256: larger bytes would favour low digits.
      if (b >= 250 || pin.size() == 4) continue;
      // A byte of 137 gives 137 % 10 = 7, the digit '7'. The PIN stays text, so leading zeros
      // survive.
      pin += QLatin1Char(char('0' + b % 10));
    }
  }
  return pin;
}

}  // namespace kelvu
