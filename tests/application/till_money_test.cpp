// The till's money under random sequences (seeded) over the real encrypted database: scans of
// pieces and weighed goods, quantity and custom-price edits, prices and price types changed by a
// synchronisation, buyers and customers switched, payments split over cash, card, balance and
// debt (with a price change while the amounts are typed), refunds and balance adjustments.
// After every step the stored money must hold together. On a failure the seed and the shortest
// failing sequence found are printed.
//
// KELVU_TILL_SEED=<number> or "random" picks the seed (fixed otherwise); KELVU_TILL_STEPS the
// number of steps; KELVU_TILL_RUNS runs that many seeds one after the other.
// ctest-label: integration
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QHash>
#include <random>

#include "application/cart_watcher/cart_watcher_bloc.h"
#include "application/client_details/client_details_bloc.h"
#include "application/order_payment_form/order_payment_form_bloc.h"
#include "application/orders/orders_bloc.h"
#include "domain/core/money.h"
#include "domain/core/value_validators.h"
#include "infrastructure/buyers/buyers_repository.h"
#include "infrastructure/clients/clients_dao.h"
#include "infrastructure/clients/clients_repository.h"
#include "infrastructure/orders/orders_repository.h"
#include "support/async.h"
#include "support/sales_data.h"

using namespace kelvu;
using test::waitUntil;

