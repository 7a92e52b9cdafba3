#pragma once
// The terminal's copy of the organisation's staff: stored from the server's list, keeping every
// PIN made on the device, and read back joined with the user accounts. Errors of the database
// reach the caller unchanged (LocalFailureException).

#include <qcoro/qcorotask.h>

#include <QList>
#include <QString>
#include <optional>

#include "domain/staff/staff_records.h"
#include "infrastructure/datasources/tables/tables.h"

namespace kelvu {

class IStaffLocalRepository {
 public:
  virtual ~IStaffLocalRepository() = default;

  // Every staff member that has its user row, in no defined order.
  virtual QCoro::Task<QList<StaffUser>> getStaffMembers() = 0;
  virtual QCoro::Task<std::optional<StaffUser>> getStaffMember(qint64 staffId) = 0;
  // The QR code id compared exactly. Raises when two staff members match.
  virtual QCoro::Task<std::optional<StaffUser>> getStaffMemberByQRCode(QString code) = 0;
  // The QR code id or the user name, ASCII letter case ignored, both at once. Raises when two
  // staff members match.
  virtual QCoro::Task<std::optional<StaffUser>> findStaffMemberByAnyId(QString text) = 0;
  // Salesmen with or without a user row.
  virtual QCoro::Task<int> countSalesmen() = 0;
  // Store the server's list (change sets made by StaffMapper::toLocalDatabase, in the list's
  // order): new users and staff members are inserted, known ones overwritten, except a stored
  // PIN that is not empty. Nothing is deleted. All or nothing.
  virtual QCoro::Task<> addStaffMembers(QList<StaffMembersCompanion> staff,
                                        QList<UsersCompanion> users) = 0;
  // As addStaffMembers, for a refresh of the cashier list: only staff members that still have
  // their user row count as known.
  virtual QCoro::Task<> updateStaffList(QList<StaffMembersCompanion> staff,
                                        QList<UsersCompanion> users) = 0;
  // Sets the PIN and nothing else; an unknown id changes nothing.
  virtual QCoro::Task<> updateStaffPasscode(qint64 staffId, QString pin) = 0;
};

}  // namespace kelvu
