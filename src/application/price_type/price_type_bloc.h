#pragma once
// Stand-in until its feature is built: takes the root view's first event and nothing more.

#include "application/core/stand_in_bloc.h"

namespace kelvu {

namespace price_type_event {
struct Started {
  bool operator==(const Started&) const = default;
  KELVU_VALUE_TEXT("PriceTypeEvent.started")
};
}  // namespace price_type_event

class PriceTypeBloc : public StandInBloc<price_type_event::Started> {};

}  // namespace kelvu
