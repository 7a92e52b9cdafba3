#pragma once
// Stand-in until its feature is built: takes the root view's first event and nothing more.

#include "application/core/stand_in_bloc.h"

namespace kelvu {

namespace terminal_layout_event {
struct Started {
  bool operator==(const Started&) const = default;
  KELVU_VALUE_TEXT("TerminalLayoutEvent.started")
};
}  // namespace terminal_layout_event

class TerminalLayoutBloc : public StandInBloc<terminal_layout_event::Started> {};

}  // namespace kelvu
