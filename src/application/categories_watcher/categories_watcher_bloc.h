#pragma once
// The category tiles of the sales screen: the categories that have something to sell with
// their counts, followed in the database for the whole run, and the category last opened.

#include <QAbstractItemModel>
#include <QList>
#include <memory>
#include <optional>
#include <variant>

#include "core/bloc.h"
#include "core/list_model/diffing_list_model.h"
#include "core/value_text.h"
#include "domain/products/i_products_local_repository.h"

namespace kelvu {

struct CategoriesWatcherState {
  QList<CategoryWithProductCount> categories;
  // From the start of the subscription until its first list arrives.
  bool isLoading = false;
  std::optional<qint64> selectedCategoryId;
  // The entry of `categories` with that id; none while the list has none.
  std::optional<CategoryWithProductCount> category;

  bool operator==(const CategoriesWatcherState&) const = default;
  KELVU_VALUE_TEXT("CategoriesWatcherState", categories, isLoading, selectedCategoryId, category)
};

namespace categories_watcher_event {
struct FetchedCategoryList {
  bool operator==(const FetchedCategoryList&) const = default;
  KELVU_VALUE_TEXT("CategoriesWatcherEvent.fetchedCategoryList")
};
struct CategoriesListUpdated {
  QList<CategoryWithProductCount> categories;
  bool operator==(const CategoriesListUpdated&) const = default;
  KELVU_VALUE_TEXT("CategoriesWatcherEvent.categoriesListUpdated", categories)
};
struct CategoryOpened {
  qint64 categoryId = 0;
  bool operator==(const CategoryOpened&) const = default;
  KELVU_VALUE_TEXT("CategoriesWatcherEvent.categoryOpened", categoryId)
};
}  // namespace categories_watcher_event
using CategoriesWatcherEvent = std::variant<categories_watcher_event::FetchedCategoryList,
                                            categories_watcher_event::CategoriesListUpdated,
                                            categories_watcher_event::CategoryOpened>;

extern template class Bloc<CategoriesWatcherEvent, CategoriesWatcherState>;
class CategoriesWatcherBloc : public Bloc<CategoriesWatcherEvent, CategoriesWatcherState> {
  Q_OBJECT
  // Roles: categoryId (the key), name, image, productCount.
  Q_PROPERTY(QAbstractItemModel* categories READ categories CONSTANT)
  Q_PROPERTY(bool isLoading READ isLoading NOTIFY stateChanged)
  Q_PROPERTY(bool hasSelectedCategory READ hasSelectedCategory NOTIFY stateChanged)
  Q_PROPERTY(QString selectedCategoryName READ selectedCategoryName NOTIFY stateChanged)
 public:
  explicit CategoriesWatcherBloc(std::shared_ptr<IProductsLocalRepository> products);
  void close() override;

  DiffingListModel* categories() const { return m_rows; }
  bool isLoading() const { return state().isLoading; }
  bool hasSelectedCategory() const { return state().category.has_value(); }
  QString selectedCategoryName() const {
    return state().category ? state().category->category.name : QString();
  }

  Q_INVOKABLE void categoryOpened(qint64 categoryId) {
    add(categories_watcher_event::CategoryOpened{categoryId});
  }

 private:
  QCoro::Task<> onFetched(categories_watcher_event::FetchedCategoryList, Emit emitter);
  QCoro::Task<> onUpdated(categories_watcher_event::CategoriesListUpdated e, Emit emitter);
  QCoro::Task<> onOpened(categories_watcher_event::CategoryOpened e, Emit emitter);

  std::shared_ptr<IProductsLocalRepository> m_products;
  db::Subscription m_subscription;
  DiffingListModel* m_rows;
};

}  // namespace kelvu
