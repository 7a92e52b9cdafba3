#pragma once
// Staff members joined with their user accounts, read out of joined result rows.

#include "domain/staff/staff_records.h"
#include "infrastructure/datasources/tables/tables.h"

namespace kelvu {

class StaffMapper {
 public:
  static StaffUser toStaffWithUser(const StaffMember& staff, const User& user);
  // The row names the staff member's columns "<staffPrefix>.column" and the user's
  // "<userPrefix>.column".
  static StaffUser toStaffWithUser(const db::SqlRow& row, const QString& staffPrefix,
                                   const QString& userPrefix);
};

}  // namespace kelvu
