/*
 * Joins a staff member and its user into one StaffUser, taken either from two objects or from one
 * SQL row whose column prefixes tell them apart.
 */
#include "infrastructure/orders/staff_mapper.h"

namespace kelvu {

StaffUser StaffMapper::toStaffWithUser(const StaffMember& staff, const User& user) {
  // The values are positional: their order must match the fields of StaffUser.
  return StaffUser{staff.id,         staff.userId,     user.username,           user.firstName,
                   user.lastName,    user.phoneNumber, staff.cashierExternalId, staff.isAdmin,
                   staff.isSalesman, staff.password,   user.avatarUrl};
}

StaffUser StaffMapper::toStaffWithUser(const db::SqlRow& row, const QString& staffPrefix,
                                       const QString& userPrefix) {
  return toStaffWithUser(StaffMember::fromRow(row, staffPrefix), User::fromRow(row, userPrefix));
}

}  // namespace kelvu
