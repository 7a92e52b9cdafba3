/*
 * Turns cart requests into repository writes and feeds the database's answers back into one state.
 * Invokable calls only queue events, and a handler does the work. Two subscriptions, for the lines
 * and for the cart row, queue events of their own, whose handlers fill cartList and selectedCart.
 * A write therefore does not edit cartList itself. It marks the product busy in loadingProductIds,
 * awaits the repository, then unmarks it. State changes also refresh the list model, so rows
 * follow both new data and busy marks.
 */
#include "application/cart_watcher/cart_watcher_bloc.h"

#include "domain/core/money.h"
#include "generated/messages.h"

namespace kelvu {

// Pairs with the extern template in the header: the base class's members are instantiated here
// once, and other users of the header link to them.
template class Bloc<CartWatcherEvent, CartWatcherState>;

namespace {

// Log lines carry this tag rather than the class's name; search the log for it.
const QString kCartWatcherBlocSource = QStringLiteral("cart_panel_bloc");

// The unit price is rounded before it is multiplied, so a total matches the whole price shown:
// 99.5 times 2 counts as 100 times 2, which is 200, not 199.
Money lineAmount(double unitPrice, double quantity) {
  return Money::times(roundHalfAwayFromZero(unitPrice), quantity);
}

// Appends without looking for the id first, so a product can stand in the list twice.
void mark(const CartWatcherBloc::Emit& emitter, qint64 productId) {
  emitter.update([&](CartWatcherState& s) { s.loadingProductIds.append(productId); });
}

// Takes out each entry of the id, so one call frees a product that was marked more than once.
void unmark(const CartWatcherBloc::Emit& emitter, qint64 productId) {
  emitter.update([&](CartWatcherState& s) { s.loadingProductIds.removeAll(productId); });
}

// Forgets the warnings that match, once the cashier's own change to those lines has gone through.
void dropForcedChanges(CartWatcherState& s, const std::function<bool(const CartItemUI&)>& which) {
  s.forcedChangeCartList.removeIf(which);
}

// The pointer leads into the state's own list. Copy what is needed before the next state update or
// co_await, either of which may replace that list.
const CartItemWithProduct* lineOfProduct(const CartWatcherState& s, qint64 productId) {
  for (const auto& line : s.cartList)
    if (line.cartItem.productId == productId) return &line;
  return nullptr;
}

}  // namespace

// Adds up in Money and turns to double only at the end, so fractions of a quantity leave no binary
// residue in the sum.
double CartWatcherState::cartTotalPrice() const {
  Money total;
  for (const auto& line : cartList)
    total += lineAmount(cartLineUnitPrice(line), line.cartItem.quantity);
  return total.toDouble();
}

// Takes defaultPrice, so neither a custom price nor the price type's price counts; the gap to
// cartTotalPrice() is the discount.
double CartWatcherState::cartTotalPriceWithoutDiscount() const {
  Money total;
  for (const auto& line : cartList)
    total += lineAmount(line.product.defaultPrice, line.cartItem.quantity);
  return total.toDouble();
}

// The role names are matched by position with the values refreshLines() puts into a row. A role
// added, removed or moved here needs the same change there.
CartWatcherBloc::CartWatcherBloc(std::shared_ptr<IBuyersLocalRepository> repository)
    : Bloc(CartWatcherState{}),
      m_repository(std::move(repository)),
      m_lines(new DiffingListModel(
          {"cartItemId", "productId", "name", "image", "quantity", "customPrice", "unitPrice",
           "defaultPrice", "lineTotal", "inStock", "measurement", "busy", "cartId",
           "effectivePrice", "discounted", "fullTotal"},
          this)) {
  on<cart_watcher_event::WatchCartItems>(&CartWatcherBloc::onWatchCartItems);
  on<cart_watcher_event::PriceTypeIdChanged>(&CartWatcherBloc::onPriceTypeIdChanged);
  on<cart_watcher_event::CartItemsChanged>(&CartWatcherBloc::onCartItemsChanged);
  on<cart_watcher_event::CartChanged>(&CartWatcherBloc::onCartChanged);
  on<cart_watcher_event::AddedProductToCart>(&CartWatcherBloc::onAddedProductToCart);
  on<cart_watcher_event::ProductFoundByBarCode>(&CartWatcherBloc::onProductFoundByBarCode);
  on<cart_watcher_event::IncrementProductQuantity>(&CartWatcherBloc::onIncrement);
  on<cart_watcher_event::DecrementProductQuantity>(&CartWatcherBloc::onDecrement);
  on<cart_watcher_event::DeletedCartItem>(&CartWatcherBloc::onDeletedCartItem);
  on<cart_watcher_event::ClearCart>(&CartWatcherBloc::onClearCart);
  on<cart_watcher_event::UpdateCartClient>(&CartWatcherBloc::onUpdateCartClient);
  on<cart_watcher_event::UpdateCartSalesman>(&CartWatcherBloc::onUpdateCartSalesman);
  connect(this, &BlocBase::stateChanged, this, &CartWatcherBloc::refreshLines);
}

// Named with its class because virtual dispatch no longer reaches a subclass here. An owner that
// closed the bloc earlier makes close() run a second time, so it must bear repeating.
CartWatcherBloc::~CartWatcherBloc() { CartWatcherBloc::close(); }

// The subscriptions end first, since their callbacks add events, which must not reach a holder
// that has stopped.
void CartWatcherBloc::close() {
  m_linesSubscription.cancel();
  m_cartSubscription.cancel();
  Bloc::close();
}

// Rebuilds the rows from the state, keyed by the cart line's id. The busy value is looked up by
// product id, so marking or unmarking alone is enough to change a row.
void CartWatcherBloc::refreshLines() {
  const auto& s = state();
  m_lines->setItems(s.cartList, [&](const CartItemWithProduct& line) {
    const auto& item = line.cartItem;
    return DiffingListModel::Row{
        item.id,
        {item.id, item.productId, line.product.name, line.product.image.value_or(QString()),
         item.quantity, item.customPrice, cartLineUnitPrice(line),
         roundHalfAwayFromZero(line.product.defaultPrice), cartLineTotal(line),
         line.product.inStock, line.product.measurement,
         s.loadingProductIds.contains(item.productId), item.cartId,
         roundHalfAwayFromZero(line.product.effectivePrice), cartLineDiscounted(line),
         cartLineFullTotal(line)}};
  });
}

// Starts over for a buyer and price type. Both old subscriptions are cancelled before anything
// else, so they queue no more rows of the previous buyer under the new buyer's id.
QCoro::Task<> CartWatcherBloc::onWatchCartItems(cart_watcher_event::WatchCartItems e,
                                                Emit emitter) {
  devLog(QStringLiteral("_WatchCartItems"), kCartWatcherBlocSource);
  m_linesSubscription.cancel();
  m_cartSubscription.cancel();
  m_priceTypeId = e.priceTypeId;
  // Repeats what watchCartItems() has set, for events added without that call; an absent price
  // type becomes -1.
  m_requestedPriceTypeId = e.priceTypeId.value_or(-1);
  // Set before subscribing, because a price type change and the clearing of the cart read the
  // buyer from the state.
  emitter.update([&](CartWatcherState& s) { s.buyerId = e.buyerId; });
  // None and -1 both mean the products' own prices.
  const auto priceType =
      e.priceTypeId && *e.priceTypeId != -1 ? e.priceTypeId : std::optional<qint64>();
  m_linesSubscription = m_repository->watchBuyerCartItems(
      e.buyerId, priceType, this, [this](const QList<CartItemWithProduct>& items) {
        // The lines without their products: a scan writes this on every delivery, and the
        // products' full text would make each one tens of kilobytes.
        QList<CartItem> lines;
        lines.reserve(items.size());
        for (const auto& item : items) lines.append(item.cartItem);
        devLog(QStringLiteral("_WatchCartItems watching ") + valueText(lines),
               kCartWatcherBlocSource);
        // Passed on as an event, as the state is written through a handler's emitter and this
        // callback has none.
        add(cart_watcher_event::CartItemsChanged{items});
      });
  subscribeToCart(e.buyerId);
  co_return;
}

// Replaces a running subscription, so calling it for the same buyer makes the row be read afresh;
// onClearCart relies on that.
void CartWatcherBloc::subscribeToCart(qint64 buyerId) {
  m_cartSubscription.cancel();
  m_cartSubscription = m_repository->watchCartWithClient(
      buyerId, this, [this](const std::optional<CartWithClient>& cart) {
        // A deleted cart keeps its last row on screen.
        if (cart) add(cart_watcher_event::CartChanged{*cart});
      });
}

// The price type is a parameter of the line subscription, so a change queues a whole new watch for
// the current buyer instead of repricing the lines in place.
QCoro::Task<> CartWatcherBloc::onPriceTypeIdChanged(cart_watcher_event::PriceTypeIdChanged e,
                                                    Emit) {
  add(cart_watcher_event::WatchCartItems{state().buyerId, e.priceTypeId});
  co_return;
}

// The list is replaced whole, while busy marks stay until the handler that set them is done.
QCoro::Task<> CartWatcherBloc::onCartItemsChanged(cart_watcher_event::CartItemsChanged e,
                                                  Emit emitter) {
  emitter.update([&](CartWatcherState& s) { s.cartList = e.cartItems; });
  co_return;
}

QCoro::Task<> CartWatcherBloc::onCartChanged(cart_watcher_event::CartChanged e, Emit emitter) {
  emitter.update([&](CartWatcherState& s) { s.selectedCart = e.cart; });
  co_return;
}

// Without a quantity one unit is added; the true marks a tap, which the repository handles apart
// from a scan.
QCoro::Task<> CartWatcherBloc::onAddedProductToCart(cart_watcher_event::AddedProductToCart e,
                                                    Emit emitter) {
  co_await addWithinStock(e.product.id, e.buyerId, e.quantity.value_or(1.0), true, e.onFailure,
                          e.priceTypeId, emitter);
}

// The event counts in thousandths: 1500 becomes 1.5 base units, and the default 1000 becomes 1.
QCoro::Task<> CartWatcherBloc::onProductFoundByBarCode(cart_watcher_event::ProductFoundByBarCode e,
                                                       Emit emitter) {
  co_await addWithinStock(e.product.id, e.buyerId, double(e.quantity) / 1000, false, e.onFailure,
                          e.priceTypeId, emitter);
}

// Shared path of taps and scans. The callback is taken by value so that it outlives the suspension
// at co_await. The price type serves the log line alone and has no effect on what is stored.
QCoro::Task<> CartWatcherBloc::addWithinStock(qint64 productId, qint64 buyerId, double quantity,
                                              bool tapped,
                                              std::function<void(const QString&)> onFailure,
                                              std::optional<qint64> priceTypeId, Emit emitter) {
  mark(emitter, productId);
  // Missing stays silent: with an outcome other than Added or NoneLeft, the product is just
  // unmarked.
  StockAddOutcome outcome = StockAddOutcome::Missing;
  try {
    // The stock is weighed against the cart's quantity as stored, in the same step as the add:
    // the list on screen may not show yet a tap or a scan of the same product that landed a
    // moment ago. One statement adds the line or raises its quantity; a line's custom price
    // stays.
    outcome = tapped ? co_await m_repository->addTappedProductToCart(buyerId, productId, quantity)
                     : co_await m_repository->addScannedProductToCart(buyerId, productId, quantity);
  } catch (...) {
    // A mark left behind would keep the row busy and make stepQuantity() turn away further steps
    // of this product.
    unmark(emitter, productId);
    throw;
  }
  if (outcome == StockAddOutcome::Added)
    emitter.update([&](CartWatcherState& s) {
      // The buyer's id is compared with the cart's id, as the two are used interchangeably here.
      // The match is by product because an add knows no line id.
      dropForcedChanges(
          s, [&](const CartItemUI& u) { return u.cartId == buyerId && u.productId == productId; });
    });
  unmark(emitter, productId);
  // Called after the unmarking, so the row is free again when the message appears. The check
  // matters, as calling an empty std::function throws.
  if (outcome == StockAddOutcome::NoneLeft && onFailure) onFailure(S().noProductLeft());
  if (outcome == StockAddOutcome::Added)
    devLog(QStringLiteral("_AddedProductToCart handled safely for product: %1 with type: %2")
               .arg(productId)
               .arg(valueText(priceTypeId)),
           kCartWatcherBlocSource);
}

QCoro::Task<> CartWatcherBloc::onIncrement(cart_watcher_event::IncrementProductQuantity e,
                                           Emit emitter) {
  co_await stepQuantity(e.productId, 1, emitter);
}

QCoro::Task<> CartWatcherBloc::onDecrement(cart_watcher_event::DecrementProductQuantity e,
                                           Emit emitter) {
  co_await stepQuantity(e.productId, -1, emitter);
}

// A step for a product already busy is dropped, not queued. The emitter may be a reference because
// the calling handler awaits this coroutine and keeps it alive meanwhile.
QCoro::Task<> CartWatcherBloc::stepQuantity(qint64 productId, double delta, const Emit& emitter) {
  if (emitter.state().loadingProductIds.contains(productId)) co_return;
  mark(emitter, productId);
  // Looked up after mark(), whose state update could otherwise leave the pointer stale.
  const auto* line = lineOfProduct(emitter.state(), productId);
  // A copy, since the list may be replaced by a new delivery while the write is awaited.
  const std::optional<CartItem> item =
      line ? std::optional<CartItem>(line->cartItem) : std::nullopt;
  // A product with no line on screen has nothing to step: no write is made and the mark is simply
  // taken off.
  if (item) {
    try {
      // Stepped and capped at the stock on the database, from the quantity stored at that
      // moment, not from the list on screen, which may not show a scan that just landed.
      co_await m_repository->stepCartItemQuantity(item->cartId, productId, delta);
    } catch (...) {
      unmark(emitter, productId);
      throw;
    }
  }
  emitter.update([&](CartWatcherState& s) {
    if (item)
      dropForcedChanges(s, [&](const CartItemUI& u) {
        return u.cartId == item->cartId && u.cartItemId == item->id;
      });
  });
  unmark(emitter, productId);
}

// Removes the stored line by its id; the row leaves the screen when the line subscription delivers
// the new list.
QCoro::Task<> CartWatcherBloc::onDeletedCartItem(cart_watcher_event::DeletedCartItem e,
                                                 Emit emitter) {
  const qint64 productId = e.cartItem.productId;
  mark(emitter, productId);
  try {
    co_await m_repository->removeCartItem(e.cartItem.id);
  } catch (...) {
    unmark(emitter, productId);
    throw;
  }
  emitter.update([&](CartWatcherState& s) {
    dropForcedChanges(s, [&](const CartItemUI& u) {
      return u.cartId == e.cartItem.cartId && u.cartItemId == e.cartItem.id;
    });
  });
  unmark(emitter, productId);
}

QCoro::Task<> CartWatcherBloc::onClearCart(cart_watcher_event::ClearCart e, Emit emitter) {
  emitter.update([](CartWatcherState& s) {
    // Emptied first so that ids already marked do not appear twice.
    s.loadingProductIds.clear();
    for (const auto& line : s.cartList) s.loadingProductIds.append(line.cartItem.productId);
  });
  try {
    co_await m_repository->clearCart(e.buyerId);
  } catch (...) {
    emitter.update([](CartWatcherState& s) { s.loadingProductIds.clear(); });
    throw;
  }
  emitter.update([&](CartWatcherState& s) {
    dropForcedChanges(s, [&](const CartItemUI& u) { return u.cartId == e.buyerId; });
    s.loadingProductIds.clear();
    // A subscription that finds no cart sends no event, so the old row has to be dropped here or
    // it would stay on screen.
    s.selectedCart.reset();
  });
  // The cart row keeps its customer and salesman: read it again now rather than at some later
  // change, so the buyer's next order is not made without them.
  if (!emitter.isDone() && state().buyerId == e.buyerId) subscribeToCart(e.buyerId);
}

// Leaves the state alone: the new customer comes back through the cart row's subscription. An
// absent id removes the customer.
QCoro::Task<> CartWatcherBloc::onUpdateCartClient(cart_watcher_event::UpdateCartClient e, Emit) {
  co_await m_repository->updateCartClient(e.cartId, e.clientId);
}

QCoro::Task<> CartWatcherBloc::onUpdateCartSalesman(cart_watcher_event::UpdateCartSalesman e,
                                                    Emit) {
  co_await m_repository->updateCartSalesman(e.cartId, e.salesmanId);
}

QString CartWatcherBloc::clientId() const {
  const auto& cart = state().selectedCart;
  return cart && cart->client ? cart->client->client.id : QString();
}

// Trimming drops the space left when one of the names is empty: "Anna" with no last name gives
// "Anna", not "Anna ".
QString CartWatcherBloc::clientName() const {
  const auto& cart = state().selectedCart;
  if (!cart || !cart->client) return {};
  const auto& c = cart->client->client;
  return (c.firstName + QLatin1Char(' ') + c.lastName).trimmed();
}

QVariantMap CartWatcherBloc::client() const {
  const auto& cart = state().selectedCart;
  if (!cart || !cart->client) return {};
  const auto& c = cart->client->client;
  return {{QStringLiteral("id"), c.id},
          {QStringLiteral("firstName"), c.firstName},
          {QStringLiteral("lastName"), c.lastName},
          {QStringLiteral("avatar"), c.avatar.value_or(QString())}};
}

// 0 stands both for no customer and for a settled balance; clientId() tells them apart.
double CartWatcherBloc::clientBalance() const {
  const auto& cart = state().selectedCart;
  return cart && cart->client ? cart->client->balance : 0.0;
}

qint64 CartWatcherBloc::salesmanId() const {
  const auto& cart = state().selectedCart;
  return cart && cart->salesman ? cart->salesman->id : -1;
}

QString CartWatcherBloc::salesmanName() const {
  const auto& cart = state().selectedCart;
  if (!cart || !cart->salesman) return {};
  return cart->salesman->fullName().trimmed();
}

// Like the three getters below, gives an empty text while there is no cart or no salesman.
QString CartWatcherBloc::salesmanUsername() const {
  const auto& cart = state().selectedCart;
  return cart && cart->salesman ? cart->salesman->staff.user.username : QString();
}

QString CartWatcherBloc::salesmanFirstName() const {
  const auto& cart = state().selectedCart;
  return cart && cart->salesman ? cart->salesman->staff.user.firstName : QString();
}

QString CartWatcherBloc::salesmanLastName() const {
  const auto& cart = state().selectedCart;
  return cart && cart->salesman ? cart->salesman->staff.user.lastName : QString();
}

QString CartWatcherBloc::salesmanAvatar() const {
  const auto& cart = state().selectedCart;
  return cart && cart->salesman ? cart->salesman->staff.user.avatarUrl.value_or(QString())
                                : QString();
}

// The requested type is noted at once, so requestedPriceTypeId() is right even before the queued
// event is handled.
void CartWatcherBloc::watchCartItems(qint64 buyerId, qint64 priceTypeId) {
  m_requestedPriceTypeId = priceTypeId;
  add(cart_watcher_event::WatchCartItems{buyerId, priceTypeId});
}
void CartWatcherBloc::changePriceType(qint64 priceTypeId) {
  m_requestedPriceTypeId = priceTypeId;
  add(cart_watcher_event::PriceTypeIdChanged{priceTypeId});
}
void CartWatcherBloc::increment(qint64 productId) {
  add(cart_watcher_event::IncrementProductQuantity{productId});
}
void CartWatcherBloc::decrement(qint64 productId) {
  add(cart_watcher_event::DecrementProductQuantity{productId});
}
bool CartWatcherBloc::isBusy(qint64 productId) const {
  return state().loadingProductIds.contains(productId);
}
// Sends the line as the state holds it, because the handler also needs its product and cart ids.
// An id not in the list sends nothing.
void CartWatcherBloc::deleteLine(qint64 cartItemId) {
  for (const auto& line : state().cartList)
    if (line.cartItem.id == cartItemId)
      return add(cart_watcher_event::DeletedCartItem{line.cartItem});
}
// The buyer is fixed at the call, so switching buyers before the event is handled does not
// redirect the clearing.
void CartWatcherBloc::clearCart() { add(cart_watcher_event::ClearCart{state().buyerId}); }
void CartWatcherBloc::clearCartOf(qint64 buyerId) { add(cart_watcher_event::ClearCart{buyerId}); }
// The watched buyer's id is sent as the cart's id.
void CartWatcherBloc::setClient(const QString& clientId) {
  add(cart_watcher_event::UpdateCartClient{
      state().buyerId, clientId.isEmpty() ? std::nullopt : std::optional<QString>(clientId)});
}
// Any negative id becomes an absent one, so the -1 from salesmanId() can be passed back as "no
// salesman".
void CartWatcherBloc::setSalesman(qint64 salesmanId) {
  add(cart_watcher_event::UpdateCartSalesman{
      state().buyerId, salesmanId < 0 ? std::nullopt : std::optional<qint64>(salesmanId)});
}

void CartWatcherBloc::setSalesmanOf(qint64 cartId, qint64 salesmanId) {
  add(cart_watcher_event::UpdateCartSalesman{
      cartId, salesmanId < 0 ? std::nullopt : std::optional<qint64>(salesmanId)});
}

}  // namespace kelvu

#include "moc_cart_watcher_bloc.cpp"
