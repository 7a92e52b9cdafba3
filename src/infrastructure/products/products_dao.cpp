#include "infrastructure/products/products_dao.h"

#include <QDateTime>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>

#include "infrastructure/datasources/tables/table_writer.h"

namespace kelvu {

namespace {

// The lowest limit on bound parameters per statement of any SQLite since 3.32.
constexpr int kMaxBoundParameters = 32766;
// Rows per multi-row statement, at most.
constexpr int kMaxRowsPerStatement = 5000;

// A product joined with at most one price entry of the price type bound first (-1: none).
const QString kPriceJoin = QStringLiteral(
    "SELECT p.id AS id, p.name AS name, p.description AS description, "
    "p.category_id AS category_id, p.image AS image, p.price AS price, p.status AS status, "
    "p.in_stock AS in_stock, p.bar_code AS bar_code, p.is_pinned AS is_pinned, "
    "p.measurement AS measurement, pt.id AS entry_id, pt.price AS entry_price "
    "FROM products p LEFT OUTER JOIN product_price_types pt "
    "ON pt.product_id = p.id AND pt.price_type_id = ? ");

const QString kSellable = QStringLiteral("p.in_stock > 0.0 AND p.status = 1");

QVariant priceTypeParam(std::optional<qint64> priceTypeId) {
  return QVariant::fromValue<qint64>(priceTypeId.value_or(-1));
}

ProductWithPrice toProductWithPrice(const db::SqlRow& row, std::optional<qint64> priceTypeId) {
  const QVariant entryPrice = row.value(QStringLiteral("entry_price"));
  const bool entryApplies =
      !db::isSqlNull(row.value(QStringLiteral("entry_id"))) && !db::isSqlNull(entryPrice);
  return productWithPrice(Product::fromRow(row),
                          entryApplies ? std::optional<double>(entryPrice.toDouble()) : std::nullopt,
                          priceTypeId);
}

QList<ProductWithPrice> selectWithPrice(db::Connection& c, const QString& tail,
                                        std::optional<qint64> priceTypeId,
                                        const QVariantList& params) {
  return c.selectAs(
      kPriceJoin + tail, QVariantList{priceTypeParam(priceTypeId)} + params,
      [priceTypeId](const db::SqlRow& r) { return toProductWithPrice(r, priceTypeId); });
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

// Sends `rows` (each `perRow` values) as multi-row statements "prefix (?, ...), (?, ...) suffix",
// as many rows per statement as the limit on bound parameters allows.
void insertInChunks(db::Connection& c, const QString& prefix, const QString& suffix, int perRow,
                    const QList<QVariantList>& rows) {
  const int perStatement = std::min(kMaxRowsPerStatement, kMaxBoundParameters / perRow);
  QStringList marks;
  for (int i = 0; i < perRow; ++i) marks << QStringLiteral("?");
  const QString tuple = QLatin1Char('(') + marks.join(QStringLiteral(", ")) + QLatin1Char(')');
  auto statementFor = [&](qsizetype n) {
    QString sql = prefix;
    sql.reserve(prefix.size() + n * (tuple.size() + 2) + suffix.size() + 1);
    for (qsizetype i = 0; i < n; ++i) {
      if (i) sql += QStringLiteral(", ");
      sql += tuple;
    }
    return sql + QLatin1Char(' ') + suffix;
  };
  const QString fullChunk = rows.size() >= perStatement ? statementFor(perStatement) : QString();
  for (qsizetype start = 0; start < rows.size(); start += perStatement) {
    const qsizetype n = std::min<qsizetype>(perStatement, rows.size() - start);
    QVariantList params;
    params.reserve(n * perRow);
    for (qsizetype i = start; i < start + n; ++i) params += rows[i];
    c.execute(n == perStatement ? fullChunk : statementFor(n), params);
  }
}

QVariant nullable(const std::optional<double>& v) { return v ? QVariant(*v) : QVariant(); }

// The body of the bulk product writer; runs inside the caller's transaction.
void writeProducts(db::Connection& c, const QList<RemoteProductEntity>& products) {
  ProductsDao::ensureIndices(c);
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
    QList<QVariantList> rows;
    for (qint64 id : typeOrder) rows.append({id, db::toSql(typeNames.value(id))});
    insertInChunks(c, QStringLiteral("INSERT INTO org_price_types (id, name) VALUES "),
                   QStringLiteral("ON CONFLICT(id) DO UPDATE SET name = excluded.name"), 2, rows);
  }

  if (!kept.isEmpty()) {
    QList<QVariantList> rows;
    rows.reserve(kept.size());
    for (const auto* p : kept) {
      rows.append({p->id, db::toSql(p->name), p->price, p->inStock, db::toSql(p->barCode),
                   db::toSql(p->isPinned), p->measurement, db::toSql(p->mainImage),
                   db::toSql(p->description),
                   p->category ? QVariant::fromValue<qint64>(p->category->id) : QVariant(),
                   db::toSql(p->status)});
    }
    insertInChunks(
        c,
        QStringLiteral("INSERT INTO products ( id, name, price, in_stock, bar_code, is_pinned, "
                       "measurement, image, description, category_id, status ) VALUES "),
        QStringLiteral("ON CONFLICT(id) DO UPDATE SET name = excluded.name, price = "
                       "excluded.price, in_stock = excluded.in_stock, bar_code = "
                       "excluded.bar_code, is_pinned = excluded.is_pinned, measurement = "
                       "excluded.measurement, image = excluded.image, description = "
                       "excluded.description, category_id = excluded.category_id, status = "
                       "excluded.status"),
        11, rows);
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
    QList<qint64> keptIds;
    keptIds.reserve(kept.size());
    for (const auto* p : kept) keptIds.append(p->id);
    c.execute(QStringLiteral("DELETE FROM product_price_types WHERE product_id IN (SELECT value "
                             "FROM json_each(?))"),
              {jsonIdList(keptIds)});

    QList<QVariantList> rows;
    for (const auto* p : kept) {
      for (const auto& entry : p->priceTypes)
        rows.append({entry.id, p->id, entry.orgPriceType.id, nullable(entry.price)});
    }
    if (!rows.isEmpty()) {
      insertInChunks(
          c,
          QStringLiteral(
              "INSERT INTO product_price_types (id, product_id, price_type_id, price) VALUES "),
          QStringLiteral("ON CONFLICT(id) DO UPDATE SET product_id = excluded.product_id, "
                         "price_type_id = excluded.price_type_id, price = excluded.price"),
          4, rows);
    }
  }
}

}  // namespace

ProductsDao::ProductsDao(std::shared_ptr<AppDatabase> db, QString placeholderImageUrl)
    : m_db(std::move(db)), m_placeholderImageUrl(std::move(placeholderImageUrl)) {}

void ProductsDao::ensureIndices(db::Connection& c) {
  // The price join and the deletes that cascade from products seek price entries by product.
  c.execute(
      QStringLiteral("CREATE INDEX IF NOT EXISTS idx_product_price_types_product ON "
                     "product_price_types (product_id, price_type_id)"));
  // The scanner's exact look-up.
  c.execute(
      QStringLiteral("CREATE INDEX IF NOT EXISTS idx_products_bar_code ON products (bar_code)"));
  // The category grid and the category counts read only the sellable products of a category.
  c.execute(
      QStringLiteral("CREATE INDEX IF NOT EXISTS idx_products_category ON products "
                     "(category_id, status, in_stock)"));
}

QString ProductsDao::containsPattern(const QString& text) {
  QString escaped = text;
  escaped.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
  escaped.replace(QLatin1Char('%'), QStringLiteral("\\%"));
  escaped.replace(QLatin1Char('_'), QStringLiteral("\\_"));
  return QLatin1Char('%') + escaped + QLatin1Char('%');
}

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
  const QString pattern = containsPattern(text);
  co_return co_await m_db->run([&](db::Connection& c) {
    return c.selectAs(
        QStringLiteral("SELECT id, name, description, category_id, image, price, in_stock, "
                       "bar_code, is_pinned, measurement, status FROM products WHERE name LIKE ? "
                       "ESCAPE '\\' OR bar_code LIKE ? ESCAPE '\\' OR description LIKE ? ESCAPE "
                       "'\\' ORDER BY is_pinned DESC, name ASC LIMIT ? OFFSET ?"),
        {pattern, pattern, pattern, kPageSize, offset},
        [](const db::SqlRow& r) { return Product::fromRow(r); });
  });
}

