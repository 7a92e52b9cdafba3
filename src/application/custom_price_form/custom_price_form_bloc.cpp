/*
 * Checks a typed unit price against the product's price and writes it into a cart line through the
 * repository. Typing replaces the price held in the state, and a submit judges that held price,
 * writes it and reports the outcome as state flags that the dialog reads. The public calls just
 * send events, so state changes happen in the two handlers.
 */
#include "application/custom_price_form/custom_price_form_bloc.h"

#include "core/error_text.h"
#include "generated/messages.h"

namespace kelvu {

template class Bloc<CustomPriceFormEvent, CustomPriceFormState>;

CustomPriceFormBloc::CustomPriceFormBloc(std::shared_ptr<IBuyersLocalRepository> repository,
                                         WriteFailed onWriteFailed)
    : Bloc(CustomPriceFormState{}),
      m_repository(std::move(repository)),
      m_onWriteFailed(std::move(onWriteFailed)) {
  on<custom_price_form_event::PriceChanged>(&CustomPriceFormBloc::onPriceChanged);
  on<custom_price_form_event::SubmittedCustomPrice>(&CustomPriceFormBloc::onSubmitted);
}

QCoro::Task<> CustomPriceFormBloc::onPriceChanged(custom_price_form_event::PriceChanged e,
                                                  Emit emitter) {
  emitter.update([&](CustomPriceFormState& s) {
    // The product's price travels with the text because the limit is checked when the value is
    // built.
    s.customPrice = CustomPrice(e.price, e.productPrice);
    s.showErrorMessages = false;
  });
  co_return;
}

QCoro::Task<> CustomPriceFormBloc::onSubmitted(custom_price_form_event::SubmittedCustomPrice e,
                                               Emit emitter) {
  // Events are handled in the order they were sent: the price here is the newest text.
  const CustomPrice price = emitter.state().customPrice;
  // A second Save while the first write runs is dropped, so one press too many does not write
  // twice.
  if (emitter.state().isSubmitting) co_return;
  emitter.update([&](CustomPriceFormState& s) {
    s.showErrorMessages = true;
    s.isSubmitting = price.isValid();
  });
  if (!price.isValid()) co_return;
  bool stored = false;
  try {
    // The held price replaces the one that came with the cart item, so a stale price passed to
    // `submit` is not what gets stored.
    co_await m_repository->updateCartItem(e.cartItem.withCustomPrice(price.getOrCrash()));
    stored = true;
  } catch (...) {
    const QString text = errorText(std::current_exception());
    devLogError(QStringLiteral("custom price not saved: ") + text,
                QStringLiteral("CustomPriceFormBloc"));
    if (m_onWriteFailed) m_onWriteFailed(S().errorOccurred(text));
  }
  // Reached after a failed write too: `isSubmitting` falls back to false, so Save can be tried
  // again.
  emitter.update([&](CustomPriceFormState& s) {
    s.isSubmitting = false;
    s.isSubmitSuccess = stored;
  });
}

void CustomPriceFormBloc::close() {
  // Queued behind the events sent before it, which are handled first.
  QMetaObject::invokeMethod(
      this, [this] { Bloc::close(); }, Qt::QueuedConnection);
}

QString CustomPriceFormBloc::errorMessage() const {
  const auto& price = state().customPrice;
  // Must come first: the error below exists only for an invalid price.
  if (price.isValid()) return {};
  const auto& failure = price.value().error();
  if (failure.as<CustomPriceOverProductPrice<double>>())
    return S().theCustomPriceCannotBeHigherThanTheProductPrice();
  if (auto* f = failure.as<InvalidQuantityOrOverflow<double>>())
    return f->message.value_or(QString());
  return {};
}

void CustomPriceFormBloc::priceChanged(const QString& price, double productPrice) {
  add(custom_price_form_event::PriceChanged{price, productPrice});
}

void CustomPriceFormBloc::submit(qint64 cartItemId, qint64 cartId, qint64 productId,
                                 double quantity, double customPrice) {
  add(custom_price_form_event::SubmittedCustomPrice{
      CartItem{cartItemId, cartId, productId, quantity, customPrice}});
}

}  // namespace kelvu

#include "moc_custom_price_form_bloc.cpp"