namespace {

// Drives a simulated till through weighted random steps and checks the stored money after each
// one. A seed becomes a list of steps, a fresh Till replays them through the cart, order and
// customer state holders or straight into the database, and each step starts only once the cart
// state matches the stored rows. Expected customer balances are kept beside the database and
// compared with its ledger. When a step breaks a rule, the sequence is cut down by replaying
// shorter versions on new tills, and the result is reported with its seed.
constexpr quint64 kFixedSeed = 40'2026;
constexpr int kDefaultSteps = 2000;
// Product ids run from 1 to this number, and the steps pick one with a modulo, so the constructor
// must insert exactly these rows.
constexpr int kTillProducts = 6;
constexpr qint64 kStaff = 7;

enum class Kind {
  Scan,
  Weighed,
  Step,
  Quantity,
  CustomPrice,
  Price,
  Stock,
  PriceTypePrice,
  SelectPriceType,
  Buyer,
  Customer,
  Pay,
  Refund,
  Adjust,
};

// The switch has no default, so a compiler can warn when a new kind lacks a name.
const char* nameOf(Kind k) {
  switch (k) {
    case Kind::Scan:
      return "scan";
    case Kind::Weighed:
      return "weighed scan";
    case Kind::Step:
      return "plus/minus";
    case Kind::Quantity:
      return "quantity";
    case Kind::CustomPrice:
      return "custom price";
    case Kind::Price:
      return "price from sync";
    case Kind::Stock:
      return "stock from sync";
    case Kind::PriceTypePrice:
      return "price type price from sync";
    case Kind::SelectPriceType:
      return "select price type";
    case Kind::Buyer:
      return "switch buyer";
    case Kind::Customer:
      return "customer";
    case Kind::Pay:
      return "pay";
    case Kind::Refund:
      return "refund";
    case Kind::Adjust:
      return "balance adjustment";
  }
  return "?";
}

// A step with its random numbers drawn up front, so that any subsequence replays exactly.
struct Step {
  Kind kind;
  // Raw draws, reduced by each handler to whatever range exists when it runs, so they stay usable
  // after earlier steps are removed. For example a = 13 picks product 1 + 13 % 6 = 2.
  quint32 a, b, c, d;
  QString text() const {
    return QStringLiteral("%1(%2, %3, %4, %5)")
        .arg(QString::fromLatin1(nameOf(kind)))
        .arg(a)
        .arg(b)
        .arg(c)
        .arg(d);
  }
};

// The generator is consumed step by step, so a smaller count yields the same leading steps for the
// same seed. The replay hint printed on a failure relies on this.
QList<Step> stepsFor(quint64 seed, int count) {
  std::mt19937_64 rng(seed);
  // Weights: sales dominate, everything else interleaves.
  const std::pair<Kind, int> weights[] = {
      {Kind::Scan, 14},    {Kind::Weighed, 6},        {Kind::Step, 6},
      {Kind::Quantity, 5}, {Kind::CustomPrice, 4},    {Kind::Price, 5},
      {Kind::Stock, 2},    {Kind::PriceTypePrice, 3}, {Kind::SelectPriceType, 3},
      {Kind::Buyer, 4},    {Kind::Customer, 4},       {Kind::Pay, 10},
      {Kind::Refund, 2},   {Kind::Adjust, 3},
  };
  int sum = 0;
  for (const auto& w : weights) sum += w.second;
  QList<Step> steps;
  for (int i = 0; i < count; ++i) {
    int pick = int(rng() % quint64(sum));
    Kind kind = Kind::Scan;
    // Walks the weights, which add up to 71, taking each off the pick until it falls inside one. A
    // pick of 21 becomes 7 after Scan and 1 after Weighed, which is below 6 and selects Step.
    for (const auto& w : weights) {
      if (pick < w.second) {
        kind = w.first;
        break;
      }
      pick -= w.second;
    }
    // Braces evaluate their parts from left to right, so the four draws land in a, b, c and d in a
    // defined order; constructor parentheses would not promise that.
    steps << Step{kind, quint32(rng()), quint32(rng()), quint32(rng()), quint32(rng())};
  }
  return steps;
}

// Sums and comparisons of money use whole thousandths, so 1000.5 counts as 1000500 and rounding
// noise in doubles cannot cause a false alarm.
qint64 thousandths(double amount) { return Money::fromDouble(amount).thousandths(); }

// The order matters: pay takes bit i of a random number for entry i and falls back to the first
// entry, cash, when no method is left.
const PaymentMethod kTillMethods[] = {
    {1, "Cash", PaymentMethod::kCash, 0, true},
    {2, "Card", 3, 0, false},
    {0, "Balance", PaymentMethod::kBalance, 0, false},
    {-1, "Debt", PaymentMethod::kDebt, 0, false},
};

// One till over a fresh database, driven step by step.
class Till {
 public:
  // Products, customers and carts must be stored before watch, since the first settle compares the
  // cart state with these rows.
  Till() {
    // Thousands of commits: this test checks money, not durability, so they are not flushed.
    exec("PRAGMA synchronous = OFF");
    data.addStaff(kStaff);
    for (int p = 1; p <= kTillProducts; ++p) {
      // Odd products are weighed goods; prices with halves test the whole-unit rounding.
      const double price = 1000.0 * p + (p % 3 == 0 ? 0.5 : 0.0);
      // Odd ids get measurement 1 and a stock of 5.5, even ids measurement 0 and a stock of 8.
      // Product 3 costs 3000.5 and product 2 costs 2000.
      exec("INSERT INTO products (id, name, price, in_stock, measurement) VALUES (?, ?, ?, ?, ?)",
           {p, QStringLiteral("Product %1").arg(p), price, p % 2 ? 5.5 : 8.0, p % 2 ? 1 : 0});
    }
    exec(
        "INSERT INTO org_price_types (id, name, status) VALUES (1, 'Wholesale', 1), "
        "(2, 'Friends', 1)");
    for (const QString& name : {QStringLiteral("Anna"), QStringLiteral("Bob")}) {
      const QString id = data.addClient(name);
      clients << id;
      expectedBalance[id] = 0;
    }
    // The opening entries go through adjust, which writes the ledger and the expected balance
    // together; one without the other would fail the first check.
    adjust(clients[0], 20000);
    adjust(clients[1], -3000);  // in debt from an earlier sale
    for (int i = 0; i < 3; ++i) carts << data.addCart(QStringLiteral("Buyer %1").arg(i + 1));
    watch();
  }
  // The state holders are closed while the repositories and the database they work on still exist,
  // as members are destroyed only after this body.
  ~Till() {
    cart->close();
    orders->close();
    details->close();
  }

