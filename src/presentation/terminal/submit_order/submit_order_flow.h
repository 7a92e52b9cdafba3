#pragma once
// The end of a sale on the sales screen: the drawer's checks before an order is asked for, the
// payment amounts form when amounts must be typed, and what follows a stored or refused order.
// One order is stored per confirmation: from the confirmation until the holder answers, further
// submits and confirmations are ignored, so a burst of Enter presses stores one order.
// "import Kelvu.SubmitOrder".

#include <qcoro/qcorotask.h>

#include <QAbstractItemModel>
#include <QObject>
#include <QPointer>
#include <QVariantList>
#include <optional>

#include "application/order_payment_form/order_payment_form_bloc.h"
#include "application/orders/orders_bloc.h"
#include "application/payment_methods/payment_methods_bloc.h"

namespace kelvu {

class CartWatcherBloc;
class BuyersWatcherBloc;
class TerminalWatcherBloc;

class SubmitOrderFlow : public QObject {
  Q_OBJECT
  Q_PROPERTY(QObject* ordersBloc READ ordersBlocObject WRITE setOrdersBloc NOTIFY blocsChanged)
  Q_PROPERTY(QObject* paymentMethodsBloc READ paymentMethodsBlocObject WRITE setPaymentMethodsBloc
                 NOTIFY blocsChanged)
  Q_PROPERTY(QObject* cartBloc READ cartBlocObject WRITE setCartBloc NOTIFY blocsChanged)
  Q_PROPERTY(QObject* buyersBloc READ buyersBlocObject WRITE setBuyersBloc NOTIFY blocsChanged)
  Q_PROPERTY(
      QObject* terminalBloc READ terminalBlocObject WRITE setTerminalBloc NOTIFY blocsChanged)
  // From a confirmation (or a single non-cash method) until the order is stored or refused.
  Q_PROPERTY(bool storing READ storing NOTIFY storingChanged)
  // While the payment amounts form is open.
  Q_PROPERTY(bool amountsOpen READ amountsOpen NOTIFY amountsOpenChanged)
  // The staff member kept when the drawer opened, for the order and the preview.
  Q_PROPERTY(QString staffName READ staffName NOTIFY staffChanged)
  // The organisation's receipt pictures, empty without.
  Q_PROPERTY(QString mainLogo READ mainLogo NOTIFY blocsChanged)
  Q_PROPERTY(QString bottomImage READ bottomImage NOTIFY blocsChanged)
  // The customer section: hidden only for a loaded organisation that works without customers.
  Q_PROPERTY(bool showsClients READ showsClients NOTIFY blocsChanged)
  // The selected cart as it is now, which the payment amounts form follows while it is open.
  Q_PROPERTY(double cartTotal READ cartTotal NOTIFY cartChanged)
  Q_PROPERTY(bool cartHasClient READ cartHasClient NOTIFY cartChanged)
  Q_PROPERTY(double cartClientBalance READ cartClientBalance NOTIFY cartChanged)

 public:
  explicit SubmitOrderFlow(QObject* parent = nullptr);

  QObject* ordersBlocObject() const { return m_orders; }
  void setOrdersBloc(QObject* bloc);
  QObject* paymentMethodsBlocObject() const { return m_methods; }
  void setPaymentMethodsBloc(QObject* bloc);
  QObject* cartBlocObject() const;
  void setCartBloc(QObject* bloc);
  QObject* buyersBlocObject() const;
  void setBuyersBloc(QObject* bloc);
  QObject* terminalBlocObject() const;
  void setTerminalBloc(QObject* bloc);

  bool storing() const { return m_storing; }
  bool amountsOpen() const { return m_formOpen; }
  QString staffName() const;
  QString mainLogo() const;
  QString bottomImage() const;
  bool showsClients() const;
  double cartTotal() const;
  bool cartHasClient() const;
  double cartClientBalance() const;

  // The drawer opened: the signed-in staff member is kept for this sale.
  Q_INVOKABLE void drawerOpened();
  // The drawer's submit: the balance and method checks, then the order request. False when
  // refused (a notice says why) or ignored while an order is being stored or amounts typed.
  // A choice of methods the holder has not taken yet (a tap the submit itself settled), and a
  // cart line being written (a scan just before), are taken first: the checks and the order
  // then follow a moment later, on that choice and those lines, and the submit answers true.
  Q_INVOKABLE bool submit();

