/*
 * Carries a sale from the submit request to a stored order, and weighs the amounts typed for its
 * payment methods. SubmitOrderFlow reads the cart, buyers, methods and terminal holders it is
 * given, sends requests to the orders holder and turns that holder's states into flags, notices
 * and signals. When the orders holder asks for amounts, the flow keeps the requested methods
 * before it raises amountsRequested. A PaymentAmountsForm copies those methods from its flow,
 * follows the cart while it is open and hands its payments back through confirmAmounts(), which
 * checks them against the cart once more.
 */
#include "presentation/terminal/submit_order/submit_order_flow.h"

#include <qcoro/qcorosignal.h>

#include <QRegularExpression>
#include <algorithm>

#include "application/buyers_watcher/buyers_watcher_bloc.h"
#include "application/cart_watcher/cart_watcher_bloc.h"
#include "application/terminal_watcher/terminal_watcher_bloc.h"
#include "core/injector.h"
#include "core/l10n/formatting.h"
#include "core/memory_release.h"
#include "domain/core/money.h"
#include "generated/messages.h"
#include "infrastructure/datasources/app_database.h"

namespace kelvu {

SubmitOrderFlow::SubmitOrderFlow(QObject* parent) : QObject(parent) {}

void SubmitOrderFlow::setOrdersBloc(QObject* bloc) {
  auto* orders = qobject_cast<OrdersBloc*>(bloc);
  // The same holder set twice stops here, so its signals are not connected a second time and
  // handled twice.
  if (orders == m_orders) return;
  disconnect(m_ordersStates);
  disconnect(m_ordersAmounts);
  m_orders = orders;
  if (orders) {
    m_ordersStates =
        connect(orders, &BlocBase::stateChanged, this, &SubmitOrderFlow::onOrdersState);
    m_ordersAmounts = connect(orders, &OrdersBloc::paymentAmountsRequested, this,
                              &SubmitOrderFlow::onAmountsRequested);
  }
  emit blocsChanged();
}

void SubmitOrderFlow::setPaymentMethodsBloc(QObject* bloc) {
  m_methods = qobject_cast<PaymentMethodsBloc*>(bloc);
  emit blocsChanged();
}

QObject* SubmitOrderFlow::cartBlocObject() const { return m_cart; }
void SubmitOrderFlow::setCartBloc(QObject* bloc) {
  // The old cart is cut off before the new one is connected; otherwise a replaced cart would go on
  // raising cartChanged.
  if (m_cart) disconnect(m_cart, nullptr, this, nullptr);
  m_cart = qobject_cast<CartWatcherBloc*>(bloc);
  if (m_cart) connect(m_cart, &BlocBase::stateChanged, this, &SubmitOrderFlow::cartChanged);
  emit blocsChanged();
  // Another cart can mean another total, customer or balance, though no cart state changed to say
  // so.
  emit cartChanged();
}

double SubmitOrderFlow::cartTotal() const { return m_cart ? m_cart->state().cartTotalPrice() : 0; }

bool SubmitOrderFlow::cartHasClient() const {
  return m_cart && m_cart->state().selectedCart && m_cart->state().selectedCart->cart.clientId;
}

double SubmitOrderFlow::cartClientBalance() const { return m_cart ? m_cart->clientBalance() : 0.0; }
QObject* SubmitOrderFlow::buyersBlocObject() const { return m_buyers; }
void SubmitOrderFlow::setBuyersBloc(QObject* bloc) {
  m_buyers = qobject_cast<BuyersWatcherBloc*>(bloc);
  emit blocsChanged();
}
QObject* SubmitOrderFlow::terminalBlocObject() const { return m_terminal; }
void SubmitOrderFlow::setTerminalBloc(QObject* bloc) {
  if (m_terminal) disconnect(m_terminal, nullptr, this, nullptr);
  m_terminal = qobject_cast<TerminalWatcherBloc*>(bloc);
  if (m_terminal)
    connect(m_terminal, &BlocBase::stateChanged, this, &SubmitOrderFlow::blocsChanged);
  emit blocsChanged();
}

QString SubmitOrderFlow::staffName() const {
  if (m_staff) return m_staff->fullName();
  if (m_terminal && m_terminal->state().staff) return m_terminal->state().staff->fullName();
  return {};
}

QString SubmitOrderFlow::mainLogo() const {
  if (!m_terminal || !m_terminal->state().organization) return {};
  return m_terminal->state().organization->mainLogo.value_or(QString());
}

QString SubmitOrderFlow::bottomImage() const {
  if (!m_terminal || !m_terminal->state().organization) return {};
  return m_terminal->state().organization->bottomImage.value_or(QString());
}

// Until the terminal's organisation is known, clients are shown.
bool SubmitOrderFlow::showsClients() const {
  if (!m_terminal || !m_terminal->state().organization) return true;
  return m_terminal->state().organization->hasClients;
}

// Keeps the staff member of this moment. staffName() and staffId() prefer this copy to the
// terminal's present one, so a change of staff while the drawer is open does not alter what they
// return.
void SubmitOrderFlow::drawerOpened() {
  m_staff = m_terminal ? m_terminal->state().staff : std::nullopt;
  emit staffChanged();
}

// Zero stands for nobody signed in; refusal() turns it into the message that a cashier is needed.
qint64 SubmitOrderFlow::staffId() const {
  if (m_staff) return m_staff->id;
  if (m_terminal && m_terminal->state().staff) return m_terminal->state().staff->id;
  return 0;
}

// The balance is refused only when it is the sole method, because a second method can pay the
// rest. With a balance of 50 and a total of 80, balance alone is refused and balance with cash
// passes. A balance of exactly 80 passes too, as the comparison is strict.
bool SubmitOrderFlow::balanceRefused(const QList<PaymentMethod>& selected, bool hasClient,
                                     double clientBalance, double total) {
  const bool balanceChosen = std::any_of(selected.begin(), selected.end(), [](const auto& m) {
    return m.id == PaymentMethod::kBalanceId;
  });
  if (!balanceChosen || !hasClient) return false;
  return selected.size() == 1 && clientBalance < total;
}

bool SubmitOrderFlow::submit() {
  // A second press during the wait is dropped, so one sale is not submitted twice.
  if (m_submitWaiting) return false;
  // What the choice of methods and the lines being written cannot change is answered at once.
  const bool methodsPending = m_methods && m_methods->pendingWork() > 0;
  const bool linesLanding = m_cart && m_cart->isLoadingLines();
  if ((methodsPending || linesLanding) && !underWay() && refusal().isEmpty()) {
    // Raised before the call, since the coroutine runs at once up to its first wait. The true
    // returned below means the submit was taken up, not that an order was sent: submitNow() runs
    // later and its result is dropped, so a refusal then shows only as a notice.
    m_submitWaiting = true;
    submitWhenSettled();
    return true;
  }
  return submitNow();
}

QCoro::Task<> SubmitOrderFlow::submitWhenSettled() {
  const QPointer<SubmitOrderFlow> self(this);
  // A line a tap or a scan is writing now belongs to the sale the cashier asked to finish: the
  // order waits for it, and for the list that shows it.
  bool waited = false;
  // One state change need not mean that the lines are written, so the condition is read again
  // after each wait, and so is the cart, which may have been replaced meanwhile.
  while (m_cart && m_cart->isLoadingLines()) {
    waited = true;
    co_await qCoro(m_cart.data(), &BlocBase::stateChanged);
    // The flow may be destroyed during a wait; no member may be touched until self has been
    // checked.
    if (!self) co_return;
  }
  // The list is read again after the write, behind the database's calls made until then: a
  // call made now ends after it was handed over.
  if (waited) co_await appInjector().get<AppDatabase>()->run([](db::Connection&) {});
  if (!self) co_return;
  // One turn more of the event loop gives it to the cart holder; the methods holder takes its
  // events in the order they came, and a choice at once, so this also comes after the selection
  // the cashier made last.
  QMetaObject::invokeMethod(
      this,
      [this] {
        // The flag comes down whatever submitNow() decides, or a refused sale would block every
        // later submit. submitNow() repeats the checks because the cart, buyer or staff may have
        // changed during the wait.
        m_submitWaiting = false;
        submitNow();
      },
      Qt::QueuedConnection);
}

// A sale is under way while it is being stored, while its amounts form is open, or while the
// orders holder says it is submitting. One of these is enough to hold back another submit.
bool SubmitOrderFlow::underWay() const {
  return m_storing || m_formOpen || (m_orders && m_orders->isSubmitting());
}

// Returns the first reason that applies, or an empty string when the sale can go on. The test for
// missing holders must stay first, as the lines after it read through those pointers. A negative
// buyer id means that no buyer is selected.
QString SubmitOrderFlow::refusal() const {
  if (!m_orders || !m_methods || !m_cart || !m_buyers || !m_terminal) return S().submitNotReady();
  if (m_cart->state().cartList.isEmpty()) return S().cartIsEmpty();
  if (m_buyers->selectedBuyerId() < 0) return S().submitNeedsBuyer();
  if (staffId() == 0) return S().submitNeedsCashier();
  return {};
}

bool SubmitOrderFlow::submitNow() {
  // A submit that cannot go on says why; only one already under way is passed over quietly.
  if (underWay()) return false;
  if (const QString refused = refusal(); !refused.isEmpty()) {
    emit notice(QStringLiteral("error"), refused);
    return false;
  }
  const auto& cart = m_cart->state();
  const auto& methods = m_methods->state();
  const std::optional<QString> clientId =
      cart.selectedCart ? cart.selectedCart->cart.clientId : std::nullopt;
  const double total = cart.cartTotalPrice();
  if (balanceRefused(methods.selectedMethods, clientId.has_value(), methods.clientBalance, total)) {
    emit notice(QStringLiteral("error"), S().insufficientBalance());
    return false;
  }
  if (methods.selectedMethods.isEmpty()) {
    emit notice(QStringLiteral("error"), S().pleaseSelectAtLeastOnePaymentMethod());
    return false;
  }
  const qint64 buyerId = m_buyers->selectedBuyerId();
  const qint64 staff = staffId();

  orders_event::InitPaymentMethods request;
  request.cartProducts = cart.cartList;
  request.paymentMethods = methods.selectedMethods;
  request.buyerId = buyerId;
  request.clientId = clientId;
  if (cart.selectedCart && cart.selectedCart->salesman)
    request.salesmanId = cart.selectedCart->salesman->id;
  request.totalAmount = total;
  request.totalPriceWithoutDiscount = cart.cartTotalPriceWithoutDiscount();
  request.staffId = staff;
  // A single method other than cash is stored at once.
  const bool storesAtOnce = methods.selectedMethods.size() == 1 &&
                            methods.selectedMethods.first().paymentType != PaymentMethod::kCash;
  // Raised before the request goes out, so another submit is passed over even before the orders
  // holder reports that it is submitting. onOrdersState() lowers it on success or failure. For
  // cash or for several methods it stays down, because the amounts may still have to be asked for.
  if (storesAtOnce) setStoring(true);
  m_orders->add(request);
  return true;
}

void SubmitOrderFlow::onAmountsRequested() {
  const auto* request = std::get_if<OrdersMultiplePaymentMethodsSelectedState>(&m_orders->state());
  // The request is read from the holder's state, so a signal that finds another state there is
  // ignored. So is one that comes while a form is open, which would replace the methods under the
  // cashier's hands.
  if (!request || m_formOpen) return;
  // Kept before amountsRequested goes out, because a form opened by that signal reads the methods
  // in setFlow().
  m_requestedMethods = request->paymentMethods;
  m_requestedSalesman = request->salesmanId;
  setAmountsOpen(true);
  const bool hasClient = m_methods && m_methods->hasSelectedClient();
  emit amountsRequested(m_cart ? m_cart->state().cartTotalPrice() : request->totalAmount, hasClient,
                        m_methods ? m_methods->clientBalance() : 0.0);
}

// False means that nothing was sent and the form stays open, so the cashier can correct the
// amounts and confirm again.
bool SubmitOrderFlow::confirmAmounts(const ConfirmedPayments& payments) {
  if (m_storing || !m_orders || !m_cart || !m_buyers) return false;
  const auto& cart = m_cart->state();
  const qint64 buyerId = m_buyers->selectedBuyerId();
  if (buyerId < 0 || cart.cartList.isEmpty()) return false;
  // The cart may have changed while the form was open (a price from the synchronisation, a
  // scan, another customer): what is stored is the cart as it is now, so the amounts must pay
  // exactly that, or nothing is stored and the form, which follows the cart, shows why.
  const OrderPaymentFormState now =
      OrderPaymentFormState::initial().weighed(payments.paymentMethods, cart.cartTotalPrice());
  // The change to hand back travels apart, in payments.changeAmount. Amounts that still weigh as
  // change therefore no longer match the cart and are turned back, just like those
  // canConfirmPayment() rejects.
  if (now.isChange || !canConfirmPayment(now, cartHasClient(), cartClientBalance())) {
    emit notice(QStringLiteral("error"), S().updatedCartItems());
    return false;
  }
  orders_event::SubmittedOrder order;
  order.cartItems = cart.cartList;
  order.paymentMethods = payments.paymentMethods;
  order.buyerId = buyerId;
  order.clientId = cart.selectedCart ? cart.selectedCart->cart.clientId : std::nullopt;
  // The salesman named when the amounts were asked for comes first; the cart's present one only
  // fills a gap.
  order.salesmanId = m_requestedSalesman;
  if (!order.salesmanId && cart.selectedCart && cart.selectedCart->salesman)
    order.salesmanId = cart.selectedCart->salesman->id;
  order.totalAmount = cart.cartTotalPrice();
  order.totalPriceWithoutDiscount = cart.cartTotalPriceWithoutDiscount();
  order.changeAmount = payments.changeAmount;
  order.staffId =
      m_terminal && m_terminal->state().staff ? m_terminal->state().staff->id : staffId();
  // Storing is raised before the form is marked closed. In the other order underWay() could be
  // false for a moment, and a handler of amountsOpenChanged could start a second submit.
  setStoring(true);
  setAmountsOpen(false);
  m_orders->add(order);
  return true;
}

// Success and failure both lower the storing flag and the submitting state raises it; other states
// leave it as it was.
void SubmitOrderFlow::onOrdersState() {
  const auto& state = m_orders->state();
  if (const auto* success = std::get_if<OrdersSubmittedSuccessState>(&state)) {
    setStoring(false);
    // The cart that was sold, whichever buyer is selected by now; the order's transaction has
    // already ended it, this moves the buyers bar on.
    if (m_buyers) m_buyers->removeBuyer(success->details.order.cartId);
    if (m_methods) m_methods->reset();
    // The last sale's drawer, forms and receipt view are gone by now; without this the C library
    // keeps their pages, and a day of sales would leave the till holding hundreds of megabytes.
    releaseFreedMemory();
    // Goes out last, when storing is over and the buyers and methods have moved on, so a listener
    // finds the flow ready for the next sale.
    emit submitted(success->details.order.id);
  } else if (const auto* failure = std::get_if<OrdersFailedToSubmitState>(&state)) {
    setStoring(false);
    emit notice(QStringLiteral("error"), failure->message);
  } else if (std::holds_alternative<OrdersSubmittingState>(state)) {
    setStoring(true);
  }
}

void SubmitOrderFlow::setAmountsOpen(bool open) {
  if (open == m_formOpen) return;
  m_formOpen = open;
  emit amountsOpenChanged();
}

void SubmitOrderFlow::setStoring(bool storing) {
  if (storing == m_storing) return;
  m_storing = storing;
  emit storingChanged();
}

// ---------------------------------------------------------------------------------------------

PaymentAmountsForm::PaymentAmountsForm(QObject* parent)
    : QObject(parent), m_bloc(std::make_shared<OrderPaymentFormBloc>()) {
  connect(m_bloc.get(), &BlocBase::stateChanged, this, &PaymentAmountsForm::changed);
  connect(m_bloc.get(), &BlocBase::stateChanged, this, &PaymentAmountsForm::statusCurrentChanged);
  connect(m_bloc.get(), &OrderPaymentFormBloc::statusChanged, this, &PaymentAmountsForm::changed);
}

PaymentAmountsForm::~PaymentAmountsForm() {
  // A form dropped without a confirmed payment reports its closing, so the flow does not go on
  // counting it as open. After a confirmation confirmAmounts() has already marked it closed.
  if (m_flow && !m_confirmed) m_flow->amountsFormClosed();
  m_bloc->close();
}

void PaymentAmountsForm::setFlow(QObject* flow) {
  if (m_flow) disconnect(m_flow, nullptr, this, nullptr);
  m_flow = qobject_cast<SubmitOrderFlow*>(flow);
  if (m_flow) {
    m_typed = m_flow->requestedMethods();
    // Two copies with different duties: m_typed takes the amounts and new names, while
    // m_fieldMethods stays as requested. The list from fields() thus does not change with a
    // keystroke or a change of language; names() gives the current names.
    m_fieldMethods = m_typed;
    m_bloc->add(order_payment_form_event::Initialized{m_typed});
    emit fieldsChanged();
    connect(m_flow, &SubmitOrderFlow::cartChanged, this, &PaymentAmountsForm::followCart);
    followCart();
    // The holder names the customer's methods again when the language changes; the order
    // then stores them as the cashier read them.
    if (auto* methods = qobject_cast<PaymentMethodsBloc*>(m_flow->paymentMethodsBlocObject())) {
      connect(methods, &BlocBase::stateChanged, this, &PaymentAmountsForm::followNames);
      followNames();
    }
  }
  emit changed();
}

void PaymentAmountsForm::followCart() {
  if (!m_flow || m_confirmed) return;
  const double was = m_total;
  setHasClient(m_flow->cartHasClient());
  setClientBalance(m_flow->cartClientBalance());
  setTotal(m_flow->cartTotal());
  // The cashier may be counting change against the total read a moment ago.
  if (m_followingCart && compareAmounts(was, m_total) != 0)
    emit cartTotalChanged(formatMoney(was), formatMoney(m_total));
  // Raised only after the first reading, so the step from the initial total to the cart's own is
  // not announced as a change.
  m_followingCart = true;
}

void PaymentAmountsForm::setTotal(double total) {
  if (total == m_total) return;
  m_total = total;
  // What was typed is weighed again against the new total, and the status line shows the
  // lack or change at once unless the cashier is typing.
  if (!m_typed.isEmpty()) {
    // Read before amountChanged(), which may itself mark the state as updating.
    const bool typing = m_bloc->state().isUpdating;
    const PaymentMethod& first = m_typed.first();
    // Sending the first method's own amount again makes the holder weigh everything against the
    // new total without altering what was typed. The 'f' format avoids exponents: 1234567.5
    // becomes 1234567.500000, where the default format would give 1.23457e+06.
    m_bloc->amountChanged(first.id, QString::number(first.amount, 'f', 6), m_total);
    if (!typing) m_bloc->writingStopped();
  }
  emit changed();
}
void PaymentAmountsForm::setHasClient(bool hasClient) {
  if (hasClient == m_hasClient) return;
  m_hasClient = hasClient;
  emit changed();
}
void PaymentAmountsForm::setClientBalance(double balance) {
  if (balance == m_clientBalance) return;
  m_clientBalance = balance;
  emit changed();
}

QAbstractItemModel* PaymentAmountsForm::methods() const { return m_bloc->methods(); }

QVariantList PaymentAmountsForm::fields() const {
  QVariantList out;
  for (const auto& m : m_fieldMethods)
    out << QVariantMap{{QStringLiteral("id"), m.id},
                       {QStringLiteral("name"), m.name},
                       {QStringLiteral("paymentType"), m.paymentType}};
  return out;
}

QVariantMap PaymentAmountsForm::names() const {
  QVariantMap out;
  for (const auto& m : m_typed) out.insert(QString::number(m.id), m.name);
  return out;
}

void PaymentAmountsForm::followNames() {
  if (!m_flow || m_confirmed) return;
  auto* methods = qobject_cast<PaymentMethodsBloc*>(m_flow->paymentMethodsBlocObject());
  if (!methods) return;
  QHash<qint64, QString> now;
  for (const auto& m : methods->state().paymentMethods) now.insert(m.id, m.name);
  // Selected methods are entered last, so their name wins when an id is in both lists.
  for (const auto& m : methods->state().selectedMethods) now.insert(m.id, m.name);
  bool renamed = false;
  for (auto& m : m_typed) {
    const auto found = now.constFind(m.id);
    // A method the holder no longer lists keeps the name it had. Only names are replaced here, so
    // the typed amounts survive a change of language.
    if (found == now.cend() || *found == m.name) continue;
    m.name = *found;
    renamed = true;
  }
  if (renamed) emit namesChanged();
}

double PaymentAmountsForm::paidSum() const {
  const auto& s = m_bloc->state();
  return s.paymentCashAmount + s.paymentBalanceAmount + s.paymentDebtAmount + s.paymentOtherAmount;
}

// True when more is typed for the balance than the customer has: 60 against a balance of 50 is
// broken, 50 is not. The test for an amount above zero matters when the balance is negative, since
// 0 typed against -20 must not count as broken.
bool PaymentAmountsForm::balanceBroken() const {
  if (!m_hasClient) return false;
  for (const auto& m : m_bloc->state().paymentMethods)
    if (m.id == PaymentMethod::kBalanceId && m.amount > 0 && m.amount > m_clientBalance)
      return true;
  return false;
}

bool PaymentAmountsForm::canConfirm() const {
  return !m_confirmed && canConfirmPayment(m_bloc->state(), m_hasClient, m_clientBalance);
}

QString PaymentAmountsForm::status() const { return m_bloc->status(); }
double PaymentAmountsForm::statusDifference() const { return m_bloc->statusDifference(); }

// Keeps the longest leading part that reads as a number: "12.5.3" gives "12.5", "12a3" gives "12",
// and "abc" gives an empty string. A comma ends the match too, so "1,234" gives "1" unless
// ungrouped() has been applied first.
QString PaymentAmountsForm::filtered(const QString& text) {
  static const QRegularExpression leading(QStringLiteral("^\\d*\\.?\\d*"));
  return leading.match(text).captured(0);
}

QString PaymentAmountsForm::grouped(const QString& kept) {
  const qsizetype point = kept.indexOf(QLatin1Char('.'));
  const QString whole = point < 0 ? kept : kept.left(point);
  QString out;
  out.reserve(kept.size() + whole.size() / 3);
  for (qsizetype i = 0; i < whole.size(); ++i) {
    // A comma goes in wherever the digits left are a multiple of three. In "1234567.891" that is
    // before the 2 (six left) and before the 5 (three left), giving "1,234,567.891". The test for
    // i > 0 stops "123" from starting with a comma, and the fraction is not grouped.
    if (i > 0 && (whole.size() - i) % 3 == 0) out += QLatin1Char(',');
    out += whole[i];
  }
  if (point >= 0) out += kept.mid(point);
  return out;
}

QString PaymentAmountsForm::ungrouped(const QString& text) {
  QString out = text;
  out.remove(QLatin1Char(','));
  return out;
}

// Places the caret by the digits and points before it, as commas move when the text is regrouped.
// With "1,2345" typed and the cursor at 3, two digits lie before it; in "12,345" the second digit
// ends at 2, so 2 is returned. A cursor beyond the text is cut to its length, and if fewer
// characters are shown than were counted, the caret goes to the end.
int PaymentAmountsForm::caretAfterRegrouping(const QString& typed, int cursor,
                                             const QString& shown) {
  const auto counts = [](QChar c) { return c.isDigit() || c == QLatin1Char('.'); };
  int before = 0;
  for (int i = 0; i < std::min<qsizetype>(cursor, typed.size()); ++i)
    if (counts(typed[i])) ++before;
  if (before == 0) return 0;
  for (int i = 0; i < shown.size(); ++i)
    if (counts(shown[i]) && --before == 0) return i + 1;
  return static_cast<int>(shown.size());
}

bool PaymentAmountsForm::holds(const QString& text) { return moneyHolds(paymentAmountOf(text)); }

void PaymentAmountsForm::amountChanged(qint64 methodId, const QString& text) {
  // The amount is recorded here at once, apart from the holder, so that confirmWith() can weigh
  // the last keystroke.
  for (auto& m : m_typed)
    if (m.id == methodId) m = m.withAmount(paymentAmountOf(text));
  m_bloc->amountChanged(methodId, text, m_total);
  // The signal goes out only when typing begins, not for each key; writingStopped() sends its
  // counterpart once.
  if (!std::exchange(m_typing, true)) emit statusCurrentChanged();
}

void PaymentAmountsForm::writingStopped() {
  m_bloc->writingStopped();
  if (std::exchange(m_typing, false)) emit statusCurrentChanged();
}

bool PaymentAmountsForm::confirm() { return confirmWith(std::nullopt); }

bool PaymentAmountsForm::confirmQuestionedChange() {
  if (m_questionedChange <= 0) return false;
  const double accepted = m_questionedChange;
  // The question is withdrawn before the new attempt. If the change is no longer the accepted one,
  // confirmWith() asks again with the new figure.
  m_questionedChange = 0;
  emit changed();
  return confirmWith(accepted);
}

void PaymentAmountsForm::dropQuestion() {
  if (m_questionedChange <= 0) return;
  m_questionedChange = 0;
  emit changed();
}

bool PaymentAmountsForm::confirmWith(std::optional<double> acceptedChange) {
  if (m_confirmed || !m_flow) return false;
  // The holder weighs each keystroke a moment later; an Enter right after the last one must
  // weigh what was typed, not what the holder has seen so far.
  const OrderPaymentFormState typed = m_bloc->state().weighed(m_typed, m_total);
  if (!canConfirmPayment(typed, m_hasClient, m_clientBalance)) return false;
  for (const auto& m : m_typed)
    if (!moneyHolds(m.amount)) return false;
  const ConfirmedPayments payments = confirmPayment(typed, m_total);
  const double change = payments.changeAmount.value_or(0);
  // Change larger than kOutOfProportion times the total is held back as a question instead of
  // being stored. It passes only with an accepted change equal to the one worked out now: having
  // accepted 480 does not cover a change that has since become 490.
  if (change > kOutOfProportion * m_total &&
      (!acceptedChange || compareAmounts(*acceptedChange, change) != 0)) {
    m_questionedChange = change;
    emit changed();
    return false;
  }
  if (!m_flow->confirmAmounts(payments)) return false;
  // Set only once the flow has taken the payments. After a refusal the form still follows the
  // cart, can be confirmed again and reports its closing; after this line it does none of these.
  m_confirmed = true;
  m_questionedChange = 0;
  emit changed();
  return true;
}

}  // namespace kelvu

#include "moc_submit_order_flow.cpp"
