#pragma once
// The quantity dialog of a cart line: a quantity typed in the base unit or its sub-unit, or a
// money amount that buys it, checked against the stock; on submission written into the line.

#include <memory>
#include <QVariantMap>
#include <optional>
#include <variant>

#include "core/bloc.h"
#include "core/result.h"
#include "domain/buyers/cart_values.h"
#include "domain/buyers/i_buyers_local_repository.h"

namespace kelvu {

struct CartQuantityFormState {
  Quantity quantity{QString(), Measurement::piece, 0};
  Price price{QString(), 0, 0};
  bool listenQuantityChanges = false;
  bool listenPriceChanges = false;
  bool isUpdating = false;
  // Absent until a submission ends: the error's text, or success.
  std::optional<Result<Unit, QString>> failureOrSuccess;

  bool operator==(const CartQuantityFormState&) const = default;
  QString toString() const;
};

namespace cart_quantity_form_event {
struct QuantityChanged {
  QString input;
  double inStock = 0;
  Measurement unit = Measurement::piece;
  bool operator==(const QuantityChanged&) const = default;
  QString toString() const;
};
struct PricedChanged {
  QString input;
  QString weight;
  double inStock = 0;
  Measurement unit = Measurement::piece;
  double productPrice = 0;
  bool operator==(const PricedChanged&) const = default;
  QString toString() const;
};
struct Submitted {
  CartItem cartItem;
  bool operator==(const Submitted&) const = default;
  KELVU_VALUE_TEXT("CartQuantityFormEvent.submitted", cartItem)
};
}  // namespace cart_quantity_form_event

using CartQuantityFormEvent =
    std::variant<cart_quantity_form_event::QuantityChanged, cart_quantity_form_event::PricedChanged,
                 cart_quantity_form_event::Submitted>;

extern template class Bloc<CartQuantityFormEvent, CartQuantityFormState>;
class CartQuantityFormBloc : public Bloc<CartQuantityFormEvent, CartQuantityFormState> {
  Q_OBJECT
  Q_PROPERTY(bool quantityValid READ quantityValid NOTIFY stateChanged)
  Q_PROPERTY(double quantity READ quantity NOTIFY stateChanged)
  Q_PROPERTY(QString quantityError READ quantityError NOTIFY stateChanged)
  Q_PROPERTY(bool quantityOverStock READ quantityOverStock NOTIFY stateChanged)
  Q_PROPERTY(bool priceValid READ priceValid NOTIFY stateChanged)
  Q_PROPERTY(QString priceError READ priceError NOTIFY stateChanged)
  Q_PROPERTY(bool priceOverStock READ priceOverStock NOTIFY stateChanged)
  Q_PROPERTY(bool listenQuantityChanges READ listenQuantityChanges NOTIFY stateChanged)
  Q_PROPERTY(bool listenPriceChanges READ listenPriceChanges NOTIFY stateChanged)
  Q_PROPERTY(bool isUpdating READ isUpdating NOTIFY stateChanged)
  Q_PROPERTY(bool succeeded READ succeeded NOTIFY stateChanged)
  Q_PROPERTY(QString failureMessage READ failureMessage NOTIFY stateChanged)

 public:
  explicit CartQuantityFormBloc(std::shared_ptr<IBuyersLocalRepository> repository);

  bool quantityValid() const { return state().quantity.isValid(); }
  // 0 while the quantity is refused.
  double quantity() const;
  // The message of a refused quantity that has one ("Only numbers can be written here.").
  QString quantityError() const;
  // Above the stock: the dialog puts the stock into the field and sends it again.
  bool quantityOverStock() const;
  bool priceValid() const { return state().price.isValid(); }
  QString priceError() const;
  bool priceOverStock() const;
  bool listenQuantityChanges() const { return state().listenQuantityChanges; }
  bool listenPriceChanges() const { return state().listenPriceChanges; }
  bool isUpdating() const { return state().isUpdating; }
  bool succeeded() const;
  QString failureMessage() const;

  // A text as the field holds it now, judged at once: {valid, overStock, quantity}. The dialogs
  // correct their fields by it while the keys are being typed; a state that arrives later
  // would correct a text the cashier has typed over since.
  Q_INVOKABLE QVariantMap judgeQuantity(const QString& input, double inStock, int unit) const;
  Q_INVOKABLE QVariantMap judgePrice(const QString& input, double inStock,
                                     double productPrice) const;

  // For the dialogs; `unit` is a Measurement as an int.
  Q_INVOKABLE void quantityChanged(const QString& input, double inStock, int unit);
  Q_INVOKABLE void pricedChanged(const QString& input, const QString& weight, double inStock,
                                 int unit, double productPrice);
  Q_INVOKABLE void submit(qint64 cartItemId, qint64 cartId, qint64 productId, double quantity,
                          double customPrice);

 private:
  QCoro::Task<> onQuantityChanged(cart_quantity_form_event::QuantityChanged e, Emit emitter);
  QCoro::Task<> onPricedChanged(cart_quantity_form_event::PricedChanged e, Emit emitter);
  QCoro::Task<> onSubmitted(cart_quantity_form_event::Submitted e, Emit emitter);

  std::shared_ptr<IBuyersLocalRepository> m_repository;
};

}  // namespace kelvu
