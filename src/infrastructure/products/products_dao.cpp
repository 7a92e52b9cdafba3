#include "infrastructure/products/products_dao.h"

#include <QDateTime>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <functional>

#include "core/error_text.h"
#include "core/logging.h"
#include "infrastructure/datasources/bulk_rows.h"
#include "infrastructure/datasources/like_pattern.h"
#include "infrastructure/datasources/tables/table_writer.h"
#include "infrastructure/products/catalogue_indices.h"

namespace kelvu {

namespace {

// A product's columns, in the order of ProductColumn below.
const QString kProductColumns = QStringLiteral(
    "p.id, p.name, p.description, p.category_id, p.image, p.price, p.status, p.in_stock, "
    "p.bar_code, p.is_pinned, p.measurement");
// A product joined with at most one price entry of the price type bound first.
const QString kPriceJoin = QStringLiteral("SELECT ") + kProductColumns +
                           QStringLiteral(
                               ", pt.id, pt.price FROM products p LEFT OUTER JOIN "
                               "product_price_types pt ON pt.product_id = p.id AND "
                               "pt.price_type_id = ? ");
// The same without a price type (none or -1), which no entry has: no look-up per product.
const QString kNoPriceJoin =
    QStringLiteral("SELECT ") + kProductColumns + QStringLiteral(", NULL, NULL FROM products p ");

const QString kSellable = QStringLiteral("p.in_stock > 0.0 AND p.status = 1");

enum ProductColumn {
  kId,
  kName,
  kDescription,
  kCategoryId,
  kImage,
  kPrice,
  kStatus,
  kInStock,
  kBarCode,
  kIsPinned,
  kMeasurement,
  kEntryId,
  kEntryPrice
};

// Read by position: the grid and the search return thousands of rows on every change.
Product productAt(const db::RowView& r) {
  Product p;
  p.id = r.toInt(kId);
  p.name = r.toText(kName);
  p.description = r.toText(kDescription);
  if (!r.isNull(kCategoryId)) p.categoryId = r.toInt(kCategoryId);
  if (!r.isNull(kImage)) p.image = r.toText(kImage);
  p.price = r.toDouble(kPrice);
  p.status = r.toInt(kStatus) == 1;
  p.inStock = r.toDouble(kInStock);
  p.barCode = r.toText(kBarCode);
  p.isPinned = r.toInt(kIsPinned) == 1;
  p.measurement = r.toInt(kMeasurement);
  return p;
}

ProductWithPrice toProductWithPrice(const db::RowView& r, std::optional<qint64> priceTypeId) {
  const bool entryApplies = !r.isNull(kEntryId) && !r.isNull(kEntryPrice);
  return productWithPrice(
      productAt(r), entryApplies ? std::optional<double>(r.toDouble(kEntryPrice)) : std::nullopt,
      priceTypeId);
}

QList<ProductWithPrice> selectWithPrice(db::Connection& c, const QString& tail,
                                        std::optional<qint64> priceTypeId,
                                        const QVariantList& params) {
  QList<ProductWithPrice> out;
  const bool typed = priceTypeId && *priceTypeId != -1;
  c.selectEach((typed ? kPriceJoin : kNoPriceJoin) + tail,
               typed ? QVariantList{QVariant::fromValue<qint64>(*priceTypeId)} + params : params,
               [&](const db::RowView& r) { out.append(toProductWithPrice(r, priceTypeId)); });
  return out;
}

// The condition "the product's name, bar code or description holds `text`" on products "p",
// with its parameters.
struct Condition {
  QString sql;
  QVariantList params;
};
Condition textMatch(db::Connection& c, const QString& text) {
  if (catalogue_indices::usesSearchIndex(text) && catalogue_indices::hasSearchIndex(c)) {
    return {QStringLiteral("p.id IN (SELECT rowid FROM products_search WHERE products_search "
                           "MATCH ?)"),
            {catalogue_indices::searchMatchQuery(text)}};
  }
  return {QStringLiteral("contains_folded(p.name, p.bar_code, p.description, ?)"), {text}};
}

// None, the one row, or a failure when there are several.
std::optional<ProductWithPrice> single(const QList<ProductWithPrice>& rows) {
  if (rows.size() > 1) throw LocalFailureException(QStringLiteral("More than one product matches"));
  if (rows.isEmpty()) return std::nullopt;
  return rows.first();
}

QString jsonIdList(const QList<qint64>& ids) {
  QJsonArray array;
  for (qint64 id : ids) array.append(id);
  return QString::fromUtf8(QJsonDocument(array).toJson(QJsonDocument::Compact));
}

// The body of the bulk product writer; runs inside the caller's transaction.
void writeProductRows(db::Connection& c, const QList<RemoteProductEntity>& products) {
  QList<const RemoteProductEntity*> kept;
  QList<qint64> deletedIds;
  for (const auto& p : products) {
    if (p.isDeleted)
      deletedIds.append(p.id);
    else
      kept.append(&p);
  }

  // Price types named by the price lists; a later name wins, the first place stays. A type
  // new to the table starts inactive until the price-type list marks it.
  QList<qint64> typeOrder;
  QHash<qint64, QString> typeNames;
  for (const auto* p : kept) {
    for (const auto& entry : p->priceTypes) {
      const qint64 id = entry.orgPriceType.id;
      if (!typeNames.contains(id)) typeOrder.append(id);
      typeNames.insert(id, entry.orgPriceType.name);
    }
  }
  if (!typeOrder.isEmpty()) {
    db::insertRows(c, QStringLiteral("INSERT INTO org_price_types (id, name) VALUES "), 2,
                   QStringLiteral("ON CONFLICT(id) DO UPDATE SET name = excluded.name"),
                   typeOrder.size(), [&](qsizetype i, db::RowBinder& row) {
                     row.integer(typeOrder[i]).text(typeNames.value(typeOrder[i]));
                   });
  }

  if (!kept.isEmpty()) {
    // Each value bound as it is: a catalogue is millions of values, and a QVariant each was a
    // fifth of the write.
    db::insertRows(
        c,
        QStringLiteral("INSERT INTO products ( id, name, price, in_stock, bar_code, is_pinned, "
                       "measurement, image, description, category_id, status ) VALUES "),
        11,
        QStringLiteral("ON CONFLICT(id) DO UPDATE SET name = excluded.name, price = "
                       "excluded.price, in_stock = excluded.in_stock, bar_code = "
                       "excluded.bar_code, is_pinned = excluded.is_pinned, measurement = "
                       "excluded.measurement, image = excluded.image, description = "
                       "excluded.description, category_id = excluded.category_id, status = "
                       "excluded.status"),
        kept.size(), [&](qsizetype i, db::RowBinder& row) {
          const RemoteProductEntity* p = kept[i];
          row.integer(p->id).text(p->name).real(p->price).real(p->inStock).text(p->barCode);
          row.integer(p->isPinned ? 1 : 0).integer(p->measurement).text(p->mainImage);
          row.text(p->description);
          if (p->category)
            row.integer(p->category->id);
          else
            row.null();
          row.integer(p->status ? 1 : 0);
        });
  }

  // Price entries and cart lines go with the products through their foreign keys.
  if (!deletedIds.isEmpty()) {
    c.execute(QStringLiteral("DELETE FROM products WHERE id IN (SELECT value FROM json_each(?))"),
              {jsonIdList(deletedIds)});
  }

  // Every cart, not only the lines of these products: nothing may exceed the stock left. Both
  // statements start from the few cart lines and look their product up, rather than listing
  // the whole catalogue; lines that already fit are not rewritten.
  c.execute(
      QStringLiteral("DELETE FROM cart_items WHERE EXISTS (SELECT 1 FROM products p WHERE "
                     "p.id = cart_items.product_id AND p.in_stock <= 0)"));
  c.execute(QStringLiteral(
      "UPDATE cart_items SET quantity = (SELECT in_stock FROM products p WHERE p.id = "
      "cart_items.product_id) WHERE EXISTS (SELECT 1 FROM products p WHERE p.id = "
      "cart_items.product_id AND p.in_stock < cart_items.quantity)"));

  if (!kept.isEmpty()) {
    // A first download finds no price stored: the list of every id would delete nothing.
    if (c.selectOne(QStringLiteral("SELECT 1 FROM product_price_types LIMIT 1"))) {
      QList<qint64> keptIds;
      keptIds.reserve(kept.size());
      for (const auto* p : kept) keptIds.append(p->id);
      c.execute(QStringLiteral("DELETE FROM product_price_types WHERE product_id IN (SELECT "
                               "value FROM json_each(?))"),
                {jsonIdList(keptIds)});
    }

    // The price lists of the kept products, in order.
    QList<std::pair<const RemoteProductEntity*, const RemoteProductPriceTypeEntity*>> entries;
    for (const auto* p : kept)
      for (const auto& e : p->priceTypes) entries.append({p, &e});
    db::insertRows(
        c,
        QStringLiteral(
            "INSERT INTO product_price_types (id, product_id, price_type_id, price) VALUES "),
        4,
        QStringLiteral("ON CONFLICT(id) DO UPDATE SET product_id = excluded.product_id, "
                       "price_type_id = excluded.price_type_id, price = excluded.price"),
        entries.size(), [&](qsizetype i, db::RowBinder& row) {
          const auto& [p, e] = entries[i];
          row.integer(e->id).integer(p->id).integer(e->orgPriceType.id);
          if (e->price)
            row.real(*e->price);
          else
            row.null();
        });
  }
}

// The bulk product writer; with `complete`, every stored product not in `products` is deleted
// as well.
// Answers whether the search index is to be built once the transaction has committed.
bool writeProducts(db::Connection& c, const QList<RemoteProductEntity>& products,
                   bool complete = false) {
  ProductsDao::ensureIndices(c);
  return catalogue_indices::bulkWrite(c, products.size(), [&] {
    writeProductRows(c, products);
    if (!complete) return;
    QList<qint64> ids;
    ids.reserve(products.size());
    for (const auto& p : products) ids.append(p.id);
    // One bound list, however long the catalogue.
    c.execute(
        QStringLiteral("DELETE FROM products WHERE id NOT IN (SELECT value FROM json_each(?))"),
        {jsonIdList(ids)});
  });
}

}  // namespace

ProductsDao::ProductsDao(std::shared_ptr<AppDatabase> db, QString placeholderImageUrl)
    : m_db(std::move(db)), m_placeholderImageUrl(std::move(placeholderImageUrl)) {}

void ProductsDao::ensureIndices(db::Connection& c) { catalogue_indices::ensureTableIndices(c); }

QString ProductsDao::containsPattern(const QString& text) { return db::containsPattern(text); }

QCoro::Task<QList<Product>> ProductsDao::getPaginatedProducts(int offset) {
  co_return co_await m_db->run([offset](db::Connection& c) {
    return c.selectAs(
        QStringLiteral("SELECT * FROM products ORDER BY is_pinned DESC, id ASC LIMIT ? OFFSET ?"),
        {kPageSize, offset}, [](const db::SqlRow& r) { return Product::fromRow(r); });
  });
}

QCoro::Task<int> ProductsDao::getTotalProductsCount() {
  co_return co_await m_db->run([](db::Connection& c) {
    auto row = c.selectOne(QStringLiteral("SELECT COUNT(products.id) AS count FROM products"));
    return row ? row->value(QStringLiteral("count")).toInt() : 0;
  });
}

QCoro::Task<QList<Product>> ProductsDao::searchPaginatedProducts(int offset, QString text) {
  co_return co_await m_db->run([&](db::Connection& c) {
    const Condition match = textMatch(c, text);
    QList<Product> out;
    c.selectEach(QStringLiteral("SELECT ") + kProductColumns +
                     QStringLiteral(" FROM products p WHERE ") + match.sql +
                     QStringLiteral(" ORDER BY p.is_pinned DESC, p.name ASC, p.id ASC LIMIT ? OFFSET ?"),
                 match.params + QVariantList{kPageSize, offset},
                 [&](const db::RowView& r) { out.append(productAt(r)); });
    return out;
  });
}

QCoro::Task<int> ProductsDao::searchProductsCount(QString text) {
  co_return co_await m_db->run([&](db::Connection& c) {
    if (catalogue_indices::usesFragmentCounts(text) && catalogue_indices::hasFragmentCounts(c)) {
      // A text of one or two letters is in most of a large catalogue: counted as it is written.
      auto row = c.selectOne(
          QStringLiteral("SELECT product_count FROM product_fragment_counts WHERE fragment = "
                         "folded(?)"),
          {text});
      return row ? row->value(QStringLiteral("product_count")).toInt() : 0;
    }
    const Condition match = textMatch(c, text);
    auto row =
        c.selectOne(QStringLiteral("SELECT COUNT(*) AS count FROM products p WHERE ") + match.sql,
                    match.params);
    return row ? row->value(QStringLiteral("count")).toInt() : 0;
  });
}

QCoro::Task<std::optional<ProductWithPrice>> ProductsDao::getProductWithBarcodeId(
    QString code, std::optional<qint64> priceTypeId) {
  const QString trimmed = code.trimmed();
  // A blank code would match every product without a bar code.
  if (trimmed.isEmpty()) co_return std::nullopt;
  co_return co_await m_db->run([&](db::Connection& c) -> std::optional<ProductWithPrice> {
    const auto exact =
        selectWithPrice(c, QStringLiteral("WHERE p.bar_code = ?"), priceTypeId, {trimmed});
    if (!exact.isEmpty()) return single(exact);
    return single(selectWithPrice(c, QStringLiteral("WHERE p.bar_code LIKE ? ESCAPE '\\'"),
                                  priceTypeId, {containsPattern(trimmed)}));
  });
}

QCoro::Task<std::optional<ProductWithPrice>> ProductsDao::getProductById(
    qint64 id, std::optional<qint64> priceTypeId) {
  co_return co_await m_db->run([&](db::Connection& c) {
    return single(selectWithPrice(c, QStringLiteral("WHERE p.id = ?"), priceTypeId, {id}));
  });
}

QCoro::Task<QList<ProductWithPrice>> ProductsDao::searchProductsWithPrice(
    std::optional<qint64> priceTypeId, QString text, SearchSuperseded superseded) {
  co_return co_await searchProductsWithPricePage(priceTypeId, std::move(text), std::nullopt, -1,
                                                 std::move(superseded));
}

QCoro::Task<QList<ProductWithPrice>> ProductsDao::searchProductsWithPricePage(
    std::optional<qint64> priceTypeId, QString text, std::optional<ProductSearchKey> after,
    int limit, SearchSuperseded superseded) {
  const auto stale = [superseded] { return superseded && superseded->load(); };
  // The category's name is matched through the few categories whose name matches rather than
  // by joining every product with its category: the same rows, a fraction of the work.
  QString where = QStringLiteral(
      " OR p.category_id IN (SELECT id FROM categories WHERE contains_folded(name, ?)))");
  QVariantList params{text};
  if (after) {
    // Read in the order of the index on (is_pinned DESC, name): a page of a search that matches
    // most of the catalogue stops after its last row instead of reading every match.
    where += QStringLiteral(
        " AND (p.is_pinned < ? OR (p.is_pinned = ? AND (p.name > ? OR (p.name = ? AND "
        "p.id > ?))))");
    const int pinned = after->isPinned ? 1 : 0;
    params << pinned << pinned << after->name << after->name
           << QVariant::fromValue<qint64>(after->id);
  }
  where += QStringLiteral(" ORDER BY p.is_pinned DESC, p.name ASC, p.id ASC LIMIT ?");
  params << limit;
  co_return co_await m_db->run([&](db::Connection& c) -> QList<ProductWithPrice> {
    // Searches run one after the other: a cashier typing fast must not wait for the results of
    // the letters before the last.
    if (stale()) return {};
    const Condition match = textMatch(c, text);
    QList<ProductWithPrice> found;
    try {
      c.interruptible(stale, [&] {
        found = selectWithPrice(
            c, QStringLiteral("WHERE ") + kSellable + QStringLiteral(" AND (") + match.sql + where,
            priceTypeId, match.params + params);
      });
    } catch (const LocalFailureException&) {
      if (stale()) return {};
      throw;
    }
    return found;
  });
}

db::Subscription ProductsDao::watchProductsWithPriceByCategoryId(
    qint64 categoryId, std::optional<qint64> priceTypeId, QObject* receiver,
    OnWatchData<QList<ProductWithPrice>> onData, OnWatchError onError) {
  const bool others = categoryId == -1;
  const QString tail = (others ? QStringLiteral("WHERE p.category_id IS NULL AND ")
                               : QStringLiteral("WHERE p.category_id = ? AND ")) +
                       kSellable + QStringLiteral(" ORDER BY p.is_pinned DESC");
  const QVariantList params = others ? QVariantList{} : QVariantList{categoryId};
  return m_db->watch<QList<ProductWithPrice>>(
      {QStringLiteral("products"), QStringLiteral("product_price_types")},
      [tail, params, priceTypeId](db::Connection& c) {
        return selectWithPrice(c, tail, priceTypeId, params);
      },
      receiver, std::move(onData), std::move(onError));
}

db::Subscription ProductsDao::watchCategoriesWithProductCount(
    QObject* receiver, OnWatchData<QList<CategoryWithProductCount>> onData, OnWatchError onError) {
  // The counts are kept per category as products change (catalogue_indices.h): a sale that
  // leaves every count as it was does not even re-run this. Taken once: every emission of this
  // watch carries the same date for "Others".
  const qint64 now = QDateTime::currentSecsSinceEpoch();
  const QString placeholder = m_placeholderImageUrl;
  return m_db->watch<QList<CategoryWithProductCount>>(
      {QStringLiteral("categories"), QString::fromLatin1(catalogue_indices::kCountsTable)},
      [now, placeholder](db::Connection& c) {
        return c.selectAs(
            QStringLiteral(
                "SELECT 0 AS sort_order, c.id AS category_id, c.external_id AS "
                "category_external_id, c.name AS category_name, c.main_image AS category_image, "
                "c.date AS category_date, n.product_count AS product_count FROM categories c JOIN "
                "category_sellable_counts n ON n.category_id = c.id WHERE c.status = 1 AND "
                "n.product_count > 0 UNION ALL SELECT 1 AS sort_order, -1 AS category_id, 0 AS "
                "category_external_id, 'Others' AS category_name, ? AS category_image, ? AS "
                "category_date, n.product_count AS product_count FROM category_sellable_counts n "
                "WHERE n.category_id = -1 AND n.product_count > 0 ORDER BY sort_order ASC, "
                "category_name ASC"),
            {placeholder, now}, [](const db::SqlRow& r) {
              Category category;
              category.id = r.value(QStringLiteral("category_id")).toLongLong();
              category.externalId = r.value(QStringLiteral("category_external_id")).toLongLong();
              category.name = r.value(QStringLiteral("category_name")).toString();
              const QVariant image = r.value(QStringLiteral("category_image"));
              if (!db::isSqlNull(image)) category.mainImage = image.toString();
              category.status = true;
              category.date = QDateTime::fromSecsSinceEpoch(
                  r.value(QStringLiteral("category_date")).toLongLong());
              return CategoryWithProductCount{
                  category, r.value(QStringLiteral("product_count")).toLongLong()};
            });
      },
      receiver, std::move(onData), std::move(onError));
}

QCoro::Task<QList<OrgPriceType>> ProductsDao::getAllAvailableOrgPriceTypes() {
  co_return co_await m_db->run([](db::Connection& c) {
    return c.selectAs(
        QStringLiteral("SELECT * FROM org_price_types WHERE status = 1 ORDER BY name ASC"), {},
        [](const db::SqlRow& r) { return OrgPriceType::fromRow(r); });
  });
}

QCoro::Task<QList<OrgPriceType>> ProductsDao::getAllOrgPriceTypes() {
  co_return co_await m_db->run([](db::Connection& c) {
    return c.selectAs(QStringLiteral("SELECT * FROM org_price_types ORDER BY name ASC"), {},
                      [](const db::SqlRow& r) { return OrgPriceType::fromRow(r); });
  });
}

QCoro::Task<> ProductsDao::updateAllProductsUltraEfficient(QList<RemoteProductEntity> products) {
  if (products.isEmpty()) co_return;
  const bool indexLeftOut = co_await m_db->run([&products](db::Connection& c) {
    bool leftOut = false;
    c.transaction([&] { leftOut = writeProducts(c, products); });
    return leftOut;
  });
  if (indexLeftOut) buildSearchIndexLater(m_db);
}

QCoro::Task<> ProductsDao::syncOrgProducts(QList<RemoteProductEntity> products) {
  const bool indexLeftOut = co_await m_db->run([&products](db::Connection& c) {
    bool leftOut = false;
    c.transaction([&] {
      if (products.isEmpty()) return;
      leftOut = writeProducts(c, products, true);
    });
    return leftOut;
  });
  if (indexLeftOut) buildSearchIndexLater(m_db);
}

void ProductsDao::buildSearchIndexLater(std::shared_ptr<AppDatabase> db) {
  // Not awaited: the download goes on (its next pages, the customers) while the database
  // builds the index, or, while the download holds the builds off, once it has ended. The
  // database runs its calls in order: a search sent before a step reads the products; a write
  // sent meanwhile runs between two steps.
  // The build holds the database only weakly: a program that closes while it runs stops its
  // database (after the step that runs) instead of leaving the worker writing while the process
  // ends. The next opening of the file builds what is missing. No step is awaited while the
  // database is held, and the database stays busy from one step to the next without a mark of
  // our own: each step is sent from the previous one's answer.
  auto* database = db.get();
  database->startDerivedBuild([weak = std::weak_ptr<AppDatabase>(db)](std::shared_ptr<void> running) {
    [](std::weak_ptr<AppDatabase> weak, std::shared_ptr<void> running) -> QCoro::Task<> {
      for (int step = 0; step < catalogue_indices::kBuildSteps; ++step) {
        auto db = weak.lock();
        if (!db) co_return;
        auto stepDone = db->run(
            [step](db::Connection& c) { catalogue_indices::buildSearchIndexStep(c, step); });
        db.reset();
        try {
          co_await std::move(stepDone);
        } catch (...) {
          // The next opening of the file builds it.
          devLogError(QStringLiteral("Product search index not built: ") +
                      errorText(std::current_exception()));
          co_return;
        }
      }
    }(weak, std::move(running));
  });
}

QCoro::Task<> ProductsDao::syncOrgPriceTypes(QList<RemoteOrgPriceTypeEntity> priceTypes) {
  co_await m_db->run([&priceTypes](db::Connection& c) {
    c.transaction([&] {
      QList<qint64> ids;
      for (const auto& t : priceTypes) {
        c.execute(QStringLiteral("INSERT INTO org_price_types (id, name, status) VALUES (?, ?, ?) "
                                 "ON CONFLICT(id) DO UPDATE SET name = excluded.name, status = "
                                 "excluded.status"),
                  {t.id, db::toSql(t.name), db::toSql(t.status)});
        ids.append(t.id);
      }
      c.execute(QStringLiteral(
                    "DELETE FROM org_price_types WHERE id NOT IN (SELECT value FROM json_each(?))"),
                {jsonIdList(ids)});
    });
  });
}

QCoro::Task<> ProductsDao::updateAllCategoriesEfficiently(QList<RemoteCategoryEntity> categories) {
  co_await m_db->run([&categories](db::Connection& c) {
    // An update in place keeps the products' category and the first insert's date.
    const QVariant now = db::toSql(QDateTime::currentDateTime());
    QList<db::Statement> statements;
    for (const auto& cat : categories) {
      statements.append(
          {QStringLiteral("INSERT INTO categories (id, external_id, name, main_image, status, "
                          "date) VALUES (?, ?, ?, ?, ?, ?) ON CONFLICT(id) DO UPDATE SET "
                          "external_id = excluded.external_id, name = excluded.name, main_image "
                          "= excluded.main_image, status = excluded.status"),
           {cat.id, cat.id, db::toSql(cat.name), db::toSql(cat.mainImage), db::toSql(cat.status),
            now}});
    }
    c.batch(statements);
  });
}

QCoro::Task<> ProductsDao::addAllOrgPriceTypes(QList<OrgPriceTypesCompanion> priceTypes) {
  co_await m_db->run([&priceTypes](db::Connection& c) {
    c.transaction([&] {
      for (const auto& t : priceTypes) db::insert(c, t, db::InsertMode::InsertOrReplace);
    });
  });
}

QCoro::Task<> ProductsDao::insertAllPaymentMethodsBatch(QList<RemotePaymentMethodsEntity> methods,
                                                        qint64 organizationId) {
  co_await m_db->run([&methods, organizationId](db::Connection& c) {
    c.transaction([&] {
      for (const auto& m : methods)
        db::insert(c, m.toCompanion(organizationId), db::InsertMode::InsertOrReplace);
    });
  });
}

}  // namespace kelvu
