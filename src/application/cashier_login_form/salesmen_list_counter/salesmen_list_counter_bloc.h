#pragma once
// How many staff members of the terminal are salesmen; the order drawer shows its salesman
// section only when there is one. Read once per request, not watched.

#include <memory>
#include <variant>

#include "core/bloc.h"
#include "core/value_text.h"
#include "domain/staff/i_staff_local_repository.h"

namespace kelvu {

namespace salesmen_list_counter_event {
struct SalesmenListCounted {
  bool operator==(const SalesmenListCounted&) const = default;
  KELVU_VALUE_TEXT("SalesmenListCounterEvent.salesmenListCounted")
};
}  // namespace salesmen_list_counter_event
using SalesmenListCounterEvent = std::variant<salesmen_list_counter_event::SalesmenListCounted>;

struct SalesmenListCounterState {
  int count = 0;
  bool operator==(const SalesmenListCounterState&) const = default;
  KELVU_VALUE_TEXT("SalesmenListCounterState", count)
};

extern template class Bloc<SalesmenListCounterEvent, SalesmenListCounterState>;
class SalesmenListCounterBloc : public Bloc<SalesmenListCounterEvent, SalesmenListCounterState> {
  Q_OBJECT
  Q_PROPERTY(int count READ count NOTIFY stateChanged)
 public:
  explicit SalesmenListCounterBloc(std::shared_ptr<IStaffLocalRepository> staff);

  int count() const { return state().count; }
  Q_INVOKABLE void salesmenListCounted() {
    add(salesmen_list_counter_event::SalesmenListCounted{});
  }

 private:
  QCoro::Task<> onCounted(salesmen_list_counter_event::SalesmenListCounted, Emit emitter);

  std::shared_ptr<IStaffLocalRepository> m_staff;
};

}  // namespace kelvu
