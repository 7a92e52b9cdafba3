/*
 * Passes catalogue calls on to the data-access object and puts a start-up gate in front of some of
 * them. The writers and the two sales searches await ready() first, so they run on a migrated
 * database whose indices have been checked. The paged lists, the counts and the look-ups by bar
 * code or id go straight through, and the two watches hand back their subscription without
 * waiting. The only state kept here is the flag that the index check has succeeded.
 */
#include "infrastructure/products/products_repository.h"

namespace kelvu {

// The migration comes first because the indices are created on the migrated tables. Two calls may
// both find the flag unset while the first is suspended; both then run ensureIndices, which
// creates only what is missing, so the repeat does no harm.
QCoro::Task<> ProductsRepository::ready() {
  co_await m_db->waitForMigration();
  if (m_indicesChecked) co_return;
  co_await m_db->run([](db::Connection& c) { ProductsDao::ensureIndices(c); });
  // Set only after the job has returned: if it throws, the flag stays false and the next call
  // tries again.
  m_indicesChecked = true;
}

// The page size is the data-access object's; every caller asks for pages of that size.
QCoro::Task<QList<Product>> ProductsRepository::getPaginatedProducts(int, int offset) {
  // The limit is left unnamed and goes no further, so passing another value would not change the
  // page.
  co_return co_await m_dao->getPaginatedProducts(offset);
}

QCoro::Task<int> ProductsRepository::getTotalProductsCount() {
  co_return co_await m_dao->getTotalProductsCount();
}

QCoro::Task<QList<Product>> ProductsRepository::searchPaginatedProducts(int, int offset,
                                                                        QString text) {
  co_return co_await m_dao->searchPaginatedProducts(offset, std::move(text));
}

QCoro::Task<int> ProductsRepository::searchProductsCount(QString text) {
  co_return co_await m_dao->searchProductsCount(std::move(text));
}

QCoro::Task<std::optional<ProductWithPrice>> ProductsRepository::getProductWithBarcodeId(
    QString code, std::optional<qint64> priceTypeId) {
  co_return co_await m_dao->getProductWithBarcodeId(std::move(code), priceTypeId);
}

QCoro::Task<std::optional<ProductWithPrice>> ProductsRepository::getProduct(
    std::optional<qint64> priceTypeId, qint64 productId) {
  // The arguments change places: the interface takes the price type first, the data-access object
  // the product id.
  co_return co_await m_dao->getProductById(productId, priceTypeId);
}

QCoro::Task<QList<ProductWithPrice>> ProductsRepository::searchProductsWithPrice(
    std::optional<qint64> priceTypeId, QString text, SearchSuperseded superseded) {
  // The parameters are taken by value and so live in the coroutine's frame; the text outlasts this
  // wait even if the caller's own copy is gone.
  co_await ready();
  co_return co_await m_dao->searchProductsWithPrice(priceTypeId, std::move(text),
                                                    std::move(superseded));
}

QCoro::Task<QList<ProductWithPrice>> ProductsRepository::searchProductsWithPricePage(
    std::optional<qint64> priceTypeId, QString text, std::optional<ProductSearchKey> after,
    int limit, SearchSuperseded superseded) {
  // Every page passes the gate, but once the indices are checked it costs no more than the
  // migration wait.
  co_await ready();
  co_return co_await m_dao->searchProductsWithPricePage(priceTypeId, std::move(text),
                                                        std::move(after), limit,
                                                        std::move(superseded));
}

db::Subscription ProductsRepository::watchProductsWithPriceByCategoryId(
    qint64 categoryId, std::optional<qint64> priceTypeId, QObject* receiver,
    OnWatchData<QList<ProductWithPrice>> onData, OnWatchError onError) {
  // A plain function, not a coroutine: the subscription is returned at once, so ready() cannot be
  // awaited here.
  return m_dao->watchProductsWithPriceByCategoryId(categoryId, priceTypeId, receiver,
                                                   std::move(onData), std::move(onError));
}

// A watch runs its query for the first time only once the database's opening sequence,
// migration included, has completed, so listening early emits nothing until then.
db::Subscription ProductsRepository::watchCategoriesWithProductCount(
    QObject* receiver, OnWatchData<QList<CategoryWithProductCount>> onData, OnWatchError onError) {
  return m_dao->watchCategoriesWithProductCount(receiver, std::move(onData), std::move(onError));
}

QCoro::Task<> ProductsRepository::updateAllProducts(QList<RemoteProductEntity> products) {
  // A write that arrives during start-up is held here with its list, and goes on once the tables
  // are in place.
  co_await ready();
  co_await m_dao->updateAllProductsUltraEfficient(std::move(products));
}

QCoro::Task<> ProductsRepository::syncOrgProducts(QList<RemoteProductEntity> products) {
  co_await ready();
  co_await m_dao->syncOrgProducts(std::move(products));
}

QCoro::Task<> ProductsRepository::updateAllCategories(QList<RemoteCategoryEntity> categories) {
  co_await ready();
  co_await m_dao->updateAllCategoriesEfficiently(std::move(categories));
}

QCoro::Task<> ProductsRepository::syncOrgPriceTypes(QList<RemoteOrgPriceTypeEntity> priceTypes) {
  co_await ready();
  co_await m_dao->syncOrgPriceTypes(std::move(priceTypes));
}

QCoro::Task<> ProductsRepository::addAllOrgPriceTypes(QList<OrgPriceTypesCompanion> priceTypes) {
  co_await ready();
  co_await m_dao->addAllOrgPriceTypes(std::move(priceTypes));
}

QCoro::Task<> ProductsRepository::addAllPaymentMethods(QList<RemotePaymentMethodsEntity> methods,
                                                       qint64 organizationId) {
  co_await ready();
  co_await m_dao->insertAllPaymentMethodsBatch(std::move(methods), organizationId);
}

}  // namespace kelvu