  // Runs one step, then checks everything; the first broken rule, or empty.
  QString run(const Step& s) {
    // Handlers choose lines and totals from the cart state, which follows the database with a
    // delay. Without this wait a step would act on a stale cart and its outcome would depend on
    // timing.
    if (!settle()) return QStringLiteral("the cart does not follow the database");
    switch (s.kind) {
      case Kind::Scan:
      case Kind::Weighed:
        scan(s);
        break;
      case Kind::Step:
        step(s);
        break;
      case Kind::Quantity:
        quantity(s);
        break;
      case Kind::CustomPrice:
        customPrice(s);
        break;
      case Kind::Price:
        // Prices run from 500 to 10000 in steps of 500, with an extra half for odd c: b = 7 and c
        // = 1 give 500 * 8 + 0.5 = 4000.5.
        exec("UPDATE products SET price = ? WHERE id = ?",
             {500.0 * (1 + s.b % 20) + (s.c % 2 ? 0.5 : 0), 1 + s.a % kTillProducts});
        break;
      case Kind::Stock:
        // Adds 0 to 4 and never takes away, so stock can fall below zero only through sales.
        exec("UPDATE products SET in_stock = in_stock + ? WHERE id = ?",
             {double(s.b % 5), 1 + s.a % kTillProducts});
        break;
      case Kind::PriceTypePrice:
        priceTypePrice(s);
        break;
      case Kind::SelectPriceType: {
        // The remainder 0 means no price type, passed on as -1, while 1 and 2 are the ids stored
        // by the constructor. priceType must follow, because watch and settle both use it.
        const qint64 type = s.a % 3 == 0 ? -1 : qint64(s.a % 3);
        priceType = type == -1 ? std::nullopt : std::optional<qint64>(type);
        cart->changePriceType(type);
        break;
      }
      case Kind::Buyer:
        // The list is never empty, since pay adds a new cart for each one it removes.
        current = int(s.a % carts.size());
        watch();
        break;
      case Kind::Customer: {
        // One more choice than there are customers: the extra one takes the customer off the cart.
        const int pick = int(s.a % (clients.size() + 1));
        test::await(repo->updateCartClient(
            carts[current],
            pick == clients.size() ? std::nullopt : std::optional<QString>(clients[pick])));
        break;
      }
      case Kind::Pay: {
        // A sale has rules that can be checked only while the shown total and the cash handed over
        // are known, so pay reports its own failures before the general check.
        const QString broken = pay(s);
        if (!broken.isEmpty()) return broken;
        break;
      }
      case Kind::Refund:
        refund(s);
        break;
      case Kind::Adjust: {
        // Runs from 100 to 5000 in either direction: a = 4 with an even b gives -500.
        const double amount = (s.b % 2 ? 1 : -1) * 100.0 * (1 + s.a % 50);
        // The state is not saving before the event is handled either, so waiting just for the end
        // of saving could return at once. The flag records that saving was seen to begin.
        bool saving = false;
        auto seen = QObject::connect(details.get(), &BlocBase::stateChanged,
                                     [&] { saving = saving || details->state().isSaving; });
        details->add(client_details_event::UpdateBalance{clients[s.c % clients.size()], amount,
                                                         QString(), kStaff, std::nullopt});
        const bool ended = waitUntil([&] { return saving && !details->state().isSaving; });
        QObject::disconnect(seen);
        if (!ended) return QStringLiteral("a balance adjustment never ended");
        if (details->state().errorMessage) return QStringLiteral("a balance adjustment failed");
        // Counted only after a reported success, so the expected balance follows what the state
        // holder claims and check compares that claim with the ledger.
        expectedBalance[clients[s.c % clients.size()]] += amount;
        break;
      }
    }
    return check();
  }

 private:
  void exec(const QString& sql, const QVariantList& params = {}) {
    test::await(data.db->run([&](db::Connection& c) { c.execute(sql, params); }));
  }
  QList<QVariantMap> rows(const QString& sql, const QVariantList& params = {}) {
    return test::await(data.db->run([&](db::Connection& c) { return c.select(sql, params); }));
  }
  void adjust(const QString& client, double amount) {
    data.addLedgerEntry(client, amount);
    expectedBalance[client] += amount;
  }
  // Has to follow each change of the current cart; otherwise settle would wait for a buyer the
  // state holder is not watching.
  void watch() { cart->add(cart_watcher_event::WatchCartItems{carts[current], priceType}); }

