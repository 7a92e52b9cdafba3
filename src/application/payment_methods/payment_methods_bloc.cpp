/*
 * Keeps the offered payment methods and the chosen ones consistent as events arrive. Public calls
 * only queue events; the handlers registered in the constructor change the state, and each state
 * change refreshes the list model, so no handler touches the model itself. Loading fills the
 * offered list and picks the first selection; taps, double taps and the mode switch then edit that
 * selection. Methods tied to a customer are refused or dropped while the state says there is no
 * customer.
 */
#include "application/payment_methods/payment_methods_bloc.h"

#include "core/l10n/message_lookup.h"
#include "generated/messages.h"

namespace kelvu {

// Matches the extern template declaration in the header: the base class is instantiated here once,
// and other units that include the header link to it.
template class Bloc<PaymentMethodsEvent, PaymentMethodsState>;

namespace {
const QString kPaymentMethodsBlocSource = QStringLiteral("PaymentMethodsBloc");
}  // namespace

PaymentMethodsBloc::PaymentMethodsBloc(std::shared_ptr<IPaymentMethodsLocalRepository> repository,
                                       std::shared_ptr<StorageHelper> storage)
    : Bloc(PaymentMethodsState{}),
      m_repository(std::move(repository)),
      m_storage(std::move(storage)),
      m_methods(new DiffingListModel({"id", "name", "paymentType", "selected", "enabled"}, this)) {
  on<payment_methods_event::LoadPaymentMethods>(&PaymentMethodsBloc::onLoad);
  on<payment_methods_event::UpdateClientStatus>(&PaymentMethodsBloc::onClientStatus);
  on<payment_methods_event::PaymentMethodSelected>(&PaymentMethodsBloc::onSelected);
  on<payment_methods_event::SwitchMultipleMethod>(&PaymentMethodsBloc::onSwitch);
  on<payment_methods_event::ToggleMultipleMethods>(&PaymentMethodsBloc::onToggle);
  on<payment_methods_event::ResetSelectedMethod>(&PaymentMethodsBloc::onReset);
  on<payment_methods_event::LanguageChanged>(&PaymentMethodsBloc::onLanguageChanged);
  // The balance and debt are named by the till, not the organisation: they read in the
  // interface's language, the one the order then stores with the payment.
  connect(&l10n::LanguageNotifier::instance(), &l10n::LanguageNotifier::languageChanged, this,
          [this] { add(payment_methods_event::LanguageChanged{}); });
  // Every state change rebuilds the rows, which is what keeps the selected and enabled roles in
  // step with the state.
  connect(this, &BlocBase::stateChanged, this, &PaymentMethodsBloc::refreshMethods);
}

void PaymentMethodsBloc::refreshMethods() {
  const auto& s = state();
  // Selection is tested with PaymentMethod's own equality rather than by id, so the copies in both
  // lists have to stay equal for a row to show as selected.
  m_methods->setItems(s.paymentMethods, [&](const PaymentMethod& m) {
    return DiffingListModel::Row{m.id,
                                 {m.id, m.name, m.paymentType, s.selectedMethods.contains(m),
                                  !m.isCustomerMethod() || s.hasSelectedClient}};
  });
}

QCoro::Task<> PaymentMethodsBloc::onLoad(payment_methods_event::LoadPaymentMethods, Emit emitter) {
  const auto organizationId = m_storage->getInt(StorageKeys::selectedOrganizationId);
  // Without a stored organisation id the handler logs and ends, leaving the state as it was.
  if (!organizationId) {
    devLogError(QStringLiteral("no organisation selected: no payment methods to load"),
                kPaymentMethodsBlocSource);
    co_return;
  }
  // Nothing is emitted before this answer arrives, so the previous methods stay in place during
  // the read.
  const QList<PaymentMethod> loaded = co_await m_repository->getPaymentMethods(*organizationId);
  QList<PaymentMethod> defaults;
  for (const auto& m : loaded)
    if (m.defaultMethod) defaults.append(m);
  emitter.update([&](PaymentMethodsState& s) {
    // The methods marked as default win; with no mark the first offered one is taken, and an empty
    // list gives an empty selection.
    s.selectedMethods = !defaults.isEmpty() ? defaults
                        : loaded.isEmpty()  ? QList<PaymentMethod>{}
                                            : QList<PaymentMethod>{loaded.first()};
    // Two or more defaults can only be held in multiple mode. With A and B marked out of A, B and
    // C, both are selected and the mode is on; with only A marked it is off.
    s.multipleMethods = defaults.size() >= 2;
    s.paymentMethods = loaded;
  });
}

QCoro::Task<> PaymentMethodsBloc::onClientStatus(payment_methods_event::UpdateClientStatus e,
                                                 Emit emitter) {
  emitter.update([&](PaymentMethodsState& s) {
    s.hasSelectedClient = e.hasClient;
    s.clientBalance = e.clientBalance;
  });
  // A customer being present makes no selection invalid, so the clean-up below runs only without
  // one.
  if (e.hasClient) co_return;
  emitter.update([](PaymentMethodsState& s) {
    // Customer methods leave the selection first. If that empties it, the first ordinary method on
    // offer steps in: a lone customer method gives way to cash when cash is the first ordinary
    // one. With no ordinary method offered the selection stays empty.
    s.selectedMethods.removeIf([](const PaymentMethod& m) { return m.isCustomerMethod(); });
    if (!s.selectedMethods.isEmpty()) return;
    for (const auto& m : s.paymentMethods)
      if (!m.isCustomerMethod()) {
        s.selectedMethods = {m};
        return;
      }
  });
}

QCoro::Task<> PaymentMethodsBloc::onSelected(payment_methods_event::PaymentMethodSelected e,
                                             Emit emitter) {
  emitter.update([&](PaymentMethodsState& s) {
    // Returns from the lambda only, leaving the state unchanged.
    if (e.method.isCustomerMethod() && !s.hasSelectedClient) return;
    if (s.selectedMethods.contains(e.method)) {
      // A tap never leaves the selection empty.
      if (s.selectedMethods.size() > 1) s.selectedMethods.removeAll(e.method);
    } else if (s.multipleMethods) {
      // Appending keeps the order of the taps, and the first entry is the one that survives when
      // the multiple mode is switched off.
      s.selectedMethods.append(e.method);
    } else {
      s.selectedMethods = {e.method};
    }
  });
  // Nothing is awaited here; the co_return is what makes this function a coroutine.
  co_return;
}

QCoro::Task<> PaymentMethodsBloc::onSwitch(payment_methods_event::SwitchMultipleMethod e,
                                           Emit emitter) {
  emitter.update([&](PaymentMethodsState& s) {
    // A double tap is a tap too: the customer's methods still need a customer.
    if (e.method.isCustomerMethod() && !s.hasSelectedClient) return;
    // The selection restarts from the double-tapped method whichever way the mode flips, so
    // leaving the multiple mode can't leave several methods selected.
    s.selectedMethods = {e.method};
    s.multipleMethods = !s.multipleMethods;
  });
  co_return;
}

QCoro::Task<> PaymentMethodsBloc::onToggle(payment_methods_event::ToggleMultipleMethods,
                                           Emit emitter) {
  emitter.update([](PaymentMethodsState& s) {
    s.multipleMethods = !s.multipleMethods;
    // Single mode holds at most one method, so A and B shrink to A. Switching the mode on leaves
    // the selection alone.
    if (!s.multipleMethods && s.selectedMethods.size() > 1)
      s.selectedMethods = {s.selectedMethods.first()};
  });
  co_return;
}

QCoro::Task<> PaymentMethodsBloc::onReset(payment_methods_event::ResetSelectedMethod,
                                          Emit emitter) {
  // Falls back to the first offered method in single mode; the default marks play no part here.
  emitter.update([](PaymentMethodsState& s) {
    // With nothing offered there is nothing to select, which is no error.
    s.selectedMethods = s.paymentMethods.isEmpty() ? QList<PaymentMethod>{}
                                                   : QList<PaymentMethod>{s.paymentMethods.first()};
    s.multipleMethods = false;
  });
  co_return;
}

QCoro::Task<> PaymentMethodsBloc::onLanguageChanged(payment_methods_event::LanguageChanged,
                                                    Emit emitter) {
  // Only the entries with the balance and debt ids are renamed; other names stay as they were
  // loaded.
  const auto rename = [](QList<PaymentMethod>& methods) {
    for (auto& m : methods) {
      if (m.id == PaymentMethod::kBalanceId) m.name = S().balance();
      if (m.id == PaymentMethod::kDebtId) m.name = S().debt();
    }
  };
  emitter.update([&](PaymentMethodsState& s) {
    // Both lists are renamed in one update, because the selection holds copies: renaming only one
    // could make equal methods differ and lose the selected mark.
    rename(s.paymentMethods);
    rename(s.selectedMethods);
  });
  co_return;
}

// The pointer leads into the list held by the state, so it must not be kept past a state change;
// callers copy the method into an event at once. An unknown id gives null.
const PaymentMethod* PaymentMethodsBloc::methodById(qint64 id) const {
  for (const auto& m : state().paymentMethods)
    if (m.id == id) return &m;
  return nullptr;
}

void PaymentMethodsBloc::load() { add(payment_methods_event::LoadPaymentMethods{}); }
void PaymentMethodsBloc::updateClientStatus(bool hasClient, double clientBalance) {
  add(payment_methods_event::UpdateClientStatus{hasClient, clientBalance});
}
// An id that is not on offer queues nothing.
void PaymentMethodsBloc::select(qint64 methodId) {
  if (const auto* m = methodById(methodId)) add(payment_methods_event::PaymentMethodSelected{*m});
}
void PaymentMethodsBloc::switchMultiple(qint64 methodId) {
  if (const auto* m = methodById(methodId)) add(payment_methods_event::SwitchMultipleMethod{*m});
}
void PaymentMethodsBloc::toggleMultiple() { add(payment_methods_event::ToggleMultipleMethods{}); }
void PaymentMethodsBloc::reset() { add(payment_methods_event::ResetSelectedMethod{}); }

}  // namespace kelvu

#include "moc_payment_methods_bloc.cpp"
