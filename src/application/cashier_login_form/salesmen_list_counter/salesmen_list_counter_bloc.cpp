/*
 * Answers a count request with one read of the local staff store and publishes the number as a new
 * state.
 */
#include "application/cashier_login_form/salesmen_list_counter/salesmen_list_counter_bloc.h"

#include "core/error_text.h"
#include "core/logging.h"

namespace kelvu {

template class Bloc<SalesmenListCounterEvent, SalesmenListCounterState>;

SalesmenListCounterBloc::SalesmenListCounterBloc(std::shared_ptr<IStaffLocalRepository> staff)
    : Bloc(SalesmenListCounterState{}), m_staff(std::move(staff)) {
  on<salesmen_list_counter_event::SalesmenListCounted>(&SalesmenListCounterBloc::onCounted);
}

QCoro::Task<> SalesmenListCounterBloc::onCounted(salesmen_list_counter_event::SalesmenListCounted,
                                                 Emit emitter) {
  // This local copy keeps the repository alive across the wait, independently of the member.
  auto staff = m_staff;
  // Stays 0 when the read raises, so a failure replaces an earlier count as well: after 3, a
  // failed request shows 0.
  int count = 0;
  try {
    count = co_await staff->countSalesmen();
  } catch (...) {
    // No count means no salesman section: the sale goes on without one.
    devLogError(QStringLiteral("salesmen not counted: ") + errorText(std::current_exception()),
                QStringLiteral("SalesmenListCounterBloc"));
  }
  emitter(SalesmenListCounterState{count});
}

}  // namespace kelvu

#include "moc_salesmen_list_counter_bloc.cpp"