  // The cart state holder shows the stored cart of the watched buyer at the selected prices.
  bool settle() {
    return waitUntil([&] {
      const auto& st = cart->state();
      // Rejects a state that still belongs to another buyer or has a product in progress, and
      // makes sure selectedCart is set for the code that runs after settle.
      if (st.buyerId != carts[current] || !st.loadingProductIds.isEmpty() || !st.selectedCart ||
          st.selectedCart->cart.id != carts[current])
        return false;
      // The left join keeps lines whose product has no price of the selected type; tp is null for
      // them. With no type selected, -1 matches no row and every tp is null.
      const auto stored = rows(
          "SELECT ci.product_id, ci.quantity, ci.custom_price, p.price, ppt.price AS tp, "
          "c.client_id FROM cart_items ci JOIN products p ON p.id = ci.product_id "
          "JOIN carts c ON c.id = ci.cart_id "
          "LEFT JOIN product_price_types ppt ON ppt.product_id = p.id AND ppt.price_type_id = ? "
          "WHERE ci.cart_id = ?",
          {priceType.value_or(-1), carts[current]});
      // Equal counts, together with finding each stored product below, rule out a leftover line in
      // the state.
      if (stored.size() != st.cartList.size()) return false;
      for (const auto& row : stored) {
        const qint64 product = row.value("product_id").toLongLong();
        const auto it = std::find_if(st.cartList.begin(), st.cartList.end(), [&](const auto& l) {
          return l.cartItem.productId == product;
        });
        // Exact comparison of doubles is intended, as both sides come from the same stored values.
        // A null custom price reads as 0.
        if (it == st.cartList.end() || it->cartItem.quantity != row.value("quantity").toDouble() ||
            it->cartItem.customPrice != row.value("custom_price").toDouble() ||
            it->product.defaultPrice != row.value("price").toDouble())
          return false;
        // The price of the selected type wins, and the product's own price is the fallback.
        const double effective =
            row.value("tp").isNull() ? row.value("price").toDouble() : row.value("tp").toDouble();
        if (it->product.effectivePrice != effective) return false;
      }
      const auto cartRow = rows("SELECT client_id FROM carts WHERE id = ?", {carts[current]});
      const QVariant client = cartRow.isEmpty() ? QVariant() : cartRow.first().value("client_id");
      const auto& shown = st.selectedCart->cart.clientId;
      // Both sides must agree on whether there is a customer at all before the balances can be
      // compared.
      if (client.isNull() != !shown.has_value()) return false;
      // The balance is part of the wait because pay decides from the shown balance whether a sale
      // is allowed; an old one would let through or refuse the wrong sale.
      if (shown && (!st.selectedCart->client || thousandths(st.selectedCart->client->balance) !=
                                                    thousandths(data.balance(*shown))))
        return false;
      return true;
    });
  }

  // Returns a pointer into the current state, or null for an empty cart. It must not be used after
  // the state may have changed, so callers take what they need first.
  const CartItemWithProduct* line(quint32 pick) {
    const auto& list = cart->state().cartList;
    return list.isEmpty() ? nullptr : &list[int(pick % list.size())];
  }

  void scan(const Step& s) {
    const qint64 product = 1 + s.a % kTillProducts;
    // Only odd products are weighed, so a weighed scan of an even one turns into an ordinary scan
    // of one piece.
    const bool weighed = s.kind == Kind::Weighed && product % 2;
    ProductWithPrice p;
    p.id = product;
    p.inStock = data.stock(product);
    // A weighed scan brings 0.001 to 2.5 units, a piece scan exactly 1000 thousandths. Inside scan
    // this local name hides the function of the same name.
    const double thousandths = weighed ? double(1 + s.b % 2500) : 1000.0;
    busyCycle(product, [&] {
      cart->add(
          cart_watcher_event::ProductFoundByBarCode{p, thousandths, carts[current], priceType, {}});
    });
  }
  // Runs `trigger` and waits until the product was marked busy and is no longer.
  void busyCycle(qint64 product, const std::function<void()>& trigger) {
    // The product is not busy before the event is handled, so its mark must be seen appearing
    // before its absence means the work is done.
    bool marked = false;
    auto seen = QObject::connect(cart.get(), &BlocBase::stateChanged, [&] {
      marked = marked || cart->state().loadingProductIds.contains(product);
    });
    // Triggered only after the connection exists, or a quick mark could pass unseen.
    trigger();
    waitUntil([&] { return marked && !cart->state().loadingProductIds.contains(product); });
    QObject::disconnect(seen);
  }
  void step(const Step& s) {
    const auto* l = line(s.a);
    if (!l) return;
    // Copied out of the line, because the state that owns the line is replaced while busyCycle
    // waits.
    const qint64 product = l->cartItem.productId;
    busyCycle(product, [&] {
      if (s.b % 2)
        cart->add(cart_watcher_event::IncrementProductQuantity{product});
      else
        cart->add(cart_watcher_event::DecrementProductQuantity{product});
    });
  }
  // What the quantity dialog writes: only a quantity its validator accepts.
  void quantity(const Step& s) {
    const auto* l = line(s.a);
    if (!l) return;
    const bool measured = l->product.measurement != 0;
    // Weighed goods get 0.001 to 7 and pieces 1 to 9, which reaches past the opening stocks of 5.5
    // and 8 so that the validator also has to refuse. For example b = 1499 is typed as "1.500".
    const double typed = measured ? (1 + s.b % 7000) / 1000.0 : double(1 + s.b % 9);
    const auto valid = validateQuantity(QString::number(typed, 'f', measured ? 3 : 0),
                                        measured ? Measurement::kg : Measurement::piece,
                                        data.stock(l->cartItem.productId));
    // A refused quantity leaves the cart as it was; the rules are still checked after the step.
    if (!valid.isOk()) return;
    test::await(repo->updateCartItem(l->cartItem.withQuantity(valid.value())));
  }
  void customPrice(const Step& s) {
    const auto* l = line(s.a);
    if (!l) return;
    // Zero stands for no custom price and comes up in a third of the draws. Otherwise the price is
    // 0 to 99 percent of the effective one: 2000 with c = 25 gives 500.
    const double price = (s.b % 3 == 0) ? 0.0 : l->product.effectivePrice * (s.c % 100) / 100.0;
    const auto valid =
        validateCustomPrice(QString::number(price, 'f', 1), l->product.effectivePrice);
    if (!valid.isOk()) return;
    CartItem item = l->cartItem;
    item.customPrice = valid.value();
    test::await(repo->updateCartItem(item));
  }
  void priceTypePrice(const Step& s) {
    // The row id is built from both numbers, so each pair has its own: product 4 with type 2 is
    // stored as 42.
    const qint64 product = 1 + s.a % kTillProducts, type = 1 + s.b % 2;
    // Removing the old row first lets the insert act as a replacement. When c is a multiple of 4
    // nothing is inserted, and the product falls back to its own price.
    exec("DELETE FROM product_price_types WHERE product_id = ? AND price_type_id = ?",
         {product, type});
    if (s.c % 4)
      exec(
          "INSERT INTO product_price_types (id, product_id, price_type_id, price) VALUES "
          "(?, ?, ?, ?)",
          {product * 10 + type, product, type, 300.0 * (1 + s.d % 20)});
  }

