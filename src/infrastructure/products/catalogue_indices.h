#pragma once
// What the catalogue keeps beside its tables so that the sales screens answer within a frame,
// each kept by triggers in the same transaction as every write to the products, whoever makes
// it (but a bulk write, see bulkWrite):
// - the search index: the trigrams of each product's name, bar code and description. A search
//   text of three or more characters is looked up there; a shorter one (which no trigram holds)
//   is found by reading the products. Letter case is ignored in every script ("молоко" finds
//   "Молоко"); anything else is matched literally, "%" and "_" included.
// - the short search counts: per run of one or two characters (letter case folded), the number
//   of products whose name, bar code or description holds it: the count of a search that short
//   is one look-up instead of a reading of every product. Its triggers call the text functions
//   of text_match.h, which every connection of this program offers.
// - the sellable counts: the number of active, in-stock products per category (-1 for the
//   products without one), which the category grid reads instead of counting 100,000 products
//   after every sale.
//
// None is part of the versioned schema: each is made, and filled from the products, when a
// file is opened without them (a new file, an older version's file, a file prepared elsewhere).

#include <QString>
#include <functional>

namespace kelvu::db {
class Connection;
}

namespace kelvu::catalogue_indices {

// The search index; its rowid is the product's id.
inline constexpr char kSearchTable[] = "products_search";
// category_id (-1: none), product_count.
inline constexpr char kCountsTable[] = "category_sellable_counts";

// The sales search reads its results in this index's order and stops after a page.
inline constexpr char kSearchOrderIndex[] = "idx_products_pinned_name";
inline constexpr char kSearchOrderIndexSql[] =
    "CREATE INDEX IF NOT EXISTS idx_products_pinned_name ON products (is_pinned DESC, name)";

// Creates whatever of them the file lacks, with its triggers, and fills it, and the search
// order index. Runs inside the caller's transaction when there is one.
void ensure(db::Connection& c);

// Creates, when missing, the indices of the products and their prices that the catalogue's
// reads and cascading deletes need (the search order index among them). The products
// repository makes them before its first use, so a file closed between a bulk write and the
// build after it gets them on the next start.
void ensureTableIndices(db::Connection& c);

// A write of at least this many products that also makes up at least half of the catalogue
// is a bulk write.
inline constexpr qsizetype kBulkRows = 2000;

// Runs `write`, which writes `rows` products, inside a transaction. A bulk write (a first
// download, a new catalogue) runs without the triggers and the tables' indices: the sellable
// counts are made from the products once it is done, in the same transaction; the search index,
// the short search counts and the tables' indices are left out and true is returned: the caller
// builds them (buildSearchIndex) once the write has committed. Anything else runs `write` as it
// is and returns false.
bool bulkWrite(db::Connection& c, qsizetype rows, const std::function<void()>& write);

// Makes the tables' indices, and makes and fills the search index and the short search counts,
// with their triggers, when the file lacks them.
void buildSearchIndex(db::Connection& c);
// The same in steps (0 to kBuildSteps - 1), each for a database call of its own, so that work
// sent meanwhile (the next step of a download) waits for one step at most, not the whole build.
inline constexpr int kBuildSteps = 3;
void buildSearchIndexStep(db::Connection& c, int step);

// Whether the file has the search index: between a bulk write and the build that follows it,
// the searches read the products instead.
bool hasSearchIndex(db::Connection& c);

// Whether the search index can answer a search for `text` (three or more characters).
bool usesSearchIndex(const QString& text);

// Whether the file has the short search counts (missing, like the search index, between a bulk
// write and the build that follows it).
bool hasFragmentCounts(db::Connection& c);

// Whether the short search counts know the number of products that hold `text` (one or two
// characters).
bool usesFragmentCounts(const QString& text);

// product_fragment_counts: fragment (folded), product_count.
inline constexpr char kFragmentCountsTable[] = "product_fragment_counts";

// The search index query that finds `text` as one literal fragment.
QString searchMatchQuery(const QString& text);

}  // namespace kelvu::catalogue_indices
