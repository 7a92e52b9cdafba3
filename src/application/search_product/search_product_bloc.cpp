/*
 * Runs the product search page by page and shows the pages as one growing list. A search event
 * makes onSearched read the first page; the model's fetch callbacks lead through loadMore to
 * onLoadedMore, which reads on from the last product shown. Each search has its own flag in
 * m_superseded, shared with its further pages, so the next search marks both as outdated.
 * m_loadingMore limits page requests to one at a time.
 */
#include "application/search_product/search_product_bloc.h"

#include "application/products_watcher/product_rows.h"
#include "core/error_text.h"
#include "core/logging.h"

namespace kelvu {

template class Bloc<SearchProductEvent, SearchProductState>;

SearchProductBloc::SearchProductBloc(std::shared_ptr<IProductsLocalRepository> products)
    : Bloc(SearchProductState{}),
      m_products(std::move(products)),
      m_rows(new DiffingListModel(productRoleNames(), this)) {
  connect(this, &BlocBase::stateChanged, this, [this] {
    if (state().foundedProducts.isSharedWith(m_shown)) return;
    m_shown = state().foundedProducts;
    m_rows->setItems(m_shown, productRow);
  });
  // A newer search, the empty text included, silences the one still running.
  on<search_product_event::SearchedProducts>(&SearchProductBloc::onSearched,
                                             EventMode::Restartable);
  on<search_product_event::LoadedMore>(&SearchProductBloc::onLoadedMore, EventMode::Sequential);
  m_rows->setFetchMore([this] { return state().hasMore && !state().isSearching && !m_loadingMore; },
                       [this] { loadMore(); });
}

// Repeats the checks of the model's callback because QML can call this directly. The flag is set
// before the event is added, so a second request made before onLoadedMore runs is refused.
void SearchProductBloc::loadMore() {
  if (m_loadingMore || !state().hasMore || state().isSearching) return;
  m_loadingMore = true;
  add(search_product_event::LoadedMore{});
}

QCoro::Task<> SearchProductBloc::onLoadedMore(search_product_event::LoadedMore, Emit emitter) {
  const auto s = emitter.state();
  if (!s.hasMore || s.isSearching || s.foundedProducts.isEmpty() || !s.lastSearchString) {
    // Each way out of this method clears the flag; left set, it would block every later page.
    m_loadingMore = false;
    co_return;
  }
  // A newer search makes this page worthless: it is then dropped or stopped.
  const auto superseded = m_superseded;
  // The local copy keeps the repository alive while the coroutine is suspended.
  auto products = m_products;
  QList<ProductWithPrice> page;
  try {
    page = co_await products->searchProductsWithPricePage(
        s.priceTypeId, *s.lastSearchString, ProductSearchKey::of(s.foundedProducts.last()),
        kPageSize, superseded);
  } catch (...) {
    devLogError(QStringLiteral("search failed: ") + errorText(std::current_exception()),
                QStringLiteral("SearchProductBloc"));
    m_loadingMore = false;
    co_return;
  }
  m_loadingMore = false;
  auto now = emitter.state();
  // Only onto the very list it continues.
  if ((superseded && superseded->load()) || now.lastSearchString != s.lastSearchString ||
      now.priceTypeId != s.priceTypeId || now.isSearching ||
      !now.foundedProducts.isSharedWith(s.foundedProducts))
    co_return;
  // s and m_shown share this buffer, so appending rows copies it first; the new buffer is what
  // makes the stateChanged handler refresh the model.
  now.foundedProducts.append(page);
  now.hasMore = page.size() >= kPageSize;
  emitter(now);
}

QCoro::Task<> SearchProductBloc::onSearched(search_product_event::SearchedProducts e,
                                            Emit emitter) {
  // Done for an empty text too, so that a page still being read for the cleared search is not
  // appended.
  if (m_superseded) m_superseded->store(true);
  auto superseded = std::make_shared<std::atomic<bool>>(false);
  m_superseded = superseded;
  auto s = emitter.state();
  s.priceTypeId = e.priceTypeId;
  s.lastSearchString = e.searchString;
  if (e.searchString.isEmpty()) {
    s.foundedProducts.clear();
    s.hasMore = false;
    s.isSearching = false;
    emitter(s);
    co_return;
  }
  s.isSearching = true;
  emitter(s);
  auto products = m_products;
  QList<ProductWithPrice> found;
  try {
    found = co_await products->searchProductsWithPricePage(e.priceTypeId, e.searchString,
                                                           std::nullopt, kPageSize, superseded);
  } catch (...) {
    // The results shown stay; the field is not left searching for ever.
    devLogError(QStringLiteral("search failed: ") + errorText(std::current_exception()),
                QStringLiteral("SearchProductBloc"));
    auto now = emitter.state();
    now.isSearching = false;
    emitter(now);
    co_return;
  }
  auto now = emitter.state();
  // Counted before the move below, which empties found. A full page may have more behind it: 120
  // rows set hasMore, 119 clear it. With exactly 120 matches, one further read returns nothing and
  // ends the paging.
  now.hasMore = found.size() >= kPageSize;
  now.foundedProducts = std::move(found);
  now.isSearching = false;
  emitter(now);
}

}  // namespace kelvu

#include "moc_search_product_bloc.cpp"
