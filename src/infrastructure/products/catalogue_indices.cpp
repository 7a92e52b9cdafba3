#include "infrastructure/products/catalogue_indices.h"

#include <QStringList>

#include "core/logging.h"
#include "infrastructure/datasources/connection.h"
#include "infrastructure/datasources/text_match.h"

namespace kelvu::catalogue_indices {

namespace {

struct Derived {
  const char* what;     // for the log
  QStringList objects;  // every table and trigger; a file lacking one gets all anew
  QStringList create;   // statements that make them
  QString fill;         // fills the new table from the products
};

const Derived& searchIndex() {
  static const Derived d{
      "Product search index",
      {QStringLiteral("products_search"), QStringLiteral("products_search_insert"),
       QStringLiteral("products_search_delete"), QStringLiteral("products_search_update")},
      {// The table reads the products' own columns (external content): the index holds only
       // the trigrams. "columnsize=0" leaves out the per-row sizes that only ranking reads.
       QStringLiteral("CREATE VIRTUAL TABLE products_search USING fts5(name, bar_code, "
                      "description, content='products', content_rowid='id', tokenize='trigram', "
                      "columnsize=0)"),
       QStringLiteral("CREATE TRIGGER products_search_insert AFTER INSERT ON products BEGIN "
                      "INSERT INTO products_search (rowid, name, bar_code, description) "
                      "VALUES (new.id, new.name, new.bar_code, new.description); END"),
       QStringLiteral("CREATE TRIGGER products_search_delete AFTER DELETE ON products BEGIN "
                      "INSERT INTO products_search (products_search, rowid, name, bar_code, "
                      "description) VALUES ('delete', old.id, old.name, old.bar_code, "
                      "old.description); END"),
       // Stock and price changes, the writes of every sale, leave the index alone.
       QStringLiteral(
           "CREATE TRIGGER products_search_update AFTER UPDATE OF id, name, bar_code, "
           "description ON products WHEN old.id IS NOT new.id OR old.name IS NOT new.name OR "
           "old.bar_code IS NOT new.bar_code OR old.description IS NOT new.description BEGIN "
           "INSERT INTO products_search (products_search, rowid, name, bar_code, description) "
           "VALUES ('delete', old.id, old.name, old.bar_code, old.description); "
           "INSERT INTO products_search (rowid, name, bar_code, description) "
           "VALUES (new.id, new.name, new.bar_code, new.description); END")},
      QStringLiteral("INSERT INTO products_search (products_search) VALUES ('rebuild')")};
  return d;
}

// The number of products whose folded name, bar code or description holds each run of one or
// two characters: the count of a search that short, which the search index cannot answer,
// without reading the catalogue. Kept by triggers through the text functions of text_match.h.
const Derived& fragmentCounts() {
  static const Derived d{
      "Short search counts",
      {QStringLiteral("product_fragment_counts"), QStringLiteral("product_fragments_insert"),
       QStringLiteral("product_fragments_delete"), QStringLiteral("product_fragments_update")},
      {QStringLiteral("CREATE TABLE product_fragment_counts (fragment TEXT NOT NULL PRIMARY KEY, "
                      "product_count INTEGER NOT NULL) WITHOUT ROWID"),
       QStringLiteral(
           "CREATE TRIGGER product_fragments_insert AFTER INSERT ON products BEGIN "
           "INSERT INTO product_fragment_counts (fragment, product_count) SELECT value, 1 FROM "
           "json_each(short_fragments(new.name, new.bar_code, new.description)) WHERE true "
           "ON CONFLICT (fragment) DO UPDATE SET product_count = product_count + 1; END"),
       QStringLiteral(
           "CREATE TRIGGER product_fragments_delete AFTER DELETE ON products BEGIN "
           "UPDATE product_fragment_counts SET product_count = product_count - 1 WHERE fragment "
           "IN (SELECT value FROM json_each(short_fragments(old.name, old.bar_code, "
           "old.description))); END"),
       QStringLiteral(
           "CREATE TRIGGER product_fragments_update AFTER UPDATE OF name, bar_code, description "
           "ON products WHEN old.name IS NOT new.name OR old.bar_code IS NOT new.bar_code OR "
           "old.description IS NOT new.description BEGIN "
           "UPDATE product_fragment_counts SET product_count = product_count - 1 WHERE fragment "
           "IN (SELECT value FROM json_each(short_fragments(old.name, old.bar_code, "
           "old.description))); "
           "INSERT INTO product_fragment_counts (fragment, product_count) SELECT value, 1 FROM "
           "json_each(short_fragments(new.name, new.bar_code, new.description)) WHERE true "
           "ON CONFLICT (fragment) DO UPDATE SET product_count = product_count + 1; END")},
      QStringLiteral("INSERT INTO product_fragment_counts (fragment, product_count) "
                     "SELECT key, value FROM json_each((SELECT short_fragment_counts(name, "
                     "bar_code, description) FROM products))")};
  return d;
}

// A product counts, while active and in stock, for its category or for -1 without one.
const Derived& sellableCounts() {
  static const Derived d{
      "Category counts",
      {QStringLiteral("category_sellable_counts"), QStringLiteral("category_counts_insert"),
       QStringLiteral("category_counts_delete"), QStringLiteral("category_counts_update")},
      {QStringLiteral("CREATE TABLE category_sellable_counts (category_id INTEGER NOT NULL "
                      "PRIMARY KEY, product_count INTEGER NOT NULL)"),
       QStringLiteral(
           "CREATE TRIGGER category_counts_insert AFTER INSERT ON products "
           "WHEN new.status = 1 AND new.in_stock > 0 BEGIN "
           "INSERT INTO category_sellable_counts (category_id, product_count) "
           "VALUES (COALESCE(new.category_id, -1), 1) "
           "ON CONFLICT (category_id) DO UPDATE SET product_count = product_count + 1; END"),
       QStringLiteral("CREATE TRIGGER category_counts_delete AFTER DELETE ON products "
                      "WHEN old.status = 1 AND old.in_stock > 0 BEGIN "
                      "UPDATE category_sellable_counts SET product_count = product_count - 1 "
                      "WHERE category_id = COALESCE(old.category_id, -1); END"),
       // Only a product that enters or leaves the sellable ones, or moves between categories
       // while sellable, changes a count: most sales leave the table untouched.
       QStringLiteral(
           "CREATE TRIGGER category_counts_update AFTER UPDATE OF category_id, status, in_stock "
           "ON products WHEN (old.status = 1 AND old.in_stock > 0) IS NOT (new.status = 1 AND "
           "new.in_stock > 0) OR (new.status = 1 AND new.in_stock > 0 AND old.category_id IS NOT "
           "new.category_id) BEGIN "
           "UPDATE category_sellable_counts SET product_count = product_count - 1 "
           "WHERE old.status = 1 AND old.in_stock > 0 "
           "AND category_id = COALESCE(old.category_id, -1); "
           "INSERT INTO category_sellable_counts (category_id, product_count) "
           "SELECT COALESCE(new.category_id, -1), 1 WHERE new.status = 1 AND new.in_stock > 0 "
           "ON CONFLICT (category_id) DO UPDATE SET product_count = product_count + 1; END")},
      QStringLiteral("INSERT INTO category_sellable_counts (category_id, product_count) "
                     "SELECT COALESCE(category_id, -1), COUNT(*) FROM products "
                     "WHERE status = 1 AND in_stock > 0 GROUP BY 1")};
  return d;
}

void ensureOne(db::Connection& c, const Derived& d) {
  QStringList marks;
  QVariantList names;
  for (const auto& name : d.objects) {
    marks << QStringLiteral("?");
    names << name;
  }
  const auto present =
      c.selectOne(QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE name IN (") +
                      marks.join(QStringLiteral(", ")) + QLatin1Char(')'),
                  names);
  if (present && present->first().toInt() == d.objects.size()) return;
  c.transaction([&] {
    for (const auto& name : d.objects.mid(1))
      c.execute(QStringLiteral("DROP TRIGGER IF EXISTS ") + name);
    c.execute(QStringLiteral("DROP TABLE IF EXISTS ") + d.objects.first());
    for (const auto& sql : d.create) c.execute(sql);
    c.execute(d.fill);
  });
  devLog(QString::fromLatin1(d.what) + QStringLiteral(" created"));
}

void dropWhole(db::Connection& c, const Derived& d) {
  for (const auto& trigger : d.objects.mid(1))
    c.execute(QStringLiteral("DROP TRIGGER IF EXISTS ") + trigger);
  c.execute(QStringLiteral("DROP TABLE IF EXISTS ") + d.objects.first());
}

bool has(db::Connection& c, const Derived& d) {
  return c
      .selectOne(QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?"),
                 {d.objects.first()})
      .has_value();
}

// The indices of the products and their prices that the reads and the cascading deletes need,
// with the names they replace.
struct TableIndex {
  const char* name;
  const char* sql;
};
constexpr TableIndex kTableIndices[] = {
    // The price join and the deletes that cascade from products seek price entries by product;
    // with the price in it, the join reads the index alone.
    {"idx_product_price_types_product_price",
     "CREATE INDEX IF NOT EXISTS idx_product_price_types_product_price ON product_price_types "
     "(product_id, price_type_id, price)"},
    // The scanner's exact look-up.
    {"idx_products_bar_code",
     "CREATE INDEX IF NOT EXISTS idx_products_bar_code ON products (bar_code)"},
    // The category grid reads the sellable products of a category, pinned first: read
    // backwards, the index hands them over in that order.
    {"idx_products_category_pinned",
     "CREATE INDEX IF NOT EXISTS idx_products_category_pinned ON products (category_id, status, "
     "is_pinned, in_stock)"},
    {kSearchOrderIndex, kSearchOrderIndexSql},
};
constexpr const char* kReplacedIndices[] = {"idx_product_price_types_product",
                                            "idx_products_category"};

bool isTableIndex(const QString& name) {
  for (const auto& index : kTableIndices)
    if (name == QLatin1String(index.name)) return true;
  return false;
}

}  // namespace

void ensureTableIndices(db::Connection& c) {
  for (const auto& index : kTableIndices) c.execute(QString::fromLatin1(index.sql));
  for (const char* name : kReplacedIndices)
    c.execute(QStringLiteral("DROP INDEX IF EXISTS ") + QLatin1String(name));
}

void ensure(db::Connection& c) {
  ensureOne(c, searchIndex());
  ensureOne(c, fragmentCounts());
  ensureOne(c, sellableCounts());
  c.execute(QString::fromLatin1(kSearchOrderIndexSql));
}

bool bulkWrite(db::Connection& c, qsizetype rows, const std::function<void()>& write) {
  bool bulk = rows >= kBulkRows;
  if (bulk) {
    const auto stored = c.selectOne(QStringLiteral("SELECT COUNT(*) FROM products"));
    bulk = stored && rows * 2 >= stored->first().toLongLong();
  }
  if (!bulk) {
    write();
    return false;
  }
  c.transaction([&] {
    ensureOne(c, sellableCounts());
    // Per row, the triggers cost more than the write itself. The search index and the short
    // search counts go whole: they are built after this transaction commits
    // (buildSearchIndex), so the catalogue is stored without waiting for them; a file closed
    // before that gets them when it is opened again.
    dropWhole(c, searchIndex());
    dropWhole(c, fragmentCounts());
    for (const auto& trigger : sellableCounts().objects.mid(1))
      c.execute(QStringLiteral("DROP TRIGGER ") + trigger);
    // So go the tables' own indices: inserted row by row, bar codes and names land all over
    // their trees; made afterwards, each is one sort. Ours are made with the search index,
    // after the commit: until then a read seeks without them, slower but right.
    const auto indices = c.select(QStringLiteral(
        "SELECT name, sql FROM sqlite_master WHERE type = 'index' AND sql IS NOT NULL AND "
        "tbl_name IN ('products', 'product_price_types')"));
    for (const auto& index : indices)
      c.execute(QStringLiteral("DROP INDEX ") + index.value(QStringLiteral("name")).toString());
    write();
    for (const auto& index : indices) {
      if (!isTableIndex(index.value(QStringLiteral("name")).toString()))
        c.execute(index.value(QStringLiteral("sql")).toString());
    }
    c.execute(QStringLiteral("DELETE FROM category_sellable_counts"));
    c.execute(sellableCounts().fill);
    for (const auto& sql : sellableCounts().create.mid(1)) c.execute(sql);
  });
  return true;
}

void buildSearchIndexStep(db::Connection& c, int step) {
  switch (step) {
    case 0:
      ensureTableIndices(c);
      break;
    case 1:
      ensureOne(c, searchIndex());
      break;
    default:
      ensureOne(c, fragmentCounts());
  }
}

void buildSearchIndex(db::Connection& c) {
  for (int step = 0; step < kBuildSteps; ++step) buildSearchIndexStep(c, step);
}

bool hasSearchIndex(db::Connection& c) { return has(c, searchIndex()); }

bool hasFragmentCounts(db::Connection& c) { return has(c, fragmentCounts()); }

bool usesSearchIndex(const QString& text) { return db::codePointCount(text) >= 3; }

bool usesFragmentCounts(const QString& text) {
  const qsizetype n = db::codePointCount(text);
  return n == 1 || n == 2;
}

QString searchMatchQuery(const QString& text) {
  QString quoted = text;
  quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
  return QLatin1Char('"') + quoted + QLatin1Char('"');
}

}  // namespace kelvu::catalogue_indices
