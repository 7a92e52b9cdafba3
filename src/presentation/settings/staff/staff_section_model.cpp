/*
 * Feeds the staff section from a bloc of its own and filters that bloc's list by the typed query.
 * Nothing derived is stored: rows, count, count text and view are worked out from the bloc's state
 * and the query on each read, and one changed signal makes QML read them again. The export runs
 * beside this as a coroutine with its own flag and signal.
 */
#include "presentation/settings/staff/staff_section_model.h"

#include <QPointer>
#include <QVariantMap>

#include "core/error_text.h"
#include "core/injector.h"
#include "core/logging.h"
#include "core/utils/saved_file.h"
#include "generated/messages.h"
#include "infrastructure/core/http/api_config.h"
#include "presentation/settings/settings_utils/settings_utils.h"

namespace kelvu {

namespace {
const QString kSource = QStringLiteral("StaffSectionModel");
}

QList<StaffUser> filterStaff(const QList<StaffUser>& staff, const QString& query) {
  if (query.isEmpty()) return staff;
  // Both sides are lower-cased, so "AN" finds "Anna". A missing phone number counts as empty text,
  // which cannot contain a needle that is not empty.
  const QString needle = query.toLower();
  QList<StaffUser> out;
  for (const auto& member : staff) {
    if (member.fullName().toLower().contains(needle) ||
        member.username.toLower().contains(needle) ||
        member.phoneNumber.value_or(QString()).toLower().contains(needle))
      out << member;
  }
  return out;
}

QString staffCountText(int count) { return S::current().staffMemberCount(count); }

StaffSectionModel::StaffSectionModel(QObject* parent)
    : QObject(parent), m_bloc(appInjector().get<CashierLoginFormBloc>()) {
  // Connected before the first fetch, so no state change of that fetch is missed.
  connect(m_bloc.get(), &BlocBase::stateChanged, this, &StaffSectionModel::changed);
  m_bloc->fetchedAllStaffMembersList();
}

StaffSectionModel::~StaffSectionModel() { m_bloc->close(); }

void StaffSectionModel::setQuery(const QString& query) {
  // Writing the same text again stays silent and costs no new filtering in QML.
  if (query == m_query) return;
  m_query = query;
  emit queryChanged();
  emit changed();
}

QVariantList StaffSectionModel::staff() const {
  QVariantList out;
  for (const auto& m : filterStaff(m_bloc->state().staffMembers, m_query)) {
    // The unknown text stands in only when both name parts are empty; firstName and lastName still
    // go out empty.
    const bool unnamed = m.firstName.isEmpty() && m.lastName.isEmpty();
    out << QVariantMap{
        {QStringLiteral("id"), m.id},
        {QStringLiteral("fullName"), unnamed ? S().unknown() : m.fullName()},
        {QStringLiteral("firstName"), m.firstName},
        {QStringLiteral("lastName"), m.lastName},
        {QStringLiteral("username"), m.username},
        {QStringLiteral("phone"), m.phoneNumber.value_or(QString())},
        {QStringLiteral("isAdmin"), m.isAdmin},
        {QStringLiteral("isCashier"), m.isCashier()},
        {QStringLiteral("isSalesman"), m.isSalesman},
        {QStringLiteral("cashierId"), m.cashierExternalId.value_or(0)},
        {QStringLiteral("avatarUrl"), http::mediaUrl(m.avatarUrl.value_or(QString()))},
    };
  }
  return out;
}

int StaffSectionModel::count() const {
  return int(filterStaff(m_bloc->state().staffMembers, m_query).size());
}

QString StaffSectionModel::countText() const {
  return staffCountText(filterStaff(m_bloc->state().staffMembers, m_query).size());
}

// Loading wins over failure, and both win over members already held. When the filter leaves
// nothing, the query decides: none typed gives "empty", "zz" without a match gives "noResults".
QString StaffSectionModel::view() const {
  const auto& s = m_bloc->state();
  if (s.isLoading) return QStringLiteral("loading");
  if (s.isFailed) return QStringLiteral("error");
  if (!filterStaff(s.staffMembers, m_query).isEmpty()) return QStringLiteral("list");
  return m_query.isEmpty() ? QStringLiteral("empty") : QStringLiteral("noResults");
}

void StaffSectionModel::refresh() { m_bloc->fetchedAllStaffMembersList(); }

void StaffSectionModel::syncRemote() {
  // Two downloads would write the staff list at once.
  if (m_bloc->state().isLoading) return;
  m_bloc->fetchedAllRemoteStaffMembersList();
}

void StaffSectionModel::generateCashierList() {
  // exportList sets the flag before its first await, so a second call already returns here.
  if (m_exporting) return;
  exportList();
}

QCoro::Task<> StaffSectionModel::exportList() {
  // The section can be closed while the picker is open. This guard lives in the coroutine, so it
  // can be tested after the await, when members may no longer be touched.
  QPointer<StaffSectionModel> self(this);
  m_exporting = true;
  emit exportingChanged();
  try {
    const QString path = co_await SettingsUtils::generateCashierList();
    if (path.isEmpty())
      devLog(QStringLiteral("User canceled the picker"), kSource);
    else if (self)
      emit self->notice(QStringLiteral("success"), savedFileNotice(path));
  } catch (...) {
    const QString error = errorText(std::current_exception());
    devLogError(QStringLiteral("PIN list not saved: ") + error, kSource);
    // Unlike a cancelled picker, a failure is shown: the list is not where the user thinks.
    if (self)
      emit self->notice(QStringLiteral("error"), fileNotSavedNotice(std::current_exception()));
  }
  // Success, cancelling and failure all come through here, so the flag cannot stay set while the
  // model lives.
  if (!self) co_return;
  m_exporting = false;
  emit exportingChanged();
}

}  // namespace kelvu

#include "moc_staff_section_model.cpp"
