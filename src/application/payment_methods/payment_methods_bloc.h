/*
 * Declares the state, the events and the bloc that ties them together for the interface. The
 * interface calls the invokable methods with plain ids and values, these become events, and the
 * private handlers turn each event into a new state. Scalar properties read straight from that
 * state and share its change signal, while the methods themselves are shown through a list model
 * rebuilt from it. The methods must be loaded before one can be selected, since ids are looked up
 * in the loaded list.
 */
#pragma once
// The payment methods the organisation offers and the ones chosen for the order being
// prepared: one, or several in the multiple mode. The customer's balance and debt can be chosen
// only while the cart has a customer.

#include <QAbstractItemModel>
#include <QList>
#include <memory>
#include <variant>

#include "core/bloc.h"
#include "core/list_model/diffing_list_model.h"
#include "core/storage/storage_helper.h"
#include "domain/payment_methods/i_payment_methods_local_repository.h"

namespace kelvu {

// Holds everything the handlers decide on; the list model's rows are derived from it and can be
// rebuilt at any time.
struct PaymentMethodsState {
  // Copies of entries from paymentMethods, in the order they were chosen. The order matters:
  // leaving the multiple mode keeps the first.
  QList<PaymentMethod> selectedMethods;
  QList<PaymentMethod> paymentMethods;
  // When false, a tap replaces the selection; when true, a tap adds a method or takes it out.
  bool multipleMethods = false;
  // Gates the customer methods: while false they can't be tapped into the selection and their rows
  // are disabled.
  bool hasSelectedClient = false;
  // Stored as it was passed, and not compared with anything when a method is chosen.
  double clientBalance = 0.0;

  bool operator==(const PaymentMethodsState&) const = default;
  KELVU_VALUE_TEXT("PaymentMethodsState", selectedMethods, paymentMethods, multipleMethods,
                   hasSelectedClient, clientBalance)
};

namespace payment_methods_event {
// Carries no organisation id: the handler reads it from storage when it runs.
struct LoadPaymentMethods {
  bool operator==(const LoadPaymentMethods&) const = default;
  KELVU_VALUE_TEXT("PaymentMethodsEvent.loadPaymentMethods")
};
// Besides updating the two values, an event with hasClient false takes the customer methods out of
// the selection.
struct UpdateClientStatus {
  bool hasClient = false;
  double clientBalance = 0.0;
  bool operator==(const UpdateClientStatus&) const = default;
  KELVU_VALUE_TEXT("PaymentMethodsEvent.updateClientStatus", hasClient, clientBalance)
};
// Carries a copy of the method, so the handler needs no lookup of its own.
struct PaymentMethodSelected {
  PaymentMethod method;
  bool operator==(const PaymentMethodSelected&) const = default;
  KELVU_VALUE_TEXT("PaymentMethodsEvent.paymentMethodSelected", method)
};
// Selects this method alone and flips the mode in the same step.
struct SwitchMultipleMethod {
  PaymentMethod method;
  bool operator==(const SwitchMultipleMethod&) const = default;
  KELVU_VALUE_TEXT("PaymentMethodsEvent.switchMultipleMethod", method)
};
// Flips the mode without naming a method; extra selected methods are cut when it goes off.
struct ToggleMultipleMethods {
  bool operator==(const ToggleMultipleMethods&) const = default;
  KELVU_VALUE_TEXT("PaymentMethodsEvent.toggleMultipleMethods")
};
struct ResetSelectedMethod {
  bool operator==(const ResetSelectedMethod&) const = default;
  KELVU_VALUE_TEXT("PaymentMethodsEvent.resetSelectedMethod")
};
// The interface's language changed: the customer's balance and debt are named again in it.
struct LanguageChanged {
  bool operator==(const LanguageChanged&) const = default;
  KELVU_VALUE_TEXT("PaymentMethodsEvent.languageChanged")
};
}  // namespace payment_methods_event

using PaymentMethodsEvent = std::variant<
    payment_methods_event::LoadPaymentMethods, payment_methods_event::UpdateClientStatus,
    payment_methods_event::PaymentMethodSelected, payment_methods_event::SwitchMultipleMethod,
    payment_methods_event::ToggleMultipleMethods, payment_methods_event::ResetSelectedMethod,
    payment_methods_event::LanguageChanged>;

// Stops each including unit from instantiating the base class; the matching definition is in the
// .cpp file.
extern template class Bloc<PaymentMethodsEvent, PaymentMethodsState>;
class PaymentMethodsBloc : public Bloc<PaymentMethodsEvent, PaymentMethodsState> {
  Q_OBJECT
  // Roles: id (the key), name, paymentType, selected, enabled (a customer method needs a
  // customer).
  Q_PROPERTY(QAbstractItemModel* methods READ methods CONSTANT)
  Q_PROPERTY(bool multipleMethods READ multipleMethods NOTIFY stateChanged)
  Q_PROPERTY(bool hasSelectedClient READ hasSelectedClient NOTIFY stateChanged)
  Q_PROPERTY(double clientBalance READ clientBalance NOTIFY stateChanged)
  Q_PROPERTY(int selectedCount READ selectedCount NOTIFY stateChanged)

 public:
  PaymentMethodsBloc(std::shared_ptr<IPaymentMethodsLocalRepository> repository,
                     std::shared_ptr<StorageHelper> storage);

  // The model is created once in the constructor and only its rows change, which is why the
  // property can be CONSTANT.
  DiffingListModel* methods() const { return m_methods; }
  bool multipleMethods() const { return state().multipleMethods; }
  bool hasSelectedClient() const { return state().hasSelectedClient; }
  double clientBalance() const { return state().clientBalance; }
  // The list's size type is wider than int, hence the explicit conversion for the property.
  int selectedCount() const { return int(state().selectedMethods.size()); }

  Q_INVOKABLE void load();
  Q_INVOKABLE void updateClientStatus(bool hasClient, double clientBalance);
  // By method id: a tap, a double tap, the switch, and the reset after a stored order.
  Q_INVOKABLE void select(qint64 methodId);
  // Like select, does nothing for an id that is not in the loaded list.
  Q_INVOKABLE void switchMultiple(qint64 methodId);
  Q_INVOKABLE void toggleMultiple();
  Q_INVOKABLE void reset();

 private:
  QCoro::Task<> onLoad(payment_methods_event::LoadPaymentMethods, Emit emitter);
  QCoro::Task<> onClientStatus(payment_methods_event::UpdateClientStatus e, Emit emitter);
  QCoro::Task<> onSelected(payment_methods_event::PaymentMethodSelected e, Emit emitter);
  QCoro::Task<> onSwitch(payment_methods_event::SwitchMultipleMethod e, Emit emitter);
  QCoro::Task<> onToggle(payment_methods_event::ToggleMultipleMethods, Emit emitter);
  QCoro::Task<> onReset(payment_methods_event::ResetSelectedMethod, Emit emitter);
  QCoro::Task<> onLanguageChanged(payment_methods_event::LanguageChanged, Emit emitter);
  // Connected to stateChanged in the constructor, so handlers need not call it.
  void refreshMethods();
  const PaymentMethod* methodById(qint64 id) const;

  std::shared_ptr<IPaymentMethodsLocalRepository> m_repository;
  std::shared_ptr<StorageHelper> m_storage;
  // Created with this bloc as its parent, so it is not deleted by hand.
  DiffingListModel* m_methods;
};

}  // namespace kelvu
