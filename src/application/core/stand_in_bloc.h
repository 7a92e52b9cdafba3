#pragma once
// The least a long-lived state holder must be while its own feature is not built: it takes its
// first event and counts the events it was sent. The feature that builds the holder replaces it.

#include <QString>
#include <variant>

#include "core/bloc.h"
#include "core/value_text.h"

namespace kelvu {

struct StandInState {
  int handledEvents = 0;
  bool operator==(const StandInState&) const = default;
  KELVU_VALUE_TEXT("StandInState", handledEvents)
};

template <typename... Events>
class StandInBloc : public Bloc<std::variant<Events...>, StandInState> {
 public:
  using Base = Bloc<std::variant<Events...>, StandInState>;
  StandInBloc() : Base(StandInState{}) {
    (this->template on<Events>(std::function<QCoro::Task<>(Events, typename Base::Emit)>(
         [](Events, typename Base::Emit emitter) -> QCoro::Task<> {
           emitter(StandInState{emitter.state().handledEvents + 1});
           co_return;
         })),
     ...);
  }
  int handledEvents() const { return this->state().handledEvents; }
};

}  // namespace kelvu