QCoro::Task<int> ProductsDao::searchProductsCount(QString text) {
  const QString pattern = containsPattern(text);
  co_return co_await m_db->run([&](db::Connection& c) {
    auto row = c.selectOne(
        QStringLiteral("SELECT COUNT(*) as count FROM products WHERE name LIKE ? ESCAPE '\\' OR "
                       "bar_code LIKE ? ESCAPE '\\' OR description LIKE ? ESCAPE '\\'"),
        {pattern, pattern, pattern});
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
    std::optional<qint64> priceTypeId, QString text) {
  const QString pattern = containsPattern(text);
  // The category's name is matched through the few categories whose name matches rather than
  // by joining every product with its category: the same rows, a fraction of the work.
  co_return co_await m_db->run([&](db::Connection& c) {
    return selectWithPrice(
        c,
        QStringLiteral("WHERE ") + kSellable +
            QStringLiteral(" AND (p.name LIKE ? ESCAPE '\\' OR p.bar_code LIKE ? ESCAPE '\\' OR "
                           "p.description LIKE ? ESCAPE '\\' OR p.category_id IN (SELECT id FROM "
                           "categories WHERE name LIKE ? ESCAPE '\\')) ORDER BY p.is_pinned DESC, "
                           "p.name ASC"),
        priceTypeId, {pattern, pattern, pattern, pattern});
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
  // Each category counts its sellable products through the index on (category_id, status,
  // in_stock) instead of grouping every product row. Taken once: every emission of this watch
  // carries the same date for "Others".
  const qint64 now = QDateTime::currentSecsSinceEpoch();
  const QString placeholder = m_placeholderImageUrl;
  return m_db->watch<QList<CategoryWithProductCount>>(
      {QStringLiteral("categories"), QStringLiteral("products")},
      [now, placeholder](db::Connection& c) {
        return c.selectAs(
            QStringLiteral(
                "SELECT * FROM ( SELECT 0 AS sort_order, c.id AS category_id, c.external_id AS "
                "category_external_id, c.name AS category_name, c.main_image AS category_image, "
                "c.date AS category_date, (SELECT COUNT(*) FROM products p WHERE p.category_id = "
                "c.id AND p.status = 1 AND p.in_stock > 0) AS product_count FROM categories c "
                "WHERE c.status = 1 ) WHERE product_count > 0 UNION ALL SELECT * FROM ( SELECT 1 "
                "AS sort_order, -1 AS category_id, 0 AS category_external_id, 'Others' AS "
                "category_name, ? AS category_image, ? AS category_date, (SELECT COUNT(*) FROM "
                "products p WHERE p.category_id IS NULL AND p.status = 1 AND p.in_stock > 0) AS "
                "product_count ) WHERE product_count > 0 ORDER BY sort_order ASC, category_name "
                "ASC"),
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
  co_await m_db->run(
      [&products](db::Connection& c) { c.transaction([&] { writeProducts(c, products); }); });
}

QCoro::Task<> ProductsDao::syncOrgProducts(QList<RemoteProductEntity> products) {
  co_await m_db->run([&products](db::Connection& c) {
    c.transaction([&] {
      if (products.isEmpty()) return;
      c.transaction([&] { writeProducts(c, products); });
      QList<qint64> ids;
      ids.reserve(products.size());
      for (const auto& p : products) ids.append(p.id);
      // One bound list, however long the catalogue.
      c.execute(
          QStringLiteral("DELETE FROM products WHERE id NOT IN (SELECT value FROM json_each(?))"),
          {jsonIdList(ids)});
    });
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
