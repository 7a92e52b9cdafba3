/*
 * Restores, changes and checks the selected price type against the active ones in the local
 * database, and runs downloads on request. The selection lives both in the state and in storage,
 * and the handlers write to both so that a restart finds the same choice. Starting, reloading and
 * downloading all reread the active list and drop a selection it no longer contains. Handlers
 * await first and take the state afterwards, so that changes made meanwhile are not overwritten.
 */
#include "application/price_type/price_type_bloc.h"

#include "core/error_text.h"
#include "core/logging.h"

namespace kelvu {

template class Bloc<PriceTypeEvent, PriceTypeState>;

namespace {

const QString kPriceTypeBlocSource = QStringLiteral("PriceTypeBloc");

// A selection has vanished when it names a price type that the list no longer offers.
bool vanished(std::optional<qint64> selected, const QList<OrgPriceType>& available) {
  // No selection and -1 both stand for the products' own prices, which depend on no list entry and
  // so can't vanish.
  if (!selected || *selected == -1) return false;
  // With 7 selected and only 3 and 5 available the result is true. An empty list makes any real id
  // vanish, so a failed read must never be passed in as an empty list.
  return std::none_of(available.begin(), available.end(),
                      [&](const OrgPriceType& t) { return t.id == *selected; });
}

QVariantList listForQml(const QList<OrgPriceType>& types) {
  QVariantList out;
  for (const auto& t : types)
    out << QVariantMap{{QStringLiteral("id"), t.id},
                       {QStringLiteral("name"), t.name},
                       {QStringLiteral("status"), t.status}};
  return out;
}

}  // namespace

PriceTypeBloc::PriceTypeBloc(std::shared_ptr<ProductsDao> productsDao,
                             std::shared_ptr<StorageHelper> storage, SyncPriceTypes syncPriceTypes)
    : Bloc(PriceTypeState{}),
      m_dao(std::move(productsDao)),
      m_storage(std::move(storage)),
      m_sync(std::move(syncPriceTypes)) {
  using namespace price_type_event;
  on<Started>(&PriceTypeBloc::onStarted);
  on<LoadedAll>(&PriceTypeBloc::onLoadedAll);
  on<Reloaded>(&PriceTypeBloc::onReloaded);
  on<PriceTypeSelected>(&PriceTypeBloc::onSelected);
  // A request while a download runs is dropped: two downloads would write the price types at
  // once.
  on<SyncRequested>(&PriceTypeBloc::onSyncRequested, EventMode::Droppable);
}

// Wraps the repository in a function and delegates; the lambda owns a share of it, so it lives as
// long as the stored function.
PriceTypeBloc::PriceTypeBloc(std::shared_ptr<ProductsDao> productsDao,
                             std::shared_ptr<StorageHelper> storage,
                             std::shared_ptr<ISyncRepository> sync)
    : PriceTypeBloc(std::move(productsDao), std::move(storage),
                    [sync = std::move(sync)] { return sync->syncPriceTypes(); }) {}

// Looks only among the active price types; -1, no selection or an id not listed gives an empty
// name.
QString PriceTypeBloc::selectedPriceTypeName() const {
  const auto id = state().selectedPriceTypeId;
  if (!id) return {};
  for (const auto& t : state().availablePriceTypes)
    if (t.id == *id) return t.name;
  return {};
}

QVariantList PriceTypeBloc::availablePriceTypes() const {
  return listForQml(state().availablePriceTypes);
}
QVariantList PriceTypeBloc::allPriceTypes() const { return listForQml(state().allPriceTypes); }

QString PriceTypeBloc::syncOutcome() const {
  const auto& outcome = state().syncFailureOrSuccessOption;
  if (!outcome) return {};
  return outcome->isOk() ? QStringLiteral("success") : QStringLiteral("failure");
}

QString PriceTypeBloc::syncFailureMessage() const {
  const auto& outcome = state().syncFailureOrSuccessOption;
  return outcome && outcome->hasError() ? outcome->error().message() : QString();
}

// An empty optional means the read failed, while an empty list means there are no price types.
// Callers rely on the difference: a failed read must leave the selection alone.
QCoro::Task<std::optional<QList<OrgPriceType>>> PriceTypeBloc::readPriceTypes(bool activeOnly) {
  auto dao = m_dao;
  try {
    co_return activeOnly ? co_await dao->getAllAvailableOrgPriceTypes()
                         : co_await dao->getAllOrgPriceTypes();
  } catch (...) {
    devLogError(QStringLiteral("price types not read: ") + errorText(std::current_exception()),
                kPriceTypeBlocSource);
  }
  co_return std::nullopt;
}

QCoro::Task<> PriceTypeBloc::onStarted(price_type_event::Started, Emit emitter) {
  auto storage = m_storage;
  const auto read = co_await readPriceTypes(true);
  if (!read) co_return;
  const QList<OrgPriceType>& available = *read;
  // The start takes the selection from storage, not from the state, which is how the choice
  // survives a restart.
  std::optional<qint64> selected = storage->getInt(StorageKeys::selectedPriceTypeId);
  if (vanished(selected, available)) {
    selected.reset();
    // The stored id goes too, or the next start would find the vanished price type again.
    co_await storage->remove(StorageKeys::selectedPriceTypeId);
  }
  // Taken after the awaits, so it includes what other handlers changed while this one was
  // suspended.
  auto s = emitter.state();
  s.selectedPriceTypeId = selected;
  s.availablePriceTypes = available;
  emitter(s);
}

QCoro::Task<> PriceTypeBloc::onLoadedAll(price_type_event::LoadedAll, Emit emitter) {
  const auto all = co_await readPriceTypes(false);
  if (!all) co_return;
  auto s = emitter.state();
  s.allPriceTypes = *all;
  emitter(s);
}

QCoro::Task<> PriceTypeBloc::onReloaded(price_type_event::Reloaded e, Emit emitter) {
  auto storage = m_storage;
  emitter.update([](PriceTypeState& s) { s.isSyncing = true; });
  const auto read = co_await readPriceTypes(true);
  if (!read) {
    // The busy mark set above has to be cleared on this early exit as well; the old list and
    // selection stay.
    emitter.update([](PriceTypeState& s) { s.isSyncing = false; });
    co_return;
  }
  const QList<OrgPriceType>& available = *read;
  // Unlike the start, this checks the selection in the state. The result is kept because the state
  // is read again after the removal.
  const bool dropped = vanished(emitter.state().selectedPriceTypeId, available);
  if (dropped) {
    // The callback may be empty, and calling an empty std::function would throw.
    if (e.onShowWarning) e.onShowWarning();
    co_await storage->remove(StorageKeys::selectedPriceTypeId);
  }
  auto s = emitter.state();
  if (dropped) s.selectedPriceTypeId.reset();
  s.availablePriceTypes = available;
  s.isSyncing = false;
  emitter(s);
}

QCoro::Task<> PriceTypeBloc::onSelected(price_type_event::PriceTypeSelected e, Emit emitter) {
  auto storage = m_storage;
  // Own prices are stored as a missing key, so -1 is never written. The state keeps -1 until a
  // restart turns it into none, and selectedPriceTypeIdOrOwn gives -1 for both.
  if (e.priceTypeId == -1)
    co_await storage->remove(StorageKeys::selectedPriceTypeId);
  else
    co_await storage->setInt(StorageKeys::selectedPriceTypeId, e.priceTypeId);
  auto s = emitter.state();
  s.selectedPriceTypeId = e.priceTypeId;
  emitter(s);
}

QCoro::Task<> PriceTypeBloc::onSyncRequested(price_type_event::SyncRequested, Emit emitter) {
  auto storage = m_storage;
  auto sync = m_sync;
  // The former outcome is cleared with the busy mark, so an old success or failure isn't shown
  // during the new download.
  emitter.update([](PriceTypeState& s) {
    s.isSyncing = true;
    s.syncFailureOrSuccessOption.reset();
  });
  std::optional<NetworkResult<Unit>> outcome;
  try {
    // Without a download nothing was brought: never reported as a success.
    outcome = sync ? co_await sync()
                   : NetworkResult<Unit>(failure(NetworkFailure(UnknownNetworkException())));
  } catch (...) {
    // A download raises nothing by contract; if something does, it is the download's failure.
    outcome = NetworkResult<Unit>(
        failure(NetworkFailure(CustomMessageException(errorText(std::current_exception())))));
  }
  // The list is read again even when the download failed; the outcome is reported separately
  // below.
  const auto read = co_await readPriceTypes(true);
  // A failed read counts as nothing dropped, so both the selection and the old list are kept.
  const bool dropped = read && vanished(emitter.state().selectedPriceTypeId, *read);
  if (dropped) co_await storage->remove(StorageKeys::selectedPriceTypeId);
  auto s = emitter.state();
  if (dropped) s.selectedPriceTypeId.reset();
  if (read) s.availablePriceTypes = *read;
  // The end of the download, its outcome and the new list go out in one emission, so no listener
  // sees a finished download without its outcome.
  s.isSyncing = false;
  s.syncFailureOrSuccessOption = outcome;
  emitter(s);
}

}  // namespace kelvu

#include "moc_price_type_bloc.cpp"
