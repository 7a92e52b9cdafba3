// The catalogue's search and category counts on a real encrypted database: letter case in
// every script, literal texts, the index and the counts following every write in its
// transaction, and a file that lacks them getting them when it is opened.
// ctest-label: integration

#include <gtest/gtest.h>

#include <QObject>
#include <random>

#include "infrastructure/datasources/migrations/schema_migrations.h"
#include "infrastructure/datasources/text_match.h"
#include "infrastructure/products/catalogue_indices.h"
#include "infrastructure/products/products_dao.h"
#include "support/async.h"
#include "support/catalogue_db.h"
#include "support/qt_gtest_printers.h"
#include "support/temp_app_database.h"

using namespace kelvu;
using kelvu::test::await;
using kelvu::test::idsOf;
using kelvu::test::remoteCategory;
using kelvu::test::remoteProduct;

namespace {

class CatalogueSearchTest : public ::testing::Test {
 protected:
  CatalogueSearchTest() : dao(std::make_shared<ProductsDao>(t.db)) {}

  void store(const QList<RemoteProductEntity>& products) {
    await(dao->updateAllProductsUltraEfficient(products));
  }
  QList<qint64> sales(const QString& text) {
    return idsOf(await(dao->searchProductsWithPrice(std::nullopt, text)));
  }
  QList<qint64> settings(const QString& text) {
    return idsOf(await(dao->searchPaginatedProducts(0, text)));
  }