  // The payment amounts form: the methods asked for, with their amounts, and the total.
  Q_INVOKABLE void amountsFormClosed() { setAmountsOpen(false); }
  // The form's confirmation: stores the order with these amounts once; false when ignored, or
  // refused (with a notice) when the amounts no longer pay the cart as it is now.
  bool confirmAmounts(const ConfirmedPayments& payments);
  const QList<PaymentMethod>& requestedMethods() const { return m_requestedMethods; }

  // The customer balance check of the drawer: only the balance method alone is weighed.
  static bool balanceRefused(const QList<PaymentMethod>& selected, bool hasClient,
                             double clientBalance, double total);

 signals:
  void blocsChanged();
  void storingChanged();
  void amountsOpenChanged();
  void staffChanged();
  void cartChanged();
  // kind: "error" (a refused submit or a failed write).
  void notice(const QString& kind, const QString& message);
  // Amounts must be typed: open the payment amounts form.
  void amountsRequested(double total, bool hasClient, double clientBalance);
  // The order is stored: the buyer is gone and the methods reset; show its receipt.
  void submitted(const QString& orderId);

 private:
  bool submitNow();
  // submitNow() once the lines being written and the choice of methods have landed.
  QCoro::Task<> submitWhenSettled();
  // An order stored or asked for, or its amounts being typed.
  bool underWay() const;
  // Why a submit cannot go on whatever methods are chosen, or empty.
  QString refusal() const;
  void onOrdersState();
  void onAmountsRequested();
  void setStoring(bool storing);
  void setAmountsOpen(bool open);
  qint64 staffId() const;

  QPointer<OrdersBloc> m_orders;
  QPointer<PaymentMethodsBloc> m_methods;
  QPointer<CartWatcherBloc> m_cart;
  QPointer<BuyersWatcherBloc> m_buyers;
  QPointer<TerminalWatcherBloc> m_terminal;
  QMetaObject::Connection m_ordersStates, m_ordersAmounts;
  std::optional<StaffUser> m_staff;
  QList<PaymentMethod> m_requestedMethods;
  std::optional<qint64> m_requestedSalesman;
  bool m_storing = false;
  // From a submit until the methods holder has taken the choice it waits for.
  bool m_submitWaiting = false;
  bool m_formOpen = false;
  bool m_lastWasSuccess = false;
  bool m_lastWasFailure = false;
};

// One payment amounts form: the typed amounts weighed against the total, and the confirmation
// handed to the flow once.
class PaymentAmountsForm : public QObject {
  Q_OBJECT
  Q_PROPERTY(QObject* flow READ flowObject WRITE setFlow NOTIFY changed)
  Q_PROPERTY(double total READ total WRITE setTotal NOTIFY changed)
  Q_PROPERTY(bool hasClient READ hasClient WRITE setHasClient NOTIFY changed)
  Q_PROPERTY(double clientBalance READ clientBalance WRITE setClientBalance NOTIFY changed)
  // Roles: id, name, paymentType, amount.
  Q_PROPERTY(QAbstractItemModel* methods READ methods CONSTANT)
  // One field per chosen method (id, name, paymentType), set once: fields are never rebuilt
  // while the cashier types.
  Q_PROPERTY(QVariantList fields READ fields NOTIFY fieldsChanged)
  // Each chosen method's name as it reads now, keyed by its id as text: the customer's balance
  // and debt follow the interface's language while the form is open.
  Q_PROPERTY(QVariantMap names READ names NOTIFY namesChanged)
  Q_PROPERTY(double paidSum READ paidSum NOTIFY changed)
  // More from the customer's balance than the customer has.
  Q_PROPERTY(bool balanceBroken READ balanceBroken NOTIFY changed)
  Q_PROPERTY(bool canConfirm READ canConfirm NOTIFY changed)
  // "lack", "change", "surplus" or empty, refreshed once the cashier leaves a field.
  Q_PROPERTY(QString status READ status NOTIFY changed)
  // Whether the status is of the amounts as they are now: not while the cashier types (it would
  // say a lack beside a paid sum that makes none).
  Q_PROPERTY(bool statusCurrent READ statusCurrent NOTIFY statusCurrentChanged)
  Q_PROPERTY(double statusDifference READ statusDifference NOTIFY changed)
  Q_PROPERTY(bool confirmed READ confirmed NOTIFY changed)
  // The change a confirmation would hand back when it is out of all proportion to the sale (a
  // barcode typed into the cash field by a scanner too slow to be told from a person, say):
  // the form asks before it stores it. 0 while nothing is asked.
  Q_PROPERTY(double questionedChange READ questionedChange NOTIFY changed)