  // The amounts form and the submit flow: amounts typed against the cart's total; a price may
  // change before Confirm, and the form follows the cart, so Confirm weighs the cart as it is.
  QString pay(const Step& s) {
    const auto& st = cart->state();
    if (st.cartList.isEmpty()) return {};
    const bool hasClient = st.selectedCart && st.selectedCart->cart.clientId.has_value();
    QList<PaymentMethod> methods;
    // Each of the low four bits of a switches one method on, so a = 5 picks cash and balance.
    // Customer methods are dropped when the cart has no customer.
    for (int i = 0; i < 4; ++i)
      if ((s.a >> i) & 1 && (!kTillMethods[i].isCustomerMethod() || hasClient))
        methods << kTillMethods[i];
    if (methods.isEmpty()) methods << kTillMethods[0];
    const qint64 total = thousandths(st.cartTotalPrice());
    QList<qint64> amounts(methods.size(), 0);
    qint64 rest = total;
    // Each method but the last takes a share of what is left, set by one byte of b, and the last
    // takes the remainder, so the parts add up exactly. A total of 5100 with a byte of 51 splits
    // into 1020 and 4080.
    for (qsizetype i = 0; i + 1 < amounts.size(); ++i)
      rest -= amounts[i] = qint64((s.b >> (i * 8)) % 256) * rest / 255;
    amounts.last() = rest;
    // Adds 1 to 50 whole units to the first method, which is cash whenever cash was picked; with
    // another method in front the form has to judge an overpayment without cash.
    if (s.c % 5 == 1) amounts.first() += 1000 * (1 + s.d % 50);  // handed over more
    if (s.c % 5 == 2) amounts.last() = 0;                        // short
    for (qsizetype i = 0; i < methods.size(); ++i) methods[i].amount = amounts[i] / 1000.0;
    // A single non-cash method is charged the total at once.
    const bool atOnce = methods.size() == 1 && methods.first().paymentType != PaymentMethod::kCash;
    if (atOnce) methods.first().amount = st.cartTotalPrice();

    // Independent of the cases above, as 5 and 7 share no factor: c = 31 both hands over too much
    // and changes the price.
    if (s.c % 7 == 3 && !atOnce) {
      // The synchronisation reprices a line while the cashier types.
      exec("UPDATE products SET price = price + ? WHERE id = ?",
           {double(100 * (1 + s.d % 9)), st.cartList.first().cartItem.productId});
      if (!settle()) return QStringLiteral("the cart does not follow a price change");
    }
    // Read again after the possible price change, while the typed amounts still belong to the old
    // total. That difference is what the form has to weigh.
    const auto& now = cart->state();
    const double shownTotal = now.cartTotalPrice();
    const bool clientNow = now.selectedCart && now.selectedCart->cart.clientId.has_value();
    const double balance =
        clientNow && now.selectedCart->client ? now.selectedCart->client->balance : 0;
    ConfirmedPayments confirmed{methods, std::nullopt};
    qint64 cashHanded = 0;
    // Taken from the typed amounts, before confirmPayment may replace them, because checkSale
    // needs the cash as it was handed over.
    for (const auto& m : methods)
      if (m.paymentType == PaymentMethod::kCash) cashHanded += thousandths(m.amount);
    if (!atOnce) {
      const auto state = OrderPaymentFormState::initial().weighed(methods, shownTotal);
      // A payment the form does not accept is a normal outcome, so the step ends without a sale
      // and without a failure.
      if (!canConfirmPayment(state, clientNow, balance)) return {};  // Confirm stays disabled
      confirmed = confirmPayment(state, shownTotal);
      // Weighs the confirmed amounts once more: a sale goes on only if they leave no change open
      // and could be confirmed by themselves.
      const auto again =
          OrderPaymentFormState::initial().weighed(confirmed.paymentMethods, shownTotal);
      if (again.isChange || !canConfirmPayment(again, clientNow, balance)) return {};
    } else if (methods.first().id == PaymentMethod::kBalanceId && balance < shownTotal) {
      return {};  // the drawer refuses: insufficient balance
    }
    orders_event::SubmittedOrder order;
    order.cartItems = now.cartList;
    order.paymentMethods = confirmed.paymentMethods;
    order.buyerId = carts[current];
    // settle has made sure that a cart is selected, so it can be dereferenced here.
    order.clientId = now.selectedCart->cart.clientId;
    order.totalAmount = shownTotal;
    order.totalPriceWithoutDiscount = now.cartTotalPriceWithoutDiscount();
    order.changeAmount = confirmed.changeAmount;
    order.staffId = kStaff;
    // Holds either the id of the stored order or a text starting with "failed: "; while it is
    // empty, no answer has come.
    QString id;
    auto connection = QObject::connect(orders.get(), &BlocBase::stateChanged, [&] {
      if (const auto* done = std::get_if<OrdersSubmittedSuccessState>(&orders->state()))
        id = done->details.order.id;
      else if (const auto* failed = std::get_if<OrdersFailedToSubmitState>(&orders->state()))
        id = QStringLiteral("failed: ") + failed->message;
    });
    orders->add(order);
    const bool ended = waitUntil([&] { return !id.isEmpty(); });
    QObject::disconnect(connection);
    if (!ended) return QStringLiteral("an order was never stored nor refused");
    // The form accepted these amounts for this very cart, so a refusal at this point is a broken
    // rule and not a normal outcome.
    if (id.startsWith(QLatin1String("failed")))
      return QStringLiteral("a valid sale was refused: ") + id;
    const QString broken = checkSale(id, thousandths(shownTotal), cashHanded);
    if (!broken.isEmpty()) return broken;
    // The buyers bar moves on from the sold cart, which ended with its order.
    const qint64 sold = carts[current];
    // The sold cart is replaced by a new one at the end of the list, which keeps the number of
    // open carts at three.
    carts.removeAll(sold);
    carts << data.addCart(QStringLiteral("Buyer"));
    current = int(carts.size()) - 1;
    watch();
    // The replacement cart is already stored, so a new cart that reused the sold id would be
    // caught here too.
    if (!rows("SELECT id FROM carts WHERE id = ?", {sold}).isEmpty())
      return QStringLiteral("the sold cart is still there");
    return {};
  }

