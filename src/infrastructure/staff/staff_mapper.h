#pragma once
// Staff members between the local rows (staff_members joined with users) and the records the
// rest of the system uses, and the server's staff list turned into rows to store.

#include <QString>
#include <utility>

#include "domain/staff/staff_records.h"
#include "infrastructure/datasources/tables/tables.h"

namespace kelvu {

// "alias.col AS \"alias.col\", ..." over every column of the table, so that a joined row keeps
// each table's columns apart for Row::fromRow(row, alias).
QString selectColumnsAs(const db::TableInfo& table, const QString& alias);

class StaffMapper {
 public:
  // A row that holds the columns of staff_members and users under those prefixes (see
  // selectColumnsAs); the prefixes default to the table names.
  static StaffUser toStaffWithUser(const StaffMember& staff, const User& user);
  static StaffUser toStaffWithUser(const db::SqlRow& row,
                                   const QString& staffPrefix = QStringLiteral("staff_members"),
                                   const QString& userPrefix = QStringLiteral("users"));

  // A staff member as the server's shape, built from local rows: both ids are the staff id and
  // asCashier is present exactly when the staff member has a cashier id.
  static StaffMemberEntity toStaffMemberEntity(const StaffMember& member, const User& user);

  // Every column present; a cashier gets a new PIN, anyone else the empty text.
  static std::pair<StaffMembersCompanion, UsersCompanion> toLocalDatabase(
      const StaffMemberEntity& entity);

  // Four decimal digits, each drawn uniformly from the operating system's secure random source.
  static QString generateRandomPassword();
};

}  // namespace kelvu