 public:
  explicit PaymentAmountsForm(QObject* parent = nullptr);
  ~PaymentAmountsForm() override;

  QObject* flowObject() const { return m_flow; }
  void setFlow(QObject* flow);
  double total() const { return m_total; }
  void setTotal(double total);
  bool hasClient() const { return m_hasClient; }
  void setHasClient(bool hasClient);
  double clientBalance() const { return m_clientBalance; }
  void setClientBalance(double balance);
  QAbstractItemModel* methods() const;
  QVariantList fields() const;
  QVariantMap names() const;
  double paidSum() const;
  bool balanceBroken() const;
  bool canConfirm() const;
  QString status() const;
  double statusDifference() const;
  bool statusCurrent() const { return !m_typing && !m_bloc->state().isUpdating; }
  bool confirmed() const { return m_confirmed; }
  double questionedChange() const { return m_questionedChange; }
  // Change of more than this many times the total is asked about before it is stored.
  static constexpr double kOutOfProportion = 1000;

  // An amount field's text kept to its leading digits with at most one point: "12a" → "12",
  // "1.2.3" → "1.2".
  Q_INVOKABLE static QString filtered(const QString& text);
  // A field's text as the cashier reads it: the whole part of a filtered amount in groups of
  // three digits with ",", as money is written everywhere, and the decimals exactly as typed
  // ("1234567.50" → "1,234,567.50"). Taking the commas out gives the typed text back.
  Q_INVOKABLE static QString grouped(const QString& kept);
  // The text of a field that shows its amount grouped, without the group commas.
  Q_INVOKABLE static QString ungrouped(const QString& text);
  // Where the caret goes in `shown` so that it follows the same digits (and point) it followed
  // in `typed` at `cursor`, whatever commas came or went between them.
  Q_INVOKABLE static int caretAfterRegrouping(const QString& typed, int cursor,
                                              const QString& shown);
  // Whether the (filtered) text is an amount money can hold; a field refuses a keystroke that
  // would make it one it cannot.
  Q_INVOKABLE static bool holds(const QString& text);
  Q_INVOKABLE void amountChanged(qint64 methodId, const QString& text);
  Q_INVOKABLE void writingStopped();
  // Confirm or Enter: stores the order once when the amounts are valid, unless the change is
  // out of all proportion: then it asks (questionedChange) and stores nothing.
  Q_INVOKABLE bool confirm();
  // The cashier's answer to that question: the amounts stand, and the order with that change
  // is stored; or they are to be typed again.
  Q_INVOKABLE bool confirmQuestionedChange();
  Q_INVOKABLE void dropQuestion();
  // A keystroke the field refused because money cannot hold the amount it would make: said at
  // once (amountTooLarge).
  Q_INVOKABLE void amountRefused() { emit amountTooLarge(); }

  // For tests: the form's state holder.
  OrderPaymentFormBloc& bloc() { return *m_bloc; }
  // The total, customer and balance of the cart as it is now.
  void followCart();

 signals:
  void changed();
  void fieldsChanged();
  void namesChanged();
  void statusCurrentChanged();
  // The cart changed under the open form (a price from the synchronisation, say) and with it
  // the total to pay; both are written as money is.
  void cartTotalChanged(const QString& was, const QString& now);
  void amountTooLarge();

 private:
  QPointer<SubmitOrderFlow> m_flow;
  std::shared_ptr<OrderPaymentFormBloc> m_bloc;
  // The methods with the amounts as typed, ahead of the holder.
  QList<PaymentMethod> m_typed;
  // An amount typed since the cashier last left a field.
  bool m_typing = false;
  QList<PaymentMethod> m_fieldMethods;
  // The methods as the payment methods holder names them now.
  void followNames();
  double m_total = 0;
  bool m_hasClient = false;
  double m_clientBalance = 0;
  bool m_confirmed = false;
  double m_questionedChange = 0;
  // Stores the order when the amounts are valid; a change out of all proportion only when it
  // is the one the cashier said yes to.
  bool confirmWith(std::optional<double> acceptedChange);
  // Following the cart since the form opened.
  bool m_followingCart = false;
};

}  // namespace kelvu
