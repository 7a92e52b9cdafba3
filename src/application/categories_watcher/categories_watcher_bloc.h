#pragma once
// Stand-in until its feature is built: takes the root view's first event and nothing more.

#include "application/core/stand_in_bloc.h"

namespace kelvu {

namespace categories_watcher_event {
struct FetchedCategoryList {
  bool operator==(const FetchedCategoryList&) const = default;
  KELVU_VALUE_TEXT("CategoriesWatcherEvent.fetchedCategoryList")
};
}  // namespace categories_watcher_event

class CategoriesWatcherBloc : public StandInBloc<categories_watcher_event::FetchedCategoryList> {};

}  // namespace kelvu
