/*
 * Shows the product catalogue page by page, with a text search and a remote download. Each handler
 * that reads takes a ticket first and, after the wait, replaces the rows only while isLatest
 * accepts that ticket, so a slow older read cannot overwrite a newer one. showFirstPage serves the
 * opening, the search and the end of a download, onChangePage the move to a given page; both fetch
 * through read(). isLoading belongs to the holder of the latest ticket, isSyncing to the download
 * alone.
 */
#include "application/settings_products/settings_products_bloc.h"

#include "core/error_text.h"
#include "core/logging.h"
#include "domain/products/i_products_local_repository.h"
#include "domain/sync/i_sync_repository.h"

namespace kelvu {

template class Bloc<SettingsProductsEvent, SettingsProductsState>;

namespace {
const QString kSettingsProductsBlocSource = QStringLiteral("SettingsProductsBloc");
}

SettingsProductsBloc::SettingsProductsBloc(std::shared_ptr<IProductsLocalRepository> products,
                                           std::shared_ptr<ISyncRepository> sync)
    : Bloc(SettingsProductsState{}), m_products(std::move(products)), m_sync(std::move(sync)) {
  on<settings_products_event::Initialized>(&SettingsProductsBloc::onInitialized);
  on<settings_products_event::ChangePage>(&SettingsProductsBloc::onChangePage);
  on<settings_products_event::SearchChanged>(&SettingsProductsBloc::onSearchChanged);
  // The button is disabled while a download runs; a second press that slips through anyway
  // must not start a second writer of the catalogue.
  on<settings_products_event::FetchRemoteProducts>(&SettingsProductsBloc::onFetchRemoteProducts,
                                                   EventMode::Droppable);
  on<settings_products_event::Refresh>(&SettingsProductsBloc::onRefresh);
}

// Pages count from 0: page 0 starts at the first row, page 2 after 2 * kPageSize rows. Without
// withCount the count stays unset, and the total in the state is kept.
QCoro::Task<SettingsProductsBloc::Page> SettingsProductsBloc::read(QString query, int page,
                                                                   bool withCount) {
  auto products = m_products;
  const int offset = page * kPageSize;
  Page out;
  if (query.isEmpty()) {
    if (withCount) out.count = co_await products->getTotalProductsCount();
    out.rows = co_await products->getPaginatedProducts(kPageSize, offset);
  } else {
    // The rows come before the count here, because their number may already answer it. That holds
    // at offset 0 only: a later page that is not full says nothing of the rows before it.
    out.rows = co_await products->searchPaginatedProducts(kPageSize, offset, query);
    // A first page that is not full holds every match: counting them again would read the
    // whole catalogue a second time for a text that matches little.
    if (withCount)
      out.count = offset == 0 && out.rows.size() < kPageSize
                      ? int(out.rows.size())
                      : co_await products->searchProductsCount(query);
  }
  co_return out;
}

// Reads the first rows and the total under the caller's ticket. The emitter comes by reference, so
// the caller must co_await this task to keep its emitter alive until the read ends.
QCoro::Task<> SettingsProductsBloc::showFirstPage(QString query, quint64 ticket,
                                                  const Emit& emitter) {
  try {
    Page page = co_await read(query, 0, true);
    if (!isLatest(ticket)) co_return;
    emitter.update([&](SettingsProductsState& s) {
      s.products = std::move(page.rows);
      s.currentPage = 0;
      if (page.count) s.totalProductsCount = *page.count;
      s.isLoading = false;
      s.errorMessage.clear();
    });
  } catch (...) {
    const QString error = errorText(std::current_exception());
    devLogError(QStringLiteral("products not read: ") + error, kSettingsProductsBlocSource);
    // An outdated failure is logged but not shown: clearing isLoading here would end the loading
    // mark of the newer read.
    if (!isLatest(ticket)) co_return;
    emitter.update([&](SettingsProductsState& s) {
      s.isLoading = false;
      s.errorMessage = error;
    });
  }
}

QCoro::Task<> SettingsProductsBloc::onInitialized(settings_products_event::Initialized,
                                                  Emit emitter) {
  const quint64 ticket = takeTicket();
  // The old rows go at once, unlike in onSearchChanged, which leaves them in place until the
  // matches arrive.
  emitter.update([](SettingsProductsState& s) {
    s.isLoading = true;
    s.products.clear();
    s.currentPage = 0;
    s.searchQuery.clear();
  });
  co_await showFirstPage(QString(), ticket, emitter);
}

QCoro::Task<> SettingsProductsBloc::onChangePage(settings_products_event::ChangePage e,
                                                 Emit emitter) {
  // A page change during a read is dropped, not kept for later.
  if (emitter.state().isLoading) co_return;
  const quint64 ticket = takeTicket();
  const QString query = emitter.state().searchQuery;
  emitter.update([&](SettingsProductsState& s) {
    s.isLoading = true;
    s.currentPage = e.pageIndex;
  });
  try {
    // The query is the one the first page was read with, so its total is not counted again.
    Page page = co_await read(query, e.pageIndex, false);
    if (!isLatest(ticket)) co_return;
    emitter.update([&](SettingsProductsState& s) {
      s.products = std::move(page.rows);
      s.isLoading = false;
      s.errorMessage.clear();
    });
  } catch (...) {
    const QString error = errorText(std::current_exception());
    devLogError(QStringLiteral("products page not read: ") + error, kSettingsProductsBlocSource);
    if (!isLatest(ticket)) co_return;
    emitter.update([&](SettingsProductsState& s) {
      s.isLoading = false;
      s.errorMessage = error;
    });
  }
}

QCoro::Task<> SettingsProductsBloc::onSearchChanged(settings_products_event::SearchChanged e,
                                                    Emit emitter) {
  const quint64 ticket = takeTicket();
  emitter.update([&](SettingsProductsState& s) {
    s.isLoading = true;
    s.currentPage = 0;
    s.searchQuery = e.query;
  });
  co_await showFirstPage(e.query, ticket, emitter);
}

QCoro::Task<> SettingsProductsBloc::onFetchRemoteProducts(
    settings_products_event::FetchRemoteProducts e, Emit emitter) {
  // Taking a ticket also outdates reads still running, whose rows come from the catalogue about to
  // be replaced.
  const quint64 ticket = takeTicket();
  auto sync = m_sync;
  emitter.update([](SettingsProductsState& s) {
    s.isLoading = true;
    s.isSyncing = true;
    s.searchQuery.clear();
  });
  QString failure;
  try {
    const auto result = co_await sync->syncProducts(e.posId);
    // A returned error and a thrown one end in the same text, so one branch below handles both.
    if (result.hasError()) failure = result.error().message();
  } catch (...) {
    failure = errorText(std::current_exception());
  }
  if (!failure.isEmpty()) {
    devLogError(QStringLiteral("products not downloaded: ") + failure, kSettingsProductsBlocSource);
    emitter.update([&](SettingsProductsState& s) {
      s.isSyncing = false;
      // With a newer ticket out, isLoading belongs to the read that took it and is left alone.
      if (isLatest(ticket)) s.isLoading = false;
    });
    emit remoteSyncFinished(false, failure);
    co_return;
  }
  // isLoading is left to the read that follows. The button flag is set after a successful download
  // only, and no handler here clears it again.
  emitter.update([](SettingsProductsState& s) {
    s.isSyncing = false;
    s.disableRemoteSyncButton = true;
  });
  emit remoteSyncFinished(true, QString());
  // The ticket is still the latest if nothing was searched, reopened or paged during the download;
  // the whole catalogue is then shown from its first page.
  if (isLatest(ticket)) {
    co_await showFirstPage(QString(), ticket, emitter);
  } else {
    // A search typed during the download was read from the old catalogue: read it again.
    add(settings_products_event::SearchChanged{emitter.state().searchQuery});
  }
}

// Goes through the opening event, so a refresh also takes a new ticket, drops the search text and
// returns to page 0.
QCoro::Task<> SettingsProductsBloc::onRefresh(settings_products_event::Refresh, Emit) {
  add(settings_products_event::Initialized{});
  co_return;
}

}  // namespace kelvu

#include "moc_settings_products_bloc.cpp"
