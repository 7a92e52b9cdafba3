/*
 * Follows the categories and their product counts in the local repository, remembers which one was
 * opened last and mirrors the list into a row model. A new list does not go straight into the
 * state: the subscription's callback queues a CategoriesListUpdated event and its handler stores
 * it. That handler and the one for an opened category both look up the selected entry again, so
 * the id and the list may come in either order.
 */
#include "application/categories_watcher/categories_watcher_bloc.h"

#include "core/logging.h"

namespace kelvu {

template class Bloc<CategoriesWatcherEvent, CategoriesWatcherState>;

namespace {

// Gives a copy of the first entry with that id, or nothing when no id is set or the list lacks it.
std::optional<CategoryWithProductCount> entryWithId(const QList<CategoryWithProductCount>& list,
                                                    std::optional<qint64> id) {
  if (!id) return std::nullopt;
  for (const auto& entry : list)
    if (entry.category.id == *id) return entry;
  return std::nullopt;
}

}  // namespace

CategoriesWatcherBloc::CategoriesWatcherBloc(std::shared_ptr<IProductsLocalRepository> products)
    : Bloc(CategoriesWatcherState{}),
      m_products(std::move(products)),
      m_rows(new DiffingListModel({"categoryId", "name", "image", "productCount"}, this)) {
  connect(this, &BlocBase::stateChanged, this, [this] {
    m_rows->setItems(state().categories, [](const CategoryWithProductCount& c) {
      // The values must keep the order of the role names given to the model above; the id before
      // them is the row's key.
      return DiffingListModel::Row{c.category.id,
                                   {c.category.id, c.category.name,
                                    c.category.mainImage.value_or(QString()), c.productCount}};
    });
  });
  using namespace categories_watcher_event;
  on<FetchedCategoryList>(&CategoriesWatcherBloc::onFetched);
  on<CategoriesListUpdated>(&CategoriesWatcherBloc::onUpdated);
  on<CategoryOpened>(&CategoriesWatcherBloc::onOpened);
}

void CategoriesWatcherBloc::close() {
  // The callbacks add events and emit states on this object, so the subscription ends before the
  // base closes.
  m_subscription.cancel();
  Bloc::close();
}

QCoro::Task<> CategoriesWatcherBloc::onFetched(categories_watcher_event::FetchedCategoryList,
                                               Emit emitter) {
  auto s = emitter.state();
  s.isLoading = true;
  emitter(s);
  m_subscription.cancel();
  m_subscription = m_products->watchCategoriesWithProductCount(
      this,
      [this](const QList<CategoryWithProductCount>& categories) {
        add(categories_watcher_event::CategoriesListUpdated{categories});
      },
      [this](const LocalFailureException& e) {
        // The tiles stay as they were; the grid does not wait for a list that will not come.
        devLogError(QStringLiteral("category list failed: ") + e.message(),
                    QStringLiteral("CategoriesWatcherBloc"));
        // This can run long after onFetched has returned, so it starts from the current state and
        // not from the copy made there.
        auto now = state();
        now.isLoading = false;
        emitState(now);
      });
  co_return;
}

QCoro::Task<> CategoriesWatcherBloc::onUpdated(categories_watcher_event::CategoriesListUpdated e,
                                               Emit emitter) {
  auto s = emitter.state();
  // Looked up before the move below takes the list out of the event. If the opened category has
  // left the list, the entry is cleared but the id stays, so a later list that has it again
  // restores the entry.
  s.category = entryWithId(e.categories, s.selectedCategoryId);
  s.categories = std::move(e.categories);
  s.isLoading = false;
  emitter(s);
  co_return;
}

QCoro::Task<> CategoriesWatcherBloc::onOpened(categories_watcher_event::CategoryOpened e,
                                              Emit emitter) {
  auto s = emitter.state();
  s.selectedCategoryId = e.categoryId;
  s.category = entryWithId(s.categories, e.categoryId);
  emitter(s);
  co_return;
}

}  // namespace kelvu

#include "moc_categories_watcher_bloc.cpp"