  test::TestDatabase t;
  std::shared_ptr<ProductsDao> dao;
};

TEST_F(CatalogueSearchTest, LetterCaseIsIgnoredInEveryScriptAndTheTextIsTakenLiterally) {
  await(dao->updateAllCategoriesEfficiently(
      {remoteCategory(1, QStringLiteral("Напитки")), remoteCategory(2, QStringLiteral("Bakery"))}));
  auto milk = remoteProduct(1, QStringLiteral("Молоко Простоквашино 3,2%"), 1);
  auto bread = remoteProduct(2, QStringLiteral("bread white"), 2);
  auto hedgehog = remoteProduct(3, QStringLiteral("Ёжик в тумане"));
  auto sale = remoteProduct(4, QStringLiteral("Sale 50% off"));
  auto underscored = remoteProduct(5, QStringLiteral("a_b"));
  underscored.description = QStringLiteral("ОПИСАНИЕ товара");
  auto monitor = remoteProduct(6, QStringLiteral("Monitor 27\" wide"));
  auto spaced = remoteProduct(7, QStringLiteral("Tea   leaves"));
  auto uzbek = remoteProduct(8, QStringLiteral("Oʻzbek non"));
  store({milk, bread, hedgehog, sale, underscored, monitor, spaced, uzbek});

  struct Case {
    const char* text;
    QList<qint64> expected;
  };
  const Case cases[] = {
      {"молоко", {1}},    // lower case finds the capitalised Cyrillic name
      {"МОЛОКО", {1}},    // and upper case too
      {"BREAD", {2}},     // Latin
      {"ёж", {3}},        // shorter than three characters: read without the index
      {"Ё", {3}},         //
      {"ЁЖ", {3}},        // two capitals
      {"ОК", {1}},        //
      {"м", {3, 1}},      // every product with a Cyrillic м, by name
      {"напитки", {1}},   // through the category's name, in either case
      {"BAKERY", {2}},    //
      {"описание", {5}},  // the description
      {"3,2%", {1}},      // "%" is no wildcard, with or without the index
      {"%", {4, 1}},      // (Latin names sort before Cyrillic ones)
      {"0%", {4}},        //
      {"_", {5}},         // nor is "_"
      {"a_b", {5}},       //
      {"b_", {}},         //
      {"27\" w", {6}},    // a double quote is a character like any other
      {"\"", {6}},        //
      {"   ", {7}},       // blanks are searched for as they are
      {"oʻz", {8}},       // the Uzbek letter sign
      {"хлеб", {}},       //
      {"000002", {2}},    // the bar code "BC000002"
      {"bc000002", {2}},  //
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const QString text = QString::fromUtf8(c.text);
    EXPECT_EQ(sales(text), c.expected);
    // The settings' search reads every product but not the categories' names.
    if (QString::fromUtf8(c.text).compare(QStringLiteral("напитки"), Qt::CaseInsensitive) &&
        QString::fromUtf8(c.text).compare(QStringLiteral("bakery"), Qt::CaseInsensitive)) {
      EXPECT_EQ(settings(text), c.expected);
      EXPECT_EQ(await(dao->searchProductsCount(text)), c.expected.size());
    }
  }
}

// The short searches fold every text of the catalogue through quick paths for ASCII and
// Cyrillic: over random texts of many scripts, the SQL function must answer as folding each
// character on its own and comparing would. Seeded; the seed and the texts are printed on a
// failure.
TEST_F(CatalogueSearchTest, TheShortSearchAgreesWithFoldingCharacterByCharacter) {
  const QString alphabet = QString::fromUtf8(
      "aAzZ09 %_бпрсяБПРСЯёЁѐЀџЏѠѡҐґӀӏİıKÅßΣσςÉé😀ʻ");
  QList<char32_t> letters;
  for (const char32_t c : alphabet.toUcs4()) letters << c;
  const auto fold = [](const QString& text) {
    QList<char32_t> out;
    for (const char32_t c : text.toUcs4()) out << db::foldCase(c);
    return QString::fromUcs4(out.constData(), out.size());
  };
  const unsigned seed = 44;
  std::mt19937 random(seed);
  const auto randomText = [&](int most) {
    QList<char32_t> out;
    for (int n = int(random() % (most + 1)); n > 0; --n) out << letters[random() % letters.size()];
    return QString::fromUcs4(out.constData(), out.size());
  };
  for (int round = 0; round < 400; ++round) {
    const QString first = randomText(8), second = randomText(8);
    QString fragment = randomText(2);
    if (round % 2 && !first.isEmpty()) {
      // Half of the fragments come out of the text, in another letter case.
      QList<char32_t> ucs;
      for (const char32_t c : first.toUcs4()) ucs << c;
      const qsizetype from = qsizetype(random() % ucs.size());
      fragment =
          QString::fromUcs4(ucs.constData() + from, std::min<qsizetype>(2, ucs.size() - from));
      fragment = round % 4 == 1 ? fragment.toUpper() : fragment.toLower();
    }
    const bool expected =
        fold(first).contains(fold(fragment)) || fold(second).contains(fold(fragment));
    ASSERT_EQ(t.scalar(QStringLiteral("SELECT contains_folded(?, ?, ?)"),
                       {first, second, fragment})
                  .toInt(),
              expected ? 1 : 0)
        << "seed " << seed << ", round " << round << ": \"" << fragment.toStdString()
        << "\" in \"" << first.toStdString() << "\" or \"" << second.toStdString() << "\"";
  }
  // A missing text holds nothing, not even the empty fragment.
  EXPECT_EQ(t.scalar(QStringLiteral("SELECT contains_folded(NULL, NULL, '')")).toInt(), 0);
  EXPECT_EQ(t.scalar(QStringLiteral("SELECT contains_folded(NULL, 'x', '')")).toInt(), 1);
  EXPECT_EQ(t.scalar(QStringLiteral("SELECT contains_folded('x', NULL)")).toInt(), 0);
}

// The count of a search of one or two characters comes from counts kept per fragment: made
// once after a bulk download, then kept by every write. Over random texts of many scripts, it
// must equal the number of products that the settings' search reads. Seeded; the seed, the
// step and the fragment are printed on a failure.
TEST_F(CatalogueSearchTest, ShortSearchCountsMatchReadingEveryProductAfterEveryKindOfWrite) {
  const QString alphabet = QString::fromUtf8("aAbB0 %_\"\\бБяЯёЁİıßΣσςʻ'😀");
  QList<char32_t> letters;
  for (const char32_t c : alphabet.toUcs4()) letters << c;
  const unsigned seed = 4402;
  std::mt19937 random(seed);
  const auto randomText = [&](int most) {
    QList<char32_t> out;
    for (int n = int(random() % (most + 1)); n > 0; --n) out << letters[random() % letters.size()];
    return QString::fromUcs4(out.constData(), out.size());
  };
  const auto randomProduct = [&](qint64 id) {
    auto p = remoteProduct(id, randomText(6));
    p.barCode = random() % 3 ? randomText(3) : QString();
    p.description = randomText(4);
    return p;
  };
  const auto check = [&](const char* step) {
    for (int round = 0; round < 60; ++round) {
      const QString fragment = randomText(2);
      if (fragment.isEmpty()) continue;
      const int read =
          t.scalar(QStringLiteral("SELECT COUNT(*) FROM products WHERE contains_folded(name, "
                                  "bar_code, description, ?)"),
                   {fragment})
              .toInt();
      ASSERT_EQ(await(dao->searchProductsCount(fragment)), read)
          << "seed " << seed << ", after " << step << ": \"" << fragment.toStdString() << "\"";
    }
  };
  QList<RemoteProductEntity> catalogue;
  for (qint64 id = 1; id <= catalogue_indices::kBulkRows + 10; ++id) catalogue << randomProduct(id);
  store(catalogue);
  ASSERT_TRUE(test::waitIdle());  // the counts are built after the write has committed
  ASSERT_EQ(t.scalar(QStringLiteral("SELECT COUNT(*) FROM product_fragment_counts")).toInt() > 0,
            true);
  check("the bulk download");
  store({randomProduct(5), randomProduct(6), randomProduct(100'000)});
  check("a small download");
  t.exec(QStringLiteral("UPDATE products SET name = ?, description = '' WHERE id = 7"),
         {randomText(5)});
  t.exec(QStringLiteral("UPDATE products SET bar_code = ? WHERE id = 11"), {randomText(3)});
  t.exec(QStringLiteral("DELETE FROM products WHERE id IN (8, 9)"));
  t.exec(QStringLiteral("UPDATE products SET in_stock = 0 WHERE id = 10"));
  check("writes in plain SQL");
}

TEST_F(CatalogueSearchTest, TheIndexFollowsEveryWriteInItsTransaction) {
  await(dao->updateAllCategoriesEfficiently({remoteCategory(1)}));
  store({remoteProduct(1, QStringLiteral("Apple juice"), 1),
         remoteProduct(2, QStringLiteral("Apple pie"), 1)});
  ASSERT_EQ(sales(QStringLiteral("apple")), (QList<qint64>{1, 2}));

  // Renamed by the synchronisation, and by another writer in plain SQL.
  store({remoteProduct(1, QStringLiteral("Orange juice"), 1)});
  t.exec(QStringLiteral("UPDATE products SET name = 'Cherry pie' WHERE id = 2"));
  EXPECT_EQ(sales(QStringLiteral("apple")), QList<qint64>{});
  EXPECT_EQ(sales(QStringLiteral("orange")), QList<qint64>{1});
  EXPECT_EQ(sales(QStringLiteral("cherry")), QList<qint64>{2});

  // A write that fails as a whole leaves the index as it was.
  auto renamed = remoteProduct(1, QStringLiteral("Banana juice"), 1);
  auto unknownCategory = remoteProduct(3, QStringLiteral("Banana bread"), 99);
  EXPECT_THROW(store({renamed, unknownCategory}), LocalFailureException);
  EXPECT_EQ(sales(QStringLiteral("banana")), QList<qint64>{});
  EXPECT_EQ(sales(QStringLiteral("orange")), QList<qint64>{1});

  // A product the full list no longer holds is gone from the search.
  await(dao->syncOrgProducts({remoteProduct(2, QStringLiteral("Cherry pie"), 1)}));
  EXPECT_EQ(sales(QStringLiteral("juice")), QList<qint64>{});
  EXPECT_EQ(sales(QStringLiteral("pie")), QList<qint64>{2});
}

// The sales grid reads its results a page at a time: the pages, read one after the other,
// are the whole list, in its order (pinned first, then by name, then by id), whatever the text.
TEST_F(CatalogueSearchTest, PagesOfTheSalesSearchMakeUpTheWholeListInItsOrder) {
  await(dao->updateAllCategoriesEfficiently({remoteCategory(1, QStringLiteral("Apples"))}));
  QList<RemoteProductEntity> products;
  const char* names[] = {"apple", "Apple", "apple", "banana", "Яблоко", "apricot", "apple pie",
                         "grape", "APPLE", "pear"};
  for (int i = 0; i < 30; ++i) {
    // Found through the category's name as well.
    auto p = remoteProduct(100 - i, QString::fromUtf8(names[i % 10]),
                           i % 7 == 0 ? std::optional<qint64>(1) : std::nullopt);
    p.isPinned = i % 4 == 0;
    if (i % 9 == 5) p.inStock = 0;  // not sellable
    products << p;
  }
  store(products);
  for (const char* text : {"a", "p", "ap", "apple", "APPLES", "я", "x"}) {
    SCOPED_TRACE(text);
    const auto whole = await(dao->searchProductsWithPrice(std::nullopt, QString::fromUtf8(text)));
    for (qsizetype i = 1; i < whole.size(); ++i) {
      const auto &a = whole[i - 1], &b = whole[i];
      EXPECT_TRUE(a.isPinned > b.isPinned ||
                  (a.isPinned == b.isPinned &&
                   (a.name < b.name || (a.name == b.name && a.id < b.id))))
          << a.id << " before " << b.id;
    }
    for (const int limit : {1, 4}) {
      QList<ProductWithPrice> paged;
      std::optional<ProductSearchKey> after;
      for (;;) {
        const auto page = await(dao->searchProductsWithPricePage(
            std::nullopt, QString::fromUtf8(text), after, limit));
        paged += page;
        if (page.size() < limit) break;
        after = ProductSearchKey::of(page.last());
      }
      EXPECT_EQ(idsOf(paged), idsOf(whole)) << "pages of " << limit;
    }
  }
}

// A first download writes the catalogue without the per-row upkeep, makes the counts once and
// builds the search index after it has committed; afterwards every write keeps them again.
TEST_F(CatalogueSearchTest, ABulkDownloadBuildsTheIndexAndCountsAndSmallWritesKeepThem) {
  await(dao->updateAllCategoriesEfficiently({remoteCategory(1), remoteCategory(2)}));
  QList<RemoteProductEntity> catalogue;
  const qsizetype size = catalogue_indices::kBulkRows + 10;
  for (qint64 id = 1; id <= size; ++id) {
    auto p = remoteProduct(id, QStringLiteral("Item %1 Тест").arg(id), id % 3 ? 1 : 2);
    p.inStock = id % 5 ? 10 : 0;
    catalogue << p;
  }
  // Searches sent while the catalogue is written run after it and before the index is built:
  // they read the products.
  auto writing = dao->updateAllProductsUltraEfficient(catalogue);
  auto byName = dao->searchProductsWithPrice(std::nullopt, QStringLiteral("item 1234 тест"));
  auto inSettings = dao->searchPaginatedProducts(0, QStringLiteral("item 2000"));
  auto counting = dao->searchProductsCount(QStringLiteral("item 200"));
  await(std::move(writing));
  EXPECT_EQ(idsOf(await(std::move(byName))), QList<qint64>{1234});
  EXPECT_EQ(idsOf(await(std::move(inSettings))), QList<qint64>{2000});
  EXPECT_EQ(await(std::move(counting)), 11);
  const auto counted = [&] {
    return t.rows(QStringLiteral(
        "SELECT COALESCE(category_id, -1) AS category_id, COUNT(*) AS product_count FROM products "
        "WHERE status = 1 AND in_stock > 0 GROUP BY 1 ORDER BY 1"));
  };
  const auto kept = [&] {
    return t.rows(
        QStringLiteral("SELECT category_id, product_count FROM category_sellable_counts "
                       "WHERE product_count <> 0 ORDER BY category_id"));
  };
  EXPECT_EQ(kept(), counted());
  EXPECT_EQ(sales(QStringLiteral("item 1234 тест")), QList<qint64>{1234});
  // The build after the write runs in steps; other work may come between them.
  ASSERT_TRUE(test::waitIdle());
  EXPECT_EQ(t.rows(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'trigger' AND "
                                  "(name LIKE 'products_search%' OR name LIKE 'category_counts%')"))
                .size(),
            6);

  // One product renamed and one sold out: the triggers are back.
  auto renamed = remoteProduct(1234, QStringLiteral("Renamed"), 1);
  t.exec(QStringLiteral("UPDATE products SET in_stock = 0 WHERE id = 1"));
  store({renamed});
  EXPECT_EQ(sales(QStringLiteral("item 1234 ")), QList<qint64>{});
  EXPECT_EQ(sales(QStringLiteral("renamed")), QList<qint64>{1234});
  EXPECT_EQ(kept(), counted());

  // A complete list that drops most of the catalogue is a bulk write too.
  await(dao->syncOrgProducts(catalogue.mid(0, 2) + catalogue.mid(3, catalogue_indices::kBulkRows)));
  EXPECT_EQ(sales(QStringLiteral("item 3 тест")), QList<qint64>{});
  EXPECT_EQ(sales(QStringLiteral("item 4 тест")), QList<qint64>{4});
  EXPECT_EQ(sales(QStringLiteral("item 2009 ")), QList<qint64>{}) << "deleted";
  EXPECT_EQ(kept(), counted());
}

// A first download holds the build off until its last list is stored; the searches read the
// products meanwhile.
TEST_F(CatalogueSearchTest, ABuildHeldOffByADownloadWaitsForItsEnd) {
  await(dao->updateAllCategoriesEfficiently({remoteCategory(1)}));
  QList<RemoteProductEntity> catalogue;
  for (qint64 id = 1; id <= catalogue_indices::kBulkRows + 10; ++id)
    catalogue << remoteProduct(id, QStringLiteral("Item %1 Тест").arg(id), 1);
  const auto derivedTables = [&] {
    return t
        .rows(QStringLiteral("SELECT name FROM sqlite_master WHERE name IN "
                             "('products_search', 'product_fragment_counts')"))
        .size();
  };
  auto held = t.db->holdDerivedBuilds();
  store(catalogue);
  ASSERT_TRUE(test::waitIdle()) << "a held build is not work under way";
  EXPECT_EQ(derivedTables(), 0);
  EXPECT_EQ(sales(QStringLiteral("item 1234 тест")), QList<qint64>{1234});
  EXPECT_EQ(await(dao->searchProductsCount(QStringLiteral("item 200"))), 11);
  EXPECT_EQ(await(dao->searchProductsCount(QStringLiteral("te"))), catalogue.size());

  auto settled = t.db->derivedBuildsSettled();
  held.reset();
  await(std::move(settled));
  EXPECT_EQ(derivedTables(), 2);
  EXPECT_EQ(sales(QStringLiteral("item 1234 тест")), QList<qint64>{1234});
  EXPECT_EQ(await(dao->searchProductsCount(QStringLiteral("te"))), catalogue.size());
}

TEST_F(CatalogueSearchTest, AFileWithoutTheIndexAndCountsGetsThemWhenOpened) {
  await(dao->updateAllCategoriesEfficiently({remoteCategory(1)}));
  store({remoteProduct(1, QStringLiteral("Кефир"), 1), remoteProduct(2, QStringLiteral("Кефир"))});
  // As a file written by another program: the products without anything kept beside them.
  await(t.db->run([](db::Connection& c) {
    for (const char* trigger :
         {"products_search_insert", "products_search_delete", "products_search_update",
          "category_counts_insert", "category_counts_delete", "category_counts_update"})
      c.execute(QStringLiteral("DROP TRIGGER ") + QLatin1String(trigger));
    c.execute(QStringLiteral("DROP TABLE products_search"));
    c.execute(QStringLiteral("DROP TABLE category_sellable_counts"));
    c.execute(
        QStringLiteral("INSERT INTO products (id, name, price, in_stock) VALUES "
                       "(3, 'КЕФИР', 1, 5)"));
  }));
  dao.reset();
  t.db.reset();

  t.db = std::make_shared<AppDatabase>(test::testDatabaseOptions(t.dir.path()));
  dao = std::make_shared<ProductsDao>(t.db);
  QList<qint64> found = sales(QStringLiteral("кефир"));
  std::sort(found.begin(), found.end());
  EXPECT_EQ(found, (QList<qint64>{1, 2, 3}));
  QObject receiver;
  QList<CategoryWithProductCount> counts;
  auto sub = dao->watchCategoriesWithProductCount(
      &receiver, [&](const QList<CategoryWithProductCount>& v) { counts = v; });
  ASSERT_TRUE(test::waitUntil([&] { return !counts.isEmpty(); }));
  ASSERT_EQ(counts.size(), 2);
  EXPECT_EQ(counts[0].productCount, 1);
  EXPECT_EQ(counts[1].category.id, -1);
  EXPECT_EQ(counts[1].productCount, 2);
}

TEST_F(CatalogueSearchTest, ASupersededSearchAnswersNothingAndStopsWhereItIs) {
  store({remoteProduct(1, QStringLiteral("Milk")), remoteProduct(2, QStringLiteral("Mint"))});
  auto superseded = std::make_shared<std::atomic<bool>>(false);
  EXPECT_EQ(idsOf(await(dao->searchProductsWithPrice(std::nullopt, "m", superseded))),
            (QList<qint64>{1, 2}));
  superseded->store(true);
  EXPECT_EQ(idsOf(await(dao->searchProductsWithPrice(std::nullopt, "m", superseded))),
            QList<qint64>{});

  // A statement under way stops once it is told to.
  int asked = 0;
  EXPECT_THROW(await(t.db->run([&](db::Connection& c) {
                 c.interruptible([&] { return ++asked > 2; },
                                 [&] {
                                   c.select(QStringLiteral(
                                       "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + "
                                       "1 FROM n WHERE i < 100000000) SELECT COUNT(*) FROM n"));
                                 });
               })),
               LocalFailureException);
  EXPECT_EQ(asked, 3);
  EXPECT_EQ(sales(QStringLiteral("milk")), QList<qint64>{1}) << "the next statement runs as usual";
}

// Every kind of write, in a random order with a fixed seed; after each batch the kept counts
// must equal the counts worked out from the products themselves.
TEST_F(CatalogueSearchTest, CountsFollowSalesStatusCategoryMovesAndDeletions) {
  await(dao->updateAllCategoriesEfficiently(
      {remoteCategory(1), remoteCategory(2), remoteCategory(3)}));
  std::mt19937 random(7);
  bool thirdDeleted = false;
  auto someProduct = [&](qint64 id) {
    auto p = remoteProduct(id);
    const int category = int(random() % 4);
    if (category > 0) p.category = remoteCategory(category == 3 && thirdDeleted ? 2 : category);
    p.inStock = double(random() % 3);
    p.status = random() % 4 != 0;
    return p;
  };
  const auto kept = [&] {
    return t.rows(
        QStringLiteral("SELECT category_id, product_count FROM category_sellable_counts "
                       "WHERE product_count <> 0 ORDER BY category_id"));
  };
  const auto counted = [&] {
    return t.rows(QStringLiteral(
        "SELECT COALESCE(category_id, -1) AS category_id, COUNT(*) AS product_count FROM products "
        "WHERE status = 1 AND in_stock > 0 GROUP BY 1 ORDER BY 1"));
  };
  for (int round = 0; round < 40; ++round) {
    SCOPED_TRACE(round);
    QList<RemoteProductEntity> batch;
    for (int i = 0; i < 5; ++i) {
      auto p = someProduct(1 + random() % 30);
      p.isDeleted = random() % 10 == 0;
      batch << p;
    }
    store(batch);
    const qint64 id = 1 + random() % 30;
    switch (random() % 4) {
      case 0:  // a sale
        t.exec(QStringLiteral("UPDATE products SET in_stock = MAX(in_stock - 1, 0) WHERE id = ?"),
               {id});
        break;
      case 1:
        t.exec(QStringLiteral("UPDATE products SET status = 1 - status WHERE id = ?"), {id});
        break;
      case 2:
        t.exec(QStringLiteral("UPDATE products SET category_id = NULL WHERE id = ?"), {id});
        break;
      case 3:  // the category's products fall back to none
        if (round >= 30 && !thirdDeleted) {
          t.exec(QStringLiteral("DELETE FROM categories WHERE id = 3"));
          thirdDeleted = true;
        }
        break;
    }
    ASSERT_EQ(kept(), counted());
  }
}

}  // namespace
