// Choosing how an order is paid: defaults, single and multiple selection, and the customer's
// balance and debt, which need a customer.
#include "application/payment_methods/payment_methods_bloc.h"

#include <gtest/gtest.h>

#include "generated/messages.h"
#include "support/async.h"
#include "support/in_memory_secure_store.h"

using namespace kelvu;
using namespace kelvu::payment_methods_event;
using test::waitUntil;

namespace {

PaymentMethod method(qint64 id, const QString& name, qint64 type, bool isDefault = false) {
  return PaymentMethod{id, name, type, 0.0, isDefault};
}
// Only cash is a default, so a fresh load of these four selects id 1. Debt (-1) and balance (0)
// are the two that need a customer.
const PaymentMethod kCash = method(1, "Cash", 0, true);
const PaymentMethod kCard = method(2, "Card", 0);
const PaymentMethod kDebt = method(-1, "Debt", 2);
const PaymentMethod kBalance = method(0, "Balance", 1);

// Stands in for the stored methods and notes the organisation id of each request before answering.
// Because the function is a coroutine, the exception reaches whoever awaits the task, not the
// plain call.
class FakeMethods : public IPaymentMethodsLocalRepository {
 public:
  QCoro::Task<QList<PaymentMethod>> getPaymentMethods(qint64 organizationId) override {
    asked.append(organizationId);
    if (fail) throw LocalFailureException(QStringLiteral("no such table"));
    co_return methods;
  }
  QList<PaymentMethod> methods{kCash, kCard, kDebt, kBalance};
  QList<qint64> asked;
  bool fail = false;
};

// Members are initialised in declaration order: the bloc takes both the repository and the
// settings helper, so it has to stay below them.
class PaymentMethodsTest : public ::testing::Test {
 protected:
  test::TestSettings settings = test::makeTestSettings({{"selectedOrganizationId", "12"}});
  std::shared_ptr<FakeMethods> repo = std::make_shared<FakeMethods>();
  std::shared_ptr<PaymentMethodsBloc> bloc =
      std::make_shared<PaymentMethodsBloc>(repo, settings.helper);

