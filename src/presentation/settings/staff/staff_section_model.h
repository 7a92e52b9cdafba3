#pragma once
// Beside the staff section: its own staff list holder, made when the section is placed and
// closed with it, the search over the list on screen, and the PIN list export.

#include <QObject>
#include <QString>
#include <QVariantList>
#include <memory>

#include "application/cashier_login_form/cashier_login_form_bloc.h"

namespace kelvu {

// The members whose full name, user name or phone number holds `query`, letter case ignored
// in every script; every member for an empty query. The query is taken as typed: a leading
// blank matches only where a blank is.
QList<StaffUser> filterStaff(const QList<StaffUser>& staff, const QString& query);
// "1 Staff Member", "2 Staff Members".
QString staffCountText(int count);

class StaffSectionModel : public QObject {
  Q_OBJECT
  Q_PROPERTY(QString query READ query WRITE setQuery NOTIFY queryChanged)
  // One map per member shown: id, fullName, firstName, lastName, username, phone, isAdmin,
  // isCashier, isSalesman, cashierId (0 when none), avatarUrl.
  Q_PROPERTY(QVariantList staff READ staff NOTIFY changed)
  Q_PROPERTY(QString countText READ countText NOTIFY changed)
  // The number of members shown, for a count line that follows the language.
  Q_PROPERTY(int count READ count NOTIFY changed)
  Q_PROPERTY(bool isLoading READ isLoading NOTIFY changed)
  Q_PROPERTY(QString errorMessage READ errorMessage NOTIFY changed)
  // What the body shows: "loading", "error", "noResults", "empty" or "list".
  Q_PROPERTY(QString view READ view NOTIFY changed)
  Q_PROPERTY(bool isExporting READ isExporting NOTIFY exportingChanged)

 public:
  // Takes a new holder from the registry and reads the stored staff.
  explicit StaffSectionModel(QObject* parent = nullptr);
  ~StaffSectionModel() override;

  QString query() const { return m_query; }
  void setQuery(const QString& query);
  QVariantList staff() const;
  QString countText() const;
  int count() const;
  bool isLoading() const { return m_bloc->state().isLoading; }
  QString errorMessage() const { return m_bloc->state().errorMessage; }
  QString view() const;
  bool isExporting() const { return m_exporting; }

  // Reads the stored staff again.
  Q_INVOKABLE void refresh();
  // Downloads the staff list, keeping the PINs stored here; ignored while one runs.
  Q_INVOKABLE void syncRemote();
  // The PIN list into a folder the user picks; ignored while the picker is open.
  Q_INVOKABLE void generateCashierList();

 signals:
  void queryChanged();
  void changed();
  void exportingChanged();
  // kind: "error".
  void notice(const QString& kind, const QString& message);

 private:
  QCoro::Task<> exportList();
  std::shared_ptr<CashierLoginFormBloc> m_bloc;
  QString m_query;
  bool m_exporting = false;
};

}  // namespace kelvu