  void refund(const Step& s) {
    // Rows come back in a stable order, so the same random number refunds the same sale on a
    // replay even if the order ids differ between runs.
    const auto open = rows("SELECT id FROM orders WHERE is_refunded = 0 ORDER BY rowid");
    if (open.isEmpty()) return;
    const QString id = open[int(s.a % open.size())].value("id").toString();
    // expectedBalance stays untouched: check leaves refunded orders out of its sum, which gives
    // the customer the amount back.
    test::await(ordersRepo->refundOrder(id));
    refunded << id;
  }

  // What a sale stored, checked once as it is stored: the total the cashier saw, and the change
  // as the cash handed over less what the cash had to cover.
  QString checkSale(const QString& id, qint64 shownTotal, qint64 cashHanded) {
    const auto order = rows("SELECT total_price, change_amount FROM orders WHERE id = ?", {id});
    if (order.isEmpty()) return QStringLiteral("order %1 is not stored").arg(id);
    const qint64 total = thousandths(order.first().value("total_price").toDouble());
    if (total != shownTotal)
      return QStringLiteral("order %1: stored %2, shown %3").arg(id).arg(total).arg(shownTotal);
    // The stored cash is what the till kept. With 5150 handed over for a total of 5100, 5100 is
    // stored as cash and the change must be 50.
    qint64 cash = 0;
    for (const auto& p : rows("SELECT amount FROM order_payment_methods WHERE order_id = ? AND "
                              "payment_method_id = 1",
                              {id}))
      cash += thousandths(p.value("amount").toDouble());
    const QVariant changeValue = order.first().value("change_amount");
    // An order without change may store null, which counts as zero.
    const qint64 change = changeValue.isNull() ? 0 : thousandths(changeValue.toDouble());
    if (change != cashHanded - cash)
      return QStringLiteral("order %1: change %2, cash handed %3, kept %4")
          .arg(id)
          .arg(change)
          .arg(cashHanded)
          .arg(cash);
    return {};
  }

