#include "application/search_product/search_product_bloc.h"

#include "application/products_watcher/product_rows.h"
#include "core/error_text.h"
#include "core/logging.h"

namespace kelvu {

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
}

QCoro::Task<> SearchProductBloc::onSearched(search_product_event::SearchedProducts e,
                                            Emit emitter) {
  if (m_superseded) m_superseded->store(true);
  auto superseded = std::make_shared<std::atomic<bool>>(false);
  m_superseded = superseded;
  auto s = emitter.state();
  s.priceTypeId = e.priceTypeId;
  s.lastSearchString = e.searchString;
  if (e.searchString.isEmpty()) {
    s.foundedProducts.clear();
    s.isSearching = false;
    emitter(s);
    co_return;
  }
  s.isSearching = true;
  emitter(s);
  auto products = m_products;
  QList<ProductWithPrice> found;
  try {
    found = co_await products->searchProductsWithPrice(e.priceTypeId, e.searchString, superseded);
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
  now.foundedProducts = std::move(found);
  now.isSearching = false;
  emitter(now);
}

}  // namespace kelvu
