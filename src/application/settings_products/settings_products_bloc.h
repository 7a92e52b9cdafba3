#pragma once
// The product list of the settings: the local catalogue 50 rows a page, narrowed by a search
// over name, bar code and description, and a download of the whole catalogue from the server.
//
// Searches arrive one per keystroke and are not queued, so several reads may be under way at
// once; only the most recent request (a search, a page, the first read or a download) may put
// its rows on screen, so the rows and count left on screen are always those of the latest one.

#include <QList>
#include <QString>
#include <memory>
#include <optional>
#include <variant>

#include "core/bloc.h"
#include "core/value_text.h"
#include "infrastructure/datasources/tables/tables.h"

namespace kelvu {

class IProductsLocalRepository;
class ISyncRepository;

struct SettingsProductsState {
  QList<Product> products;
  bool isLoading = false;
  int currentPage = 0;  // counted from 0
  int totalProductsCount = 0;
  // The search the rows were read with; empty: no search.
  QString searchQuery;
  // Set once a download succeeded, for the rest of the holder's life.
  bool disableRemoteSyncButton = false;
  // A download is under way; a search typed meanwhile may end before it.
  bool isSyncing = false;
  // Why the last read failed; empty after a read that succeeded.
  QString errorMessage;

  bool operator==(const SettingsProductsState&) const = default;
  KELVU_VALUE_TEXT("SettingsProductsState", products, isLoading, currentPage, totalProductsCount,
                   searchQuery, disableRemoteSyncButton, isSyncing, errorMessage)
};

namespace settings_products_event {
struct Initialized {
  bool operator==(const Initialized&) const = default;
  KELVU_VALUE_TEXT("SettingsProductsEvent.initialized")
};
struct ChangePage {
  int pageIndex = 0;
  bool operator==(const ChangePage&) const = default;
  KELVU_VALUE_TEXT("SettingsProductsEvent.changePage", pageIndex)
};
struct SearchChanged {
  QString query;
  bool operator==(const SearchChanged&) const = default;
  KELVU_VALUE_TEXT("SettingsProductsEvent.searchChanged", query)
};
struct FetchRemoteProducts {
  qint64 posId = 0;
  // Carried along for the caller's sake; the download reads the stored organisation.
  std::optional<qint64> organizationId;
  bool operator==(const FetchRemoteProducts&) const = default;
  KELVU_VALUE_TEXT("SettingsProductsEvent.fetchRemoteProducts", posId, organizationId)
};
struct Refresh {
  bool operator==(const Refresh&) const = default;
  KELVU_VALUE_TEXT("SettingsProductsEvent.refresh")
};
}  // namespace settings_products_event

using SettingsProductsEvent =
    std::variant<settings_products_event::Initialized, settings_products_event::ChangePage,
                 settings_products_event::SearchChanged,
                 settings_products_event::FetchRemoteProducts, settings_products_event::Refresh>;

extern template class Bloc<SettingsProductsEvent, SettingsProductsState>;
class SettingsProductsBloc : public Bloc<SettingsProductsEvent, SettingsProductsState> {
  Q_OBJECT
 public:
  static constexpr int kPageSize = 50;

  SettingsProductsBloc(std::shared_ptr<IProductsLocalRepository> products,
                       std::shared_ptr<ISyncRepository> sync);

 signals:
  // A download ended: empty `failure` when it succeeded.
  void remoteSyncFinished(bool succeeded, const QString& failure);

 private:
  QCoro::Task<> onInitialized(settings_products_event::Initialized, Emit emitter);
  QCoro::Task<> onChangePage(settings_products_event::ChangePage e, Emit emitter);
  QCoro::Task<> onSearchChanged(settings_products_event::SearchChanged e, Emit emitter);
  QCoro::Task<> onFetchRemoteProducts(settings_products_event::FetchRemoteProducts e, Emit emitter);
  QCoro::Task<> onRefresh(settings_products_event::Refresh, Emit emitter);

  struct Page {
    QList<Product> rows;
    std::optional<int> count;
  };
  // One page of the catalogue or of the matches of `query`, with the count when asked for.
  QCoro::Task<Page> read(QString query, int page, bool withCount);
  // Reads the first page of `query` with its count and shows it, unless a newer request took
  // over meanwhile.
  QCoro::Task<> showFirstPage(QString query, quint64 ticket, const Emit& emitter);
  // Every request that puts rows on screen takes a ticket; only the newest may show them.
  quint64 takeTicket() { return ++m_latest; }
  bool isLatest(quint64 ticket) const { return ticket == m_latest; }

  std::shared_ptr<IProductsLocalRepository> m_products;
  std::shared_ptr<ISyncRepository> m_sync;
  quint64 m_latest = 0;
};

}  // namespace kelvu
