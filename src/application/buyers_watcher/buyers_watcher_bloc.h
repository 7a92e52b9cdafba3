#pragma once
// Stand-in until its feature is built: takes the root view's first event and nothing more.

#include "application/core/stand_in_bloc.h"

namespace kelvu {

namespace buyers_watcher_event {
struct WatchBuyersList {
  bool operator==(const WatchBuyersList&) const = default;
  KELVU_VALUE_TEXT("BuyersWatcherEvent.watchBuyersList")
};
}  // namespace buyers_watcher_event

class BuyersWatcherBloc : public StandInBloc<buyers_watcher_event::WatchBuyersList> {};

}  // namespace kelvu
