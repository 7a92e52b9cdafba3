/*
 * Holds what is typed into the quantity form and writes the accepted quantity to the cart item.
 * Input events turn raw text into Quantity and Price values, which carry either a number or the
 * reason they were refused. onSubmitted relies on the Quantity stored by the last input event, so
 * such an event has to come before submit(). The accessors turn the stored values and the outcome
 * into plain types, while judgeQuantity and judgePrice run the same checks on the side and leave
 * the state alone.
 */
#include "application/cart_quantity_form/cart_quantity_form_bloc.h"

#include "core/error_text.h"
#include "generated/messages.h"

namespace kelvu {

template class Bloc<CartQuantityFormEvent, CartQuantityFormState>;

namespace {

// "null" means there is no outcome: onSubmitted clears it at its start and sets it again at its
// end.
QString outcomeText(const std::optional<Result<Unit, QString>>& outcome) {
  if (!outcome) return QStringLiteral("null");
  return outcome->isOk() ? QStringLiteral("right(unit)")
                         : QStringLiteral("left(") + outcome->error() + QLatin1Char(')');
}

// The failure may be read only from an invalid value, hence the early return. No message can mean
// three things: the value is valid, it exceeds the stock (overStock reports that), or the failure
// is of a kind not handled here.
template <typename T>
std::optional<QString> messageOf(const ValueObject<T>& value) {
  if (value.isValid()) return std::nullopt;
  if (auto* f = value.value().error().template as<InvalidQuantityOrOverflow<T>>())
    return f->message;
  // 0 or less, as typed or as an amount worth less than a thousandth of the unit.
  if (value.value().error().template as<ZeroQuantity<T>>())
    return S().valueMustBeGreaterThanOrEqualTo1();
  return std::nullopt;
}

// Over stock is the same failure type as a refused input, told apart by its missing message.
// Giving that failure a message would turn it into an ordinary error for the accessors.
template <typename T>
bool overStock(const ValueObject<T>& value) {
  if (value.isValid()) return false;
  auto* f = value.value().error().template as<InvalidQuantityOrOverflow<T>>();
  return f && !f->message;
}

}  // namespace

QString CartQuantityFormState::toString() const {
  return ValueTextBuilder("CartQuantityFormState")
      .field("quantity", quantity)
      .field("price", price)
      .field("listenQuantityChanges", listenQuantityChanges)
      .field("listenPriceChanges", listenPriceChanges)
      .field("isUpdating", isUpdating)
      .field("failureOrSuccess", outcomeText(failureOrSuccess))
      .str();
}

// The unit needs the kelvu:: prefix: inside this member a plain toString would find the member
// itself, which takes no argument.
QString cart_quantity_form_event::QuantityChanged::toString() const {
  return ValueTextBuilder("CartQuantityFormEvent.quantityChanged")
      .field("input", input)
      .field("inStock", inStock)
      .field("unit", kelvu::toString(unit))
      .str();
}

QString cart_quantity_form_event::PricedChanged::toString() const {
  return ValueTextBuilder("CartQuantityFormEvent.pricedChanged")
      .field("input", input)
      .field("weight", weight)
      .field("inStock", inStock)
      .field("unit", kelvu::toString(unit))
      .field("productPrice", productPrice)
      .str();
}

CartQuantityFormBloc::CartQuantityFormBloc(std::shared_ptr<IBuyersLocalRepository> repository)
    : Bloc(CartQuantityFormState{}), m_repository(std::move(repository)) {
  on<cart_quantity_form_event::QuantityChanged>(&CartQuantityFormBloc::onQuantityChanged);
  on<cart_quantity_form_event::PricedChanged>(&CartQuantityFormBloc::onPricedChanged);
  on<cart_quantity_form_event::Submitted>(&CartQuantityFormBloc::onSubmitted);
}

QCoro::Task<> CartQuantityFormBloc::onQuantityChanged(cart_quantity_form_event::QuantityChanged e,
                                                      Emit emitter) {
  emitter.update([&](CartQuantityFormState& s) {
    // Quantity takes the unit before the stock, whereas Price takes the stock second and the
    // product's price last. The stored price is left as it was.
    s.quantity = Quantity(e.input, e.unit, e.inStock);
    // Both input handlers set the two flags to opposite values, so they tell which field the last
    // input came from.
    s.listenQuantityChanges = true;
    s.listenPriceChanges = false;
  });
  co_return;
}

QCoro::Task<> CartQuantityFormBloc::onPricedChanged(cart_quantity_form_event::PricedChanged e,
                                                    Emit emitter) {
  devLog(QStringLiteral("input: %1 inStock: %2 productPrice: %3 unit: %4 weight: %5")
             .arg(e.input, valueText(e.inStock), valueText(e.productPrice), kelvu::toString(e.unit),
                  e.weight),
         QStringLiteral("CartQuantityFormBloc"));
  // Price and quantity change in a single update, so no listener sees the new price beside the old
  // quantity. The quantity is not worked out from the price here: it comes from the text in
  // e.weight.
  emitter.update([&](CartQuantityFormState& s) {
    s.price = Price(e.input, e.inStock, e.productPrice);
    s.quantity = Quantity(e.weight, e.unit, e.inStock);
    s.listenQuantityChanges = false;
    s.listenPriceChanges = true;
  });
  co_return;
}

QCoro::Task<> CartQuantityFormBloc::onSubmitted(cart_quantity_form_event::Submitted e,
                                                Emit emitter) {
  // An outcome from an earlier attempt is dropped at once, so it cannot be taken for the result of
  // this one.
  emitter.update([](CartQuantityFormState& s) {
    s.isUpdating = true;
    s.failureOrSuccess.reset();
  });
  // The quantity alone decides whether anything is written; the price in the state is not
  // consulted.
  const Quantity quantity = emitter.state().quantity;
  if (!quantity.isValid()) {
    // Nothing was written: the dialog must not close as if it had been.
    const QString text = messageOf(quantity).value_or(S().somethingWentWrong());
    emitter.update([&](CartQuantityFormState& s) {
      s.isUpdating = false;
      s.failureOrSuccess = Result<Unit, QString>(failure(text));
    });
    co_return;
  }
  std::optional<QString> error;
  try {
    // getOrCrash needs the validity check above. The quantity from the state replaces the one in
    // the event's cart item, while the other fields go on as the caller sent them.
    co_await m_repository->updateCartItem(e.cartItem.withQuantity(quantity.getOrCrash()));
  } catch (...) {
    error = errorText(std::current_exception());
  }
  // The end of the update and its outcome appear together, so isUpdating is not false while the
  // outcome is still open. The test is on the optional, so an empty error text still counts as a
  // failure.
  emitter.update([&](CartQuantityFormState& s) {
    s.isUpdating = false;
    s.failureOrSuccess =
        error ? Result<Unit, QString>(failure(*error)) : Result<Unit, QString>(Unit{});
  });
}

// 0.0 stands for an input that is not valid; getOrCrash must not be called on one.
double CartQuantityFormBloc::quantity() const {
  return state().quantity.isValid() ? state().quantity.getOrCrash() : 0.0;
}
// Empty for a valid quantity but also for one over the stock, so it has to be read together with
// quantityOverStock.
QString CartQuantityFormBloc::quantityError() const {
  return messageOf(state().quantity).value_or(QString());
}
bool CartQuantityFormBloc::quantityOverStock() const { return overStock(state().quantity); }
QString CartQuantityFormBloc::priceError() const {
  return messageOf(state().price).value_or(QString());
}
bool CartQuantityFormBloc::priceOverStock() const { return overStock(state().price); }
// False before any submission, during one and after a failed one; failureMessage has a text for
// the failure.
bool CartQuantityFormBloc::succeeded() const {
  return state().failureOrSuccess && state().failureOrSuccess->isOk();
}
QString CartQuantityFormBloc::failureMessage() const {
  const auto& outcome = state().failureOrSuccess;
  return outcome && outcome->hasError() ? outcome->error() : QString();
}

// Answers at once from a temporary Quantity, without an event or a change of state. "quantity" is
// 0.0 unless "valid" is true.
QVariantMap CartQuantityFormBloc::judgeQuantity(const QString& input, double inStock,
                                               int unit) const {
  // The cast does not check its number, so the caller must pass the value of an existing
  // Measurement.
  const Quantity quantity(input, Measurement(unit), inStock);
  return {{QStringLiteral("valid"), quantity.isValid()},
          {QStringLiteral("overStock"), overStock(quantity)},
          {QStringLiteral("quantity"), quantity.isValid() ? quantity.getOrCrash() : 0.0}};
}

// Works like judgeQuantity but gives no number back, just the two verdicts.
QVariantMap CartQuantityFormBloc::judgePrice(const QString& input, double inStock,
                                            double productPrice) const {
  const Price price(input, inStock, productPrice);
  return {{QStringLiteral("valid"), price.isValid()},
          {QStringLiteral("overStock"), overStock(price)}};
}

void CartQuantityFormBloc::quantityChanged(const QString& input, double inStock, int unit) {
  add(cart_quantity_form_event::QuantityChanged{input, inStock, Measurement(unit)});
}
void CartQuantityFormBloc::pricedChanged(const QString& input, const QString& weight,
                                         double inStock, int unit, double productPrice) {
  add(cart_quantity_form_event::PricedChanged{input, weight, inStock, Measurement(unit),
                                              productPrice});
}
// CartItem is filled by position, and neighbouring fields share a type: three ids, then two
// doubles. Swapped arguments would still compile.
void CartQuantityFormBloc::submit(qint64 cartItemId, qint64 cartId, qint64 productId,
                                  double quantity, double customPrice) {
  add(cart_quantity_form_event::Submitted{
      CartItem{cartItemId, cartId, productId, quantity, customPrice}});
}

}  // namespace kelvu

#include "moc_cart_quantity_form_bloc.cpp"
