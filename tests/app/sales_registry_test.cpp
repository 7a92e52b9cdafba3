// The registry hands out the sales state holders over the application's own database.
#include <gtest/gtest.h>

#include "application/cart_quantity_form/cart_quantity_form_bloc.h"
#include "application/custom_price_form/custom_price_form_bloc.h"
#include "application/order_history/order_detail_bloc.h"
#include "application/order_history/order_history_bloc.h"
#include "application/orders/orders_bloc.h"
#include "application/payment_methods/payment_methods_bloc.h"
#include "core/injector.h"
#include "root_view.h"
#include "support/shell_window.h"

using namespace kelvu;

namespace {

// The fold calls one lambda per type, in the order given. A failed ASSERT_TRUE returns from its
// own lambda alone, so the types after it are still checked.
template <typename... Blocs>
void expectNewOnEachRequest() {
  (
      [] {
        auto a = appInjector().get<Blocs>();
        ASSERT_TRUE(a) << typeid(Blocs).name();
        // The first holder is still owned by `a` here, so the second cannot be given its freed
        // address: equal pointers can only mean that the registry handed out the same object
        // twice.
        EXPECT_NE(a, appInjector().get<Blocs>()) << typeid(Blocs).name();
      }(),
      ...);
}

TEST(SalesRegistry, EveryHolderIsMadeAnewOnEachRequest) {
  test::ShellFakes fakes;
  test::configureShellRegistry(fakes);
  expectNewOnEachRequest<CartWatcherBloc, BuyersWatcherBloc, CartQuantityFormBloc,
                         CustomPriceFormBloc, PaymentMethodsBloc, OrdersBloc, OrderHistoryBloc,
                         OrderDetailBloc, OrderRemoveBloc>();
}

}  // namespace
