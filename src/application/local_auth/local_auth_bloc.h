#pragma once
// Stand-in until the passcode lock is built: remembers whether the terminal is locked.

#include <variant>

#include "core/bloc.h"
#include "core/value_text.h"

namespace kelvu {

namespace local_auth_event {
struct Initialized {
  bool locked = true;
  bool operator==(const Initialized&) const = default;
  KELVU_VALUE_TEXT("LocalAuthEvent.initialized", locked)
};
}  // namespace local_auth_event
using LocalAuthEvent = std::variant<local_auth_event::Initialized>;

struct LocalAuthState {
  bool locked = false;
  bool initialized = false;
  bool operator==(const LocalAuthState&) const = default;
  KELVU_VALUE_TEXT("LocalAuthState", locked, initialized)
};

class LocalAuthBloc : public Bloc<LocalAuthEvent, LocalAuthState> {
 public:
  LocalAuthBloc() : Bloc(LocalAuthState{}) {
    on<local_auth_event::Initialized>(
        std::function<QCoro::Task<>(local_auth_event::Initialized, Emit)>(
            [](local_auth_event::Initialized e, Emit emitter) -> QCoro::Task<> {
              emitter(LocalAuthState{e.locked, true});
              co_return;
            }));
  }
};

}  // namespace kelvu
