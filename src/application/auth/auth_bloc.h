#pragma once
// Stand-in until its feature is built: takes the root view's first event and nothing more.

#include "application/core/stand_in_bloc.h"

namespace kelvu {

namespace auth_event {
struct CheckedAuth {
  bool operator==(const CheckedAuth&) const = default;
  KELVU_VALUE_TEXT("AuthEvent.checkedAuth")
};
}  // namespace auth_event

class AuthBloc : public StandInBloc<auth_event::CheckedAuth> {};

}  // namespace kelvu
