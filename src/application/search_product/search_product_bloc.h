#pragma once
// The products that match the search field, priced under the selected price type: one query
// per change of the text. Only the newest text counts: a search that finishes after a newer
// one started, or after the field was cleared, changes nothing.
//
// A search reads one page of results; the list model asks for the next page as the grid
// scrolls to its end (Qt's fetchMore), so one letter that matches most of a large catalogue
// costs no more than the tiles on screen.

#include <QAbstractItemModel>
#include <QList>
#include <QString>
#include <memory>
#include <optional>
#include <variant>

#include "core/bloc.h"
#include "core/list_model/diffing_list_model.h"
#include "core/value_text.h"
#include "domain/products/i_products_local_repository.h"

namespace kelvu {

struct SearchProductState {
  QList<ProductWithPrice> foundedProducts;
  bool isSearching = false;
  std::optional<qint64> priceTypeId;
  std::optional<QString> lastSearchString;
  // More results than foundedProducts holds may follow.
  bool hasMore = false;

  bool operator==(const SearchProductState&) const = default;
  KELVU_VALUE_TEXT("SearchProductState", foundedProducts, isSearching, priceTypeId,
                   lastSearchString, hasMore)
};

namespace search_product_event {
struct SearchedProducts {
  QString searchString;  // searched as typed, blanks included
  std::optional<qint64> priceTypeId;
  bool operator==(const SearchedProducts&) const = default;
  KELVU_VALUE_TEXT("SearchProductEvent.searchedProducts", searchString, priceTypeId)
};
// The next page of the results shown.
struct LoadedMore {
  bool operator==(const LoadedMore&) const = default;
  KELVU_VALUE_TEXT("SearchProductEvent.loadedMore")
};
}  // namespace search_product_event
using SearchProductEvent =
    std::variant<search_product_event::SearchedProducts, search_product_event::LoadedMore>;

extern template class Bloc<SearchProductEvent, SearchProductState>;
class SearchProductBloc : public Bloc<SearchProductEvent, SearchProductState> {
  Q_OBJECT
  // The roles of the products of a category (products_watcher_bloc.h).
  Q_PROPERTY(QAbstractItemModel* foundedProducts READ foundedProducts CONSTANT)
  Q_PROPERTY(bool isSearching READ isSearching NOTIFY stateChanged)
  Q_PROPERTY(QString lastSearchString READ lastSearchString NOTIFY stateChanged)
 public:
  // Results read at a time: more than a full-screen grid of the smallest tiles shows.
  static constexpr int kPageSize = 120;

  explicit SearchProductBloc(std::shared_ptr<IProductsLocalRepository> products);

  DiffingListModel* foundedProducts() const { return m_rows; }
  bool isSearching() const { return state().isSearching; }
  QString lastSearchString() const { return state().lastSearchString.value_or(QString()); }

  // A price type id of -1 means the products' own prices.
  Q_INVOKABLE void search(const QString& text, qint64 priceTypeId = -1) {
    add(search_product_event::SearchedProducts{
        text, priceTypeId == -1 ? std::nullopt : std::optional<qint64>(priceTypeId)});
  }
  Q_INVOKABLE void loadMore();

 private:
  QCoro::Task<> onSearched(search_product_event::SearchedProducts e, Emit emitter);
  QCoro::Task<> onLoadedMore(search_product_event::LoadedMore, Emit emitter);

  std::shared_ptr<IProductsLocalRepository> m_products;
  // Set when the next search starts: the database then drops or stops the search it belongs to.
  std::shared_ptr<std::atomic<bool>> m_superseded;
  DiffingListModel* m_rows;
  QList<ProductWithPrice> m_shown;
  // A next page was asked for and has not arrived yet.
  bool m_loadingMore = false;
};

}  // namespace kelvu
