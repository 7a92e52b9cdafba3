#pragma once
// Which price type the terminal sells at, remembered across restarts under
// "selectedPriceTypeId"; the price types the selector offers and the settings list; a selection
// whose price type has gone after a synchronisation is dropped; and the download of the price
// types on request. None and -1 both mean the products' own prices. The registry holds the
// one instance.

#include <QList>
#include <QString>
#include <QVariantList>
#include <functional>
#include <memory>
#include <optional>
#include <variant>

#include "core/bloc.h"
#include "core/result.h"
#include "core/storage/storage_helper.h"
#include "core/value_text.h"
#include "domain/core/network_exception.h"
#include "domain/sync/i_sync_repository.h"
#include "infrastructure/products/products_dao.h"

namespace kelvu {

inline QString valueText(const NetworkResult<Unit>& r) {
  return r.isOk() ? QStringLiteral("Right(unit)")
                  : QStringLiteral("Left(") + r.error().toString() + QLatin1Char(')');
}

struct PriceTypeState {
  std::optional<qint64> selectedPriceTypeId;
  // Active ones, by name: what the selector offers.
  QList<OrgPriceType> availablePriceTypes;
  // Every one, by name: what the settings list shows.
  QList<OrgPriceType> allPriceTypes;
  bool isSyncing = false;
  // The outcome of the last download started here; none before the first.
  std::optional<NetworkResult<Unit>> syncFailureOrSuccessOption;

  bool operator==(const PriceTypeState&) const = default;
  KELVU_VALUE_TEXT("PriceTypeState", selectedPriceTypeId, availablePriceTypes, allPriceTypes,
                   isSyncing, syncFailureOrSuccessOption)
};

namespace price_type_event {
struct Started {
  bool operator==(const Started&) const = default;
  KELVU_VALUE_TEXT("PriceTypeEvent.started")
};
struct LoadedAll {
  bool operator==(const LoadedAll&) const = default;
  KELVU_VALUE_TEXT("PriceTypeEvent.loadedAll")
};
struct Reloaded {
  // Shows the notice that the selection was dropped.
  std::function<void()> onShowWarning;
  // Callbacks cannot be compared: any two are taken as equal.
  bool operator==(const Reloaded&) const { return true; }
  KELVU_VALUE_TEXT("PriceTypeEvent.reloaded")
};
struct PriceTypeSelected {
  qint64 priceTypeId = -1;
  bool operator==(const PriceTypeSelected&) const = default;
  KELVU_VALUE_TEXT("PriceTypeEvent.priceTypeSelected", priceTypeId)
};
struct SyncRequested {
  bool operator==(const SyncRequested&) const = default;
  KELVU_VALUE_TEXT("PriceTypeEvent.syncRequested")
};
}  // namespace price_type_event
using PriceTypeEvent =
    std::variant<price_type_event::Started, price_type_event::LoadedAll, price_type_event::Reloaded,
                 price_type_event::PriceTypeSelected, price_type_event::SyncRequested>;

extern template class Bloc<PriceTypeEvent, PriceTypeState>;
class PriceTypeBloc : public Bloc<PriceTypeEvent, PriceTypeState> {
  Q_OBJECT
  // -1 when the products' own prices apply (none or -1).
  Q_PROPERTY(qint64 selectedPriceTypeId READ selectedPriceTypeIdOrOwn NOTIFY stateChanged)
  Q_PROPERTY(QString selectedPriceTypeName READ selectedPriceTypeName NOTIFY stateChanged)
  // Lists of {id, name, status}.
  Q_PROPERTY(QVariantList availablePriceTypes READ availablePriceTypes NOTIFY stateChanged)
  Q_PROPERTY(QVariantList allPriceTypes READ allPriceTypes NOTIFY stateChanged)
  Q_PROPERTY(bool isSyncing READ isSyncing NOTIFY stateChanged)
  // "" before a download, "success" or "failure".
  Q_PROPERTY(QString syncOutcome READ syncOutcome NOTIFY stateChanged)
  Q_PROPERTY(QString syncFailureMessage READ syncFailureMessage NOTIFY stateChanged)
 public:
  // Downloads the organisation's price types and stores them.
  using SyncPriceTypes = std::function<QCoro::Task<NetworkResult<Unit>>()>;

  PriceTypeBloc(std::shared_ptr<ProductsDao> productsDao, std::shared_ptr<StorageHelper> storage,
                SyncPriceTypes syncPriceTypes);
  // Downloads through the synchronisation's `syncPriceTypes`.
  PriceTypeBloc(std::shared_ptr<ProductsDao> productsDao, std::shared_ptr<StorageHelper> storage,
                std::shared_ptr<ISyncRepository> sync);

  qint64 selectedPriceTypeIdOrOwn() const { return state().selectedPriceTypeId.value_or(-1); }
  QString selectedPriceTypeName() const;
  QVariantList availablePriceTypes() const;
  QVariantList allPriceTypes() const;
  bool isSyncing() const { return state().isSyncing; }
  QString syncOutcome() const;
  QString syncFailureMessage() const;

  Q_INVOKABLE void loadAll() { add(price_type_event::LoadedAll{}); }
  Q_INVOKABLE void selectPriceType(qint64 priceTypeId) {
    add(price_type_event::PriceTypeSelected{priceTypeId});
  }
  Q_INVOKABLE void requestSync() { add(price_type_event::SyncRequested{}); }

 private:
  QCoro::Task<> onStarted(price_type_event::Started, Emit emitter);
  QCoro::Task<> onLoadedAll(price_type_event::LoadedAll, Emit emitter);
  QCoro::Task<> onReloaded(price_type_event::Reloaded e, Emit emitter);
  QCoro::Task<> onSelected(price_type_event::PriceTypeSelected e, Emit emitter);
  QCoro::Task<> onSyncRequested(price_type_event::SyncRequested, Emit emitter);
  // The active price types, or every one; none, once logged, when they cannot be read.
  QCoro::Task<std::optional<QList<OrgPriceType>>> readPriceTypes(bool activeOnly);

  std::shared_ptr<ProductsDao> m_dao;
  std::shared_ptr<StorageHelper> m_storage;
  SyncPriceTypes m_sync;
};

}  // namespace kelvu