  // Every rule the stored money must keep, over every stored order.
  QString check() {
    // Each order's total is the sum of its lines at whole unit prices (half away from zero).
    for (const auto& o :
         rows("SELECT o.id, o.total_price, (SELECT COALESCE(SUM(ROUND(CASE WHEN "
              "l.custom_product_price != 0 THEN l.custom_product_price ELSE "
              "COALESCE(l.effective_product_price, l.product_price) END) * l.quantity), 0) FROM "
              "orders_products l WHERE l.order_id = o.id) AS lines FROM orders o "
              "WHERE ABS(o.total_price - lines) >= 0.0005"))
      return QStringLiteral("order %1: total %2 but its lines make %3")
          .arg(o.value("id").toString())
          .arg(o.value("total_price").toDouble())
          .arg(o.value("lines").toDouble());
    // Payments cover the total (balance and debt included), none negative; change is never
    // negative, and with change the payments are exactly the total.
    for (const auto& o :
         rows("SELECT o.id, o.total_price, o.change_amount, (SELECT COALESCE(SUM(p.amount), 0) "
              "FROM order_payment_methods p WHERE p.order_id = o.id) AS paid, (SELECT "
              "COALESCE(MIN(p.amount), 0) FROM order_payment_methods p WHERE p.order_id = o.id) "
              "AS smallest FROM orders o WHERE paid < o.total_price - 0.0005 OR smallest < 0 OR "
              "COALESCE(o.change_amount, 0) < 0 OR (COALESCE(o.change_amount, 0) > 0 AND "
              "ABS(paid - o.total_price) >= 0.0005)"))
      return QStringLiteral("order %1: total %2, paid %3, change %4")
          .arg(o.value("id").toString())
          .arg(o.value("total_price").toDouble())
          .arg(o.value("paid").toDouble())
          .arg(o.value("change_amount").toDouble());
    // No stock below zero through a sale.
    for (const auto& p : rows("SELECT id, in_stock FROM products WHERE in_stock < -0.0000001"))
      return QStringLiteral("product %1: stock %2")
          .arg(p.value("id").toLongLong())
          .arg(p.value("in_stock").toDouble());
    // Each customer's balance is their ledger: adjustments less what their sales took.
    for (const QString& client : clients) {
      // Starts from the adjustments and takes off what open sales charged to balance or debt.
      // 20000 less a balance payment of 1020 must leave 18980, and 20000 again once that sale is
      // refunded.
      qint64 expected = thousandths(expectedBalance.value(client));
      for (const auto& p :
           rows("SELECT p.amount FROM order_payment_methods p JOIN orders o ON o.id = p.order_id "
                "WHERE o.client_id = ? AND o.is_refunded = 0 AND p.payment_method_id IN (0, -1)",
                {client}))
        expected -= thousandths(p.value("amount").toDouble());
      if (thousandths(data.balance(client)) != expected)
        return QStringLiteral("customer %1: ledger %2, expected %3")
            .arg(client)
            .arg(thousandths(data.balance(client)))
            .arg(expected);
    }
    // One order per cart id, and no open cart whose id already has an order.
    if (!rows("SELECT cart_id FROM orders GROUP BY cart_id HAVING COUNT(*) > 1").isEmpty())
      return QStringLiteral("a cart id has two orders");
    if (!rows("SELECT id FROM carts WHERE id IN (SELECT cart_id FROM orders)").isEmpty())
      return QStringLiteral("an open cart already has an order");
    return {};
  }

