#pragma once
// The custom price dialog of a cart line: a unit price from 0 to the product's price, written
// into the line on Save. Save is judged on the newest text, whatever the dialog last saw of the
// state: a refused price shows its reason, and the dialog closes once the price is stored. A
// write that fails is reported through `onWriteFailed`, which outlives a dialog closed meanwhile.

#include <functional>
#include <memory>
#include <variant>

#include "core/bloc.h"
#include "domain/buyers/cart_values.h"
#include "domain/buyers/i_buyers_local_repository.h"

namespace kelvu {

struct CustomPriceFormState {
  CustomPrice customPrice{QString(), 0};
  bool showErrorMessages = false;
  // The price is being written into the line; then it has been.
  bool isSubmitting = false;
  bool isSubmitSuccess = false;

  bool operator==(const CustomPriceFormState&) const = default;
  KELVU_VALUE_TEXT("CustomPriceFormState", customPrice, showErrorMessages, isSubmitting,
                   isSubmitSuccess)
};

namespace custom_price_form_event {
struct PriceChanged {
  QString price;
  double productPrice = 0;
  bool operator==(const PriceChanged&) const = default;
  KELVU_VALUE_TEXT("CustomPriceFormEvent.priceChanged", price, productPrice)
};
struct SubmittedCustomPrice {
  CartItem cartItem;
  bool operator==(const SubmittedCustomPrice&) const = default;
  KELVU_VALUE_TEXT("CustomPriceFormEvent.submittedCustomPrice", cartItem)
};
}  // namespace custom_price_form_event

using CustomPriceFormEvent = std::variant<custom_price_form_event::PriceChanged,
                                          custom_price_form_event::SubmittedCustomPrice>;

extern template class Bloc<CustomPriceFormEvent, CustomPriceFormState>;
class CustomPriceFormBloc : public Bloc<CustomPriceFormEvent, CustomPriceFormState> {
  Q_OBJECT
  Q_PROPERTY(bool valid READ valid NOTIFY stateChanged)
  Q_PROPERTY(double customPrice READ customPrice NOTIFY stateChanged)
  Q_PROPERTY(bool showErrorMessages READ showErrorMessages NOTIFY stateChanged)
  // The field's message: not a price, or above the product's price; empty while valid.
  Q_PROPERTY(QString errorMessage READ errorMessage NOTIFY stateChanged)
  Q_PROPERTY(bool saving READ saving NOTIFY stateChanged)
  Q_PROPERTY(bool saved READ saved NOTIFY stateChanged)

 public:
  // Receives the text of a write that failed; the registry shows it as an error notice.
  using WriteFailed = std::function<void(const QString& message)>;

  CustomPriceFormBloc(std::shared_ptr<IBuyersLocalRepository> repository,
                      WriteFailed onWriteFailed = {});

  // A dialog closed while Save is under way: the events already sent are still handled.
  void close() override;

  bool valid() const { return state().customPrice.isValid(); }
  double customPrice() const { return valid() ? state().customPrice.getOrCrash() : 0.0; }
  bool showErrorMessages() const { return state().showErrorMessages; }
  bool saving() const { return state().isSubmitting; }
  bool saved() const { return state().isSubmitSuccess; }
  QString errorMessage() const;

  Q_INVOKABLE void priceChanged(const QString& price, double productPrice);
  Q_INVOKABLE void submit(qint64 cartItemId, qint64 cartId, qint64 productId, double quantity,
                          double customPrice);

 private:
  QCoro::Task<> onPriceChanged(custom_price_form_event::PriceChanged e, Emit emitter);
  QCoro::Task<> onSubmitted(custom_price_form_event::SubmittedCustomPrice e, Emit emitter);

  std::shared_ptr<IBuyersLocalRepository> m_repository;
  WriteFailed m_onWriteFailed;
};

}  // namespace kelvu
