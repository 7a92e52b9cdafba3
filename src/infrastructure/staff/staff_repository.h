/*
 * Declares the local staff store: lookups that give the staff member joined with the user, a count
 * of salesmen, and writes of staff lists and PINs. The single lookups answer with nullopt when
 * nobody matches.
 */
#pragma once

#include <memory>

#include "domain/staff/i_staff_local_repository.h"
#include "infrastructure/datasources/app_database.h"

namespace kelvu {

class StaffRepository : public IStaffLocalRepository {
 public:
  explicit StaffRepository(std::shared_ptr<AppDatabase> db);

  QCoro::Task<QList<StaffUser>> getStaffMembers() override;
  QCoro::Task<std::optional<StaffUser>> getStaffMember(qint64 staffId) override;
  QCoro::Task<std::optional<StaffUser>> getStaffMemberByQRCode(QString code) override;
  // Matches the QR code or the username, ignoring the case of A to Z only.
  QCoro::Task<std::optional<StaffUser>> findStaffMemberByAnyId(QString text) override;
  QCoro::Task<int> countSalesmen() override;
  QCoro::Task<> addStaffMembers(QList<StaffMembersCompanion> staff,
                                QList<UsersCompanion> users) override;
  QCoro::Task<> updateStaffList(QList<StaffMembersCompanion> staff,
                                QList<UsersCompanion> users) override;
  QCoro::Task<> updateStaffPasscode(qint64 staffId, QString pin) override;

 private:
  std::shared_ptr<AppDatabase> m_db;
};

}  // namespace kelvu
