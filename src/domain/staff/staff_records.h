#pragma once
// Staff members as the server's staff list gives them (StaffMemberEntity and its parts), and as
// the terminal reads them back from its own tables (StaffUser). The same server shape serves as
// the salesman of a cart and the staff member of a ledger entry, built there from local rows.

#include <QHash>
#include <QList>
#include <QString>
#include <optional>

#include "core/value_text.h"

namespace kelvu {

namespace staff_detail {
// Qt's overloads for numbers and texts, which kelvu's own qHash overloads would otherwise hide
// when the table rows are declared first.
using ::qHash;
template <typename T>
size_t hashOne(size_t seed, const T& v) {
  return seed ^ (qHash(v) + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2));
}
template <typename T>
size_t hashOne(size_t seed, const std::optional<T>& v) {
  return v ? hashOne(hashOne(seed, 1), *v) : hashOne(seed, 0);
}
template <typename... Ts>
size_t hashAll(size_t seed, const Ts&... values) {
  ((seed = hashOne(seed, values)), ...);
  return seed;
}
// The media base URL followed by the path; null for a missing or empty path.
inline std::optional<QString> fixedUrl(const std::optional<QString>& path,
                                       const QString& mediaBaseUrl) {
  if (!path || path->isEmpty()) return std::nullopt;
  return mediaBaseUrl + *path;
}
}  // namespace staff_detail

struct UserEntity {
  qint64 id = 0;
  QString username;
  QString firstName;
  QString lastName;
  std::optional<QString> phone;
  std::optional<QString> avatarUrl;

  std::optional<QString> avatarUrlFixed(const QString& mediaBaseUrl) const {
    return staff_detail::fixedUrl(avatarUrl, mediaBaseUrl);
  }

  bool operator==(const UserEntity&) const = default;
  KELVU_VALUE_TEXT("UserEntity", id, username, firstName, lastName, phone, avatarUrl)
};
inline size_t qHash(const UserEntity& v, size_t seed = 0) {
  return staff_detail::hashAll(seed, QStringLiteral("UserEntity"), v.id, v.username, v.firstName,
                               v.lastName, v.phone, v.avatarUrl);
}

// A staff member's cashier record on the server.
struct StaffInfoEntity {
  qint64 id = 0;
  QString date;

  bool operator==(const StaffInfoEntity&) const = default;
  KELVU_VALUE_TEXT("StaffInfoEntity", id, date)
};
inline size_t qHash(const StaffInfoEntity& v, size_t seed = 0) {
  return staff_detail::hashAll(seed, QStringLiteral("StaffInfoEntity"), v.id, v.date);
}

struct StaffEntity {
  qint64 id = 0;  // the staff member's id
  UserEntity user;
  bool isAdmin = false;
  bool isSalesman = false;
  std::optional<QString> qrcodeId;
  // Present exactly for a cashier.
  std::optional<StaffInfoEntity> asCashier;

  bool operator==(const StaffEntity&) const = default;
  KELVU_VALUE_TEXT("StaffEntity", id, user, isAdmin, isSalesman, qrcodeId, asCashier)
};
inline size_t qHash(const StaffEntity& v, size_t seed = 0) {
  return staff_detail::hashAll(seed, QStringLiteral("StaffEntity"), v.id, v.user, v.isAdmin,
                               v.isSalesman, v.qrcodeId, v.asCashier);
}

struct StaffMemberEntity {
  // From the server: the cashier record's id (0 for no cashier). Built from local rows: the
  // staff id.
  qint64 id = 0;
  StaffEntity staff;

  bool isCashier() const { return staff.asCashier.has_value(); }
  QString fullName() const { return staff.user.firstName + QLatin1Char(' ') + staff.user.lastName; }

  bool operator==(const StaffMemberEntity&) const = default;
  KELVU_VALUE_TEXT("StaffMemberEntity", id, staff)
};
inline size_t qHash(const StaffMemberEntity& v, size_t seed = 0) {
  return staff_detail::hashAll(seed, QStringLiteral("StaffMemberEntity"), v.id, v.staff);
}

// One page of the server's staff list.
class RemoteStaffEntity {
 public:
  RemoteStaffEntity() = default;
  RemoteStaffEntity(qint64 count, std::optional<QString> next, std::optional<QString> previous,
                    QList<StaffMemberEntity> results)
      : count(count),
        next(std::move(next)),
        previous(std::move(previous)),
        m_results(std::move(results)) {}

  qint64 count = 0;
  std::optional<QString> next;
  std::optional<QString> previous;
  // Read-only: the page as it came.
  const QList<StaffMemberEntity>& results() const { return m_results; }

  bool operator==(const RemoteStaffEntity&) const = default;
  QString toString() const {
    return ValueTextBuilder("RemoteStaffEntity")
        .field("count", count)
        .field("next", next)
        .field("previous", previous)
        .field("results", m_results)
        .str();
  }

 private:
  QList<StaffMemberEntity> m_results;
};
inline size_t qHash(const RemoteStaffEntity& v, size_t seed = 0) {
  seed =
      staff_detail::hashAll(seed, QStringLiteral("RemoteStaffEntity"), v.count, v.next, v.previous);
  for (const auto& member : v.results()) seed = staff_detail::hashOne(seed, member);
  return seed;
}

// A staff member joined with its user account. `password` is the local PIN: compared and hashed,
// never part of the text form.
struct StaffUser {
  qint64 id = 0;
  qint64 userId = 0;
  QString username;
  QString firstName;
  QString lastName;
  std::optional<QString> phoneNumber;
  std::optional<qint64> cashierExternalId;
  bool isAdmin = false;
  bool isSalesman = false;
  QString password;
  std::optional<QString> avatarUrl;

  bool isCashier() const { return cashierExternalId.has_value(); }
  QString fullName() const { return firstName + QLatin1Char(' ') + lastName; }
  std::optional<QString> avatarUrlFixed(const QString& mediaBaseUrl) const {
    return staff_detail::fixedUrl(avatarUrl, mediaBaseUrl);
  }

  bool operator==(const StaffUser&) const = default;
  KELVU_VALUE_TEXT("StaffUser", id, userId, username, firstName, lastName, phoneNumber,
                   cashierExternalId, isAdmin, isSalesman, avatarUrl)
};
inline size_t qHash(const StaffUser& v, size_t seed = 0) {
  return staff_detail::hashAll(seed, QStringLiteral("StaffUser"), v.id, v.userId, v.username,
                               v.firstName, v.lastName, v.phoneNumber, v.cashierExternalId,
                               v.isAdmin, v.isSalesman, v.password, v.avatarUrl);
}

}  // namespace kelvu
