/*
 * Checks a balance change, sends it as one UpdateBalance event and follows the details holder to
 * learn how it ended. m_pending covers the gap between sending and the first saving state, and
 * m_wasSaving remembers that state until it ends. isSaving() joins the pending mark with the
 * holder's own state, which is what blocks a second submit. Field errors are kept as message keys
 * and become text when read.
 */
#include "presentation/client/balance/balance_adjustment_form.h"

#include <cmath>

#include "core/injector.h"
#include "generated/messages.h"

namespace kelvu {

BalanceAdjustmentForm::BalanceAdjustmentForm(QObject* parent)
    : QObject(parent),
      m_details(appInjector().get<ClientDetailsBloc>()),
      m_accounts(appInjector().get<OrgAccountsBloc>()) {
  connect(m_details.get(), &BlocBase::stateChanged, this, &BalanceAdjustmentForm::onDetailsState);
  // The database's own text follows a sentence the cashier can read.
  connect(m_details.get(), &ClientDetailsBloc::failed, this, [this](const QString& message) {
    // Cleared here as well as in onDetailsState: a failure told before any saving state would
    // otherwise leave submit blocked.
    m_pending = false;
    emit notice(QStringLiteral("error"), S().balanceNotChanged(message));
    emit stateChanged();
  });
  // Told before the adjustment's end closes the dialog.
  connect(m_details.get(), &ClientDetailsBloc::balanceNotRead, this, [this](const QString& message) {
    emit notice(QStringLiteral("error"), S().errorOccurred(message));
  });
  connect(m_accounts.get(), &BlocBase::stateChanged, this, &BalanceAdjustmentForm::accountsChanged);
  m_accounts->started();
}

BalanceAdjustmentForm::~BalanceAdjustmentForm() {
  m_details->close();
  m_accounts->close();
}

QString BalanceAdjustmentForm::amountError() const { return S::text(m_amountError); }

QString BalanceAdjustmentForm::accountError() const { return S::text(m_accountError); }

QString BalanceAdjustmentForm::validateAmount(const QString& text) {
  return S::text(amountErrorKeyOf(text));
}

QString BalanceAdjustmentForm::amountErrorKeyOf(const QString& text) {
  const QString trimmed = text.trimmed();
  if (trimmed.isEmpty()) return QStringLiteral("amountIsRequired");
  bool ok = false;
  const double amount = trimmed.toDouble(&ok);
  qsizetype digits = 0;
  for (const QChar c : trimmed)
    if (c.isDigit()) ++digits;
  // Leading zeros are no part of the amount's length: 007 is 7.
  for (const QChar c : trimmed) {
    if (c != QLatin1Char('0')) break;
    --digits;
  }
  if (!ok || !std::isfinite(amount) || amount <= 0 || digits > kMaxAmountDigits)
    return QStringLiteral("pleaseEnterValidAmount");
  return {};
}

void BalanceAdjustmentForm::submit(const QString& clientId, bool adding, const QString& amountText,
                                   const QString& comment, qint64 accountId, qint64 staffId) {
  if (isSaving()) return;
  m_amountError = amountErrorKeyOf(amountText);
  // An account is required only once the list has entries; with an empty list a negative id passes
  // and is sent as nullopt.
  m_accountError = !m_accounts->state().accounts.isEmpty() && accountId < 0
                       ? QStringLiteral("pleaseSelectAccount")
                       : QString();
  emit errorsChanged();
  if (!m_amountError.isEmpty() || !m_accountError.isEmpty()) return;
  if (staffId < 0) {
    emit notice(QStringLiteral("error"), S().staffMemberNotSelected());
    return;
  }
  const double amount = amountText.trimmed().toDouble();
  // Set before the event goes out, so a saving state arriving during add() clears the mark and is
  // not overwritten by it.
  m_pending = true;
  emit stateChanged();
  m_details->add(client_details_event::UpdateBalance{
      clientId, adding ? amount : -amount, comment.trimmed(), staffId,
      accountId < 0 ? std::nullopt : std::optional<qint64>(accountId)});
}

void BalanceAdjustmentForm::onDetailsState() {
  const auto& s = m_details->state();
  if (s.isSaving) {
    m_pending = false;
    // Only a state that follows a saving one counts as the end, so other changes of the holder
    // never emit saved().
    m_wasSaving = true;
  } else if (m_wasSaving) {
    m_wasSaving = false;
    if (!s.errorMessage) emit saved();
  }
  emit stateChanged();
}

}  // namespace kelvu

#include "moc_balance_adjustment_form.cpp"
