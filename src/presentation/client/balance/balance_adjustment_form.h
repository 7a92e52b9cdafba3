#pragma once
// The balance adjustment dialog's form: the amount, the account and the comment checked and
// written as one ledger entry through a customer details holder of the dialog's own, signed by
// the staff member signed in at the terminal.

#include <QObject>
#include <QString>
#include <QVariantList>
#include <memory>

#include "application/client_details/client_details_bloc.h"
#include "application/org_accounts/org_accounts_bloc.h"

namespace kelvu {

class BalanceAdjustmentForm : public QObject {
  Q_OBJECT
  Q_PROPERTY(bool isSaving READ isSaving NOTIFY stateChanged)
  Q_PROPERTY(bool accountsLoading READ accountsLoading NOTIFY accountsChanged)
  // One map per account: id, name. Without accounts no account is asked for.
  Q_PROPERTY(QVariantList accounts READ accounts NOTIFY accountsChanged)
  Q_PROPERTY(QString amountError READ amountError NOTIFY errorsChanged)
  Q_PROPERTY(QString accountError READ accountError NOTIFY errorsChanged)
  // The message keys of the two errors ("" for none), so that a shown error follows the
  // language.
  Q_PROPERTY(QString amountErrorKey READ amountErrorKey NOTIFY errorsChanged)
  Q_PROPERTY(QString accountErrorKey READ accountErrorKey NOTIFY errorsChanged)

 public:
  // Longest amount taken: every whole number of up to 15 digits is exact as a double.
  static constexpr int kMaxAmountDigits = 15;

  // Takes a new details holder and a new accounts holder from the registry and starts
  // loading the accounts.
  explicit BalanceAdjustmentForm(QObject* parent = nullptr);
  ~BalanceAdjustmentForm() override;

  bool isSaving() const { return m_pending || m_details->isSaving(); }
  bool accountsLoading() const { return m_accounts->isLoading(); }
  QVariantList accounts() const { return m_accounts->accountsForView(); }
  QString amountError() const;
  QString accountError() const;
  QString amountErrorKey() const { return m_amountError; }
  QString accountErrorKey() const { return m_accountError; }
  ClientDetailsBloc* details() const { return m_details.get(); }

  // The amount field's check: "" when the text is a whole amount above zero.
  static QString validateAmount(const QString& text);
  // The same as a message key.
  static QString amountErrorKeyOf(const QString& text);

  // Checks the fields and writes one entry: the amount as typed, negated when withdrawing.
  // `accountId` < 0 is none; `staffId` < 0 means nobody is signed in. Ignored while an entry
  // is being written, so a held Enter writes one entry.
  Q_INVOKABLE void submit(const QString& clientId, bool adding, const QString& amountText,
                          const QString& comment, qint64 accountId, qint64 staffId);

 signals:
  void stateChanged();
  void accountsChanged();
  void errorsChanged();
  // The entry is written: the dialog tells its caller and closes.
  void saved();
  // kind: "error".
  void notice(const QString& kind, const QString& message);

 private:
  void onDetailsState();
  std::shared_ptr<ClientDetailsBloc> m_details;
  std::shared_ptr<OrgAccountsBloc> m_accounts;
  QString m_amountError;  // message keys
  QString m_accountError;
  // Sent, and its saving state not seen yet.
  bool m_pending = false;
  bool m_wasSaving = false;
};

}  // namespace kelvu
