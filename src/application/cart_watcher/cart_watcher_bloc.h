#pragma once
// Stand-in until its feature is built. The root view sends it no event; the screens that use it
// will.

#include "application/core/stand_in_bloc.h"

namespace kelvu {

namespace cart_watcher_event {
struct Started {
  bool operator==(const Started&) const = default;
  KELVU_VALUE_TEXT("CartWatcherEvent.started")
};
}  // namespace cart_watcher_event

class CartWatcherBloc : public StandInBloc<cart_watcher_event::Started> {};

}  // namespace kelvu