  // The ids come in the order of the selection, not of the offered list, and the tests compare
  // that order too.
  QList<qint64> selected() const {
    QList<qint64> ids;
    for (const auto& m : bloc->state().selectedMethods) ids << m.id;
    return ids;
  }
  // Sends the event and waits until the holder has handled everything sent so far.
  void send(PaymentMethodsEvent e) {
    bloc->add(std::move(e));
    // The queued call is posted to the bloc's own thread after the event, so running it shows that
    // the event's turn has come. A failed ASSERT here leaves only this helper, not the calling
    // test.
    bool done = false;
    QMetaObject::invokeMethod(
        bloc.get(), [&] { done = true; }, Qt::QueuedConnection);
    ASSERT_TRUE(waitUntil([&] { return done; }));
  }
  void loaded() {
    send(LoadPaymentMethods{});
    // Waits for the list itself as well, since later taps need the methods in place. With an empty
    // repository list this would time out, so such tests send the load directly.
    ASSERT_TRUE(waitUntil([&] { return !bloc->state().paymentMethods.isEmpty(); }));
  }
};

TEST_F(PaymentMethodsTest, TheDefaultsAreTheFirstSelection) {
  struct Case {
    const char* name;
    QList<PaymentMethod> methods;
    QList<qint64> selected;
    bool multiple;
  };
  // All defaults are selected together, and more than one switches multiple mode on: cash and card
  // give {1, 2}. Without a default the first offered method is taken, here the card with id 2.
  const std::vector<Case> cases{
      {"one default", {kCash, kCard, kDebt, kBalance}, {1}, false},
      {"two defaults", {kCash, method(2, "Card", 0, true), kDebt}, {1, 2}, true},
      {"no default", {kCard, kDebt}, {2}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    repo->methods = c.methods;
    // Each case gets a new bloc, so no selection from the previous case can influence the first
    // one.
    auto fresh = std::make_shared<PaymentMethodsBloc>(repo, settings.helper);
    fresh->load();
    ASSERT_TRUE(waitUntil([&] { return fresh->state().paymentMethods == c.methods; }));
    QList<qint64> ids;
    for (const auto& m : fresh->state().selectedMethods) ids << m.id;
    EXPECT_EQ(ids, c.selected);
    EXPECT_EQ(fresh->multipleMethods(), c.multiple);
  }
  // The id comes from the text "12" in the fixture's settings.
  EXPECT_EQ(repo->asked.first(), 12);
}

TEST_F(PaymentMethodsTest, NothingToLoadLeavesTheStateAsItWas) {
  repo->methods = {};
  send(LoadPaymentMethods{});
  EXPECT_EQ(bloc->state(), PaymentMethodsState{});

  auto noOrganisation = test::makeTestSettings();
  auto other = std::make_shared<PaymentMethodsBloc>(repo, noOrganisation.helper);
  // Capture starts before the load. The state is expected to stay unchanged, so the log line is
  // the only sign to wait for.
  LogCapture log;
  other->load();
  ASSERT_TRUE(waitUntil([&] { return log.contains("no organisation selected"); }));
  EXPECT_EQ(other->state(), PaymentMethodsState{});
}

// A single selection history: every expectation depends on the taps before it, so steps cannot be
// moved or removed alone.
TEST_F(PaymentMethodsTest, TapsSelectWithinTheRulesOfTheCustomerMethods) {
  loaded();
  send(PaymentMethodSelected{kBalance});
  EXPECT_EQ(selected(), QList<qint64>{1}) << "no customer: the balance is refused";
  send(SwitchMultipleMethod{kDebt});
  EXPECT_EQ(selected(), QList<qint64>{1}) << "nor by a double tap";
  EXPECT_FALSE(bloc->multipleMethods());

  send(UpdateClientStatus{true, 250});
  EXPECT_EQ(bloc->clientBalance(), 250);
  send(PaymentMethodSelected{kBalance});
  EXPECT_EQ(selected(), QList<qint64>{0}) << "single mode: replaced";
  send(PaymentMethodSelected{kBalance});
  EXPECT_EQ(selected(), QList<qint64>{0}) << "the only one stays";

  // The double tap turns multiple mode on and starts it from the tapped method alone: {0} becomes
  // {1}, not {0, 1}.
  send(SwitchMultipleMethod{kCash});
  EXPECT_EQ(selected(), QList<qint64>{1});
  EXPECT_TRUE(bloc->multipleMethods());
  // In multiple mode a tap adds at the end, giving {1, 0, 2}; a tap on a method already selected
  // takes it out, leaving {0, 2}.
  send(PaymentMethodSelected{kBalance});
  send(PaymentMethodSelected{kCard});
  EXPECT_EQ(selected(), (QList<qint64>{1, 0, 2}));
  send(PaymentMethodSelected{kCash});
  EXPECT_EQ(selected(), (QList<qint64>{0, 2}));

  // The customer leaves the cart: the customer's methods go with it.
  send(UpdateClientStatus{false, 0});
  // The balance is dropped from {0, 2} and the card remains, so no fallback is needed.
  EXPECT_EQ(selected(), QList<qint64>{2});
  send(UpdateClientStatus{true, 10});
  send(ToggleMultipleMethods{});
  EXPECT_FALSE(bloc->multipleMethods());
  send(PaymentMethodSelected{kDebt});
  EXPECT_EQ(selected(), QList<qint64>{-1});
  // Debt was the only selection, so removing it would leave none; cash, the first ordinary method,
  // takes its place.
  send(UpdateClientStatus{false, 0});
  EXPECT_EQ(selected(), QList<qint64>{1}) << "the first offered method that is not a customer's";
}

TEST_F(PaymentMethodsTest, TheSwitchKeepsTheFirstAndTheResetTakesTheFirstOffered) {
  loaded();
  // Switching to multiple keeps cash, the taps extend it to {1, 2, -1}, and switching back cuts
  // that to its first entry.
  send(ToggleMultipleMethods{});
  send(PaymentMethodSelected{kCard});
  send(UpdateClientStatus{true, 0});
  send(PaymentMethodSelected{kDebt});
  EXPECT_EQ(selected(), (QList<qint64>{1, 2, -1}));
  send(ToggleMultipleMethods{});
  EXPECT_EQ(selected(), QList<qint64>{1});

  // Leaves the card selected in multiple mode, so the reset has both a selection and a mode to
  // undo.
  send(SwitchMultipleMethod{kCard});
  send(ResetSelectedMethod{});
  EXPECT_EQ(selected(), QList<qint64>{1});
  EXPECT_FALSE(bloc->multipleMethods());

  // With nothing offered a reset selects nothing and raises nothing.
  auto empty = std::make_shared<PaymentMethodsBloc>(repo, settings.helper);
  LogCapture log;
  empty->reset();
  // A reset with nothing offered shows no change, so the toggle sent after it gives the wait
  // something to observe.
  empty->toggleMultiple();
  ASSERT_TRUE(waitUntil([&] { return empty->multipleMethods(); }));
  EXPECT_FALSE(log.contains("unhandled error"));
}

// Rows follow the repository's order: 0 is cash, 2 is debt and 3 is the balance. Selecting goes by
// method id instead, so -1 marks row 2.
TEST_F(PaymentMethodsTest, TheMethodsModelShowsSelectionAndWhatNeedsACustomer) {
  loaded();
  auto* model = bloc->methods();
  ASSERT_EQ(model->rowCount(), 4);
  EXPECT_TRUE(model->value(0, "selected").toBool());
  EXPECT_FALSE(model->value(2, "enabled").toBool()) << "Debt without a customer";
  bloc->updateClientStatus(true, 5);
  ASSERT_TRUE(waitUntil([&] { return model->value(2, "enabled").toBool(); }));
  bloc->select(-1);
  ASSERT_TRUE(waitUntil([&] { return model->value(2, "selected").toBool(); }));
  EXPECT_FALSE(model->value(0, "selected").toBool());
}

// The till names the customer's balance and debt: a change of language renames them in the
// list and in the selection (what the order will store), and nothing else changes.
TEST_F(PaymentMethodsTest, TheCustomerMethodsFollowTheLanguage) {
  // Starts from a known language whatever ran earlier. The cases end with English again, so a
  // passing run leaves that language loaded.
  S::load(QStringLiteral("en"));
  loaded();
  send(UpdateClientStatus{true, 5});
  send(PaymentMethodSelected{kDebt});
  auto* model = bloc->methods();
  struct Case {
    const char* language;
    const char* debt;
    const char* balance;
  };
  for (const Case& c : {Case{"ru", "Долг", "Баланс"}, Case{"uz", "Qarz", "Balans"},
                        Case{"en", "Debt", "Balance"}}) {
    const QString language = QString::fromLatin1(c.language);
    const QString debt = QString::fromUtf8(c.debt);
    const QString balance = QString::fromUtf8(c.balance);
    SCOPED_TRACE(c.language);
    S::load(language);
    // Only the debt's name is waited for; the balance is then checked at once, so both must be
    // renamed in the same update.
    ASSERT_TRUE(waitUntil([&] { return model->value(2, "name") == debt; }));
    EXPECT_EQ(model->value(3, "name"), balance);
    EXPECT_EQ(model->value(0, "name"), "Cash") << "the organisation's own names stay";
    // The selection carries its own name for the method, so renaming just the offered list would
    // not be enough.
    ASSERT_EQ(bloc->state().selectedMethods.size(), 1);
    EXPECT_EQ(bloc->state().selectedMethods.first().name, debt);
    EXPECT_TRUE(model->value(2, "selected").toBool());
  }
}

TEST(PaymentMethodsValues, TextForms) {
  EXPECT_TRUE(PaymentMethodsState{}.toString().startsWith("PaymentMethodsState(selectedMethods: "));
  EXPECT_EQ(LoadPaymentMethods{}.toString(), "PaymentMethodsEvent.loadPaymentMethods()");
}

}  // namespace