  // Declared first because the repositories below are built from its database, and destroyed last
  // for the same reason.
  test::SalesData data;
  std::shared_ptr<BuyersRepository> repo =
      std::make_shared<BuyersRepository>(std::make_shared<CartsDao>(data.db));
  std::shared_ptr<OrdersRepository> ordersRepo =
      std::make_shared<OrdersRepository>(data.db, std::make_shared<OrdersDao>(data.db));
  std::shared_ptr<CartWatcherBloc> cart = std::make_shared<CartWatcherBloc>(repo);
  std::shared_ptr<OrdersBloc> orders = std::make_shared<OrdersBloc>(ordersRepo);
  std::shared_ptr<ClientDetailsBloc> details = std::make_shared<ClientDetailsBloc>(
      std::make_shared<ClientsRepository>(std::make_shared<ClientsDao>(data.db)));
  QList<qint64> carts;
  QList<QString> clients;
  // Holds adjustments only. Sales are deducted from the stored payments in check, so adding them
  // here as well would count them twice.
  QHash<QString, double> expectedBalance;
  QStringList refunded;
  int current = 0;
  std::optional<qint64> priceType;
};

// The index of the first failing step, or -1.
int firstFailure(const QList<Step>& steps, QString* why) {
  // Every call starts from a new till and database, so the outcome depends on the given steps and
  // not on an earlier replay.
  Till till;
  for (int i = 0; i < steps.size(); ++i) {
    const QString broken = till.run(steps[i]);
    if (!broken.isEmpty()) {
      // The reason is optional, as shrinking asks only whether a sequence fails.
      if (why) *why = broken;
      return i;
    }
  }
  return -1;
}

// Drops chunks of steps while the sequence still fails, for a short sequence to read.
QList<Step> shrink(QList<Step> steps) {
  QElapsedTimer time;
  time.start();
  for (qsizetype chunk = steps.size() / 2; chunk >= 1; chunk /= 2) {
    // The time limit of 120 seconds is shared by all chunk sizes; once it has passed, the shortest
    // sequence found so far is returned.
    for (qsizetype at = 0; at + chunk <= steps.size() && time.elapsed() < 120'000;) {
      QList<Step> fewer = steps;
      fewer.remove(at, chunk);
      const int failing = firstFailure(fewer, nullptr);
      // Any broken rule counts, not just the first one found. The steps after the failure are cut
      // off, and at stays where it is because the next chunk has moved into that place.
      if (failing >= 0)
        steps = fewer.mid(0, failing + 1);
      else
        at += chunk;
    }
  }
  return steps;
}

quint64 seedFromEnvironment(int run) {
  const QByteArray given = qgetenv("KELVU_TILL_SEED");
  // Two draws fill the low and the high half of the seed. Each call draws anew, so the run number
  // is not needed.
  if (given == "random") return std::random_device{}() ^ (quint64(std::random_device{}()) << 32);
  bool ok = false;
  const quint64 seed = given.toULongLong(&ok);
  // A missing or unreadable number falls back to the fixed seed. Runs count upwards from the base,
  // so a given seed of 10 uses 12 for the third run.
  return (ok ? seed : kFixedSeed) + quint64(run);
}

TEST(TillMoney, RandomSalesKeepTheMoneyTogether) {
  // A value that is not a number reads as 0, which gives a run without steps.
  const int count = qEnvironmentVariableIsSet("KELVU_TILL_STEPS")
                        ? qEnvironmentVariableIntValue("KELVU_TILL_STEPS")
                        : kDefaultSteps;
  // An unset variable reads as 0 and is raised to one run.
  const int runs = qMax(1, qEnvironmentVariableIntValue("KELVU_TILL_RUNS"));
  qint64 clean = 0;
  for (int run = 0; run < runs; ++run) {
    const quint64 seed = seedFromEnvironment(run);
    const QList<Step> steps = stepsFor(seed, count);
    QString why;
    const int failing = firstFailure(steps, &why);
    if (failing < 0) {
      // Counts whole passing runs only; the steps before a failure are left out.
      clean += count;
      continue;
    }
    const QList<Step> shortest = shrink(steps.mid(0, failing + 1));
    QString shortestWhy;
    // Replayed once more for its reason, since shrinking keeps none and the shorter sequence may
    // break a different rule than the original.
    firstFailure(shortest, &shortestWhy);
    QStringList lines;
    for (const auto& s : shortest) lines << s.text();
    ADD_FAILURE() << "seed " << seed << ": step " << failing << ": " << why.toStdString()
                  << "\nshortest failing sequence (" << shortest.size() << " steps, "
                  << shortestWhy.toStdString() << "):\n  "
                  << lines.join(QStringLiteral("\n  ")).toStdString()
                  << "\nreplay: KELVU_TILL_SEED=" << seed << " KELVU_TILL_STEPS=" << failing + 1;
    // Later seeds are skipped after a failure, so one report is printed for the whole test.
    break;
  }
  std::cout << "steps without a violation: " << clean << " (first seed " << seedFromEnvironment(0)
            << ")\n";
}

}  // namespace
