// The shared list model: each new list is applied as removals, inserts, moves and changes that
// a view can follow, never as a reset.
#include "core/list_model/diffing_list_model.h"

#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QSignalSpy>

using namespace kelvu;

namespace {

using Rows = QList<std::pair<int, QString>>;

// The key goes in twice: once as the row's identity for matching, once as the value of its first
// role.
QList<DiffingListModel::Row> toRows(const Rows& rows) {
  QList<DiffingListModel::Row> out;
  for (const auto& [key, name] : rows) out.append({key, {key, name}});
  return out;
}

// Reads back through the roles, which start at Qt::UserRole + 1 in the order the names were given.
Rows shown(const DiffingListModel& model) {
  Rows out;
  for (int i = 0; i < model.rowCount(); ++i)
    out.append({model.data(model.index(i), Qt::UserRole + 1).toInt(),
                model.data(model.index(i), Qt::UserRole + 2).toString()});
  return out;
}

TEST(DiffingListModel, ReachesEveryNewListThroughRowSignalsOnly) {
  struct Case {
    const char* name;
    Rows before, after;
    // These count signals, not rows: removing neighbours 2 and 3 is one removal, while removing 1
    // and 3 around a kept 2 takes two.
    int inserts, removals, moves, changes;
  };
  const Rows abc{{1, "a"}, {2, "b"}, {3, "c"}};
  // In "everything at once", b goes, d enters at the front, c moves before a and its value becomes
  // C: one signal of each kind. With repeated keys, rows pair up in order, so the second "a"
  // changes to "x" and "y" is inserted.
  const std::vector<Case> cases{
      {"same list", abc, abc, 0, 0, 0, 0},
      {"one value changes", abc, {{1, "a"}, {2, "B"}, {3, "c"}}, 0, 0, 0, 1},
      {"insert in the middle", abc, {{1, "a"}, {4, "d"}, {2, "b"}, {3, "c"}}, 1, 0, 0, 0},
      {"newest first", abc, {{5, "e"}, {4, "d"}, {1, "a"}, {2, "b"}, {3, "c"}}, 1, 0, 0, 0},
      {"remove two apart", abc, {{2, "b"}}, 0, 2, 0, 0},
      {"remove a run", {{1, "a"}, {2, "b"}, {3, "c"}, {4, "d"}}, {{1, "a"}, {4, "d"}}, 0, 1, 0, 0},
      {"last to first", abc, {{3, "c"}, {1, "a"}, {2, "b"}}, 0, 0, 1, 0},
      {"reverse", abc, {{3, "c"}, {2, "b"}, {1, "a"}}, 0, 0, 2, 0},
      {"everything at once", abc, {{4, "d"}, {3, "C"}, {1, "a"}}, 1, 1, 1, 1},
      {"to empty", abc, {}, 0, 1, 0, 0},
      {"from empty", {}, abc, 1, 0, 0, 0},
      {"repeated keys", {{1, "a"}, {1, "a"}}, {{1, "a"}, {1, "x"}, {1, "y"}}, 1, 0, 0, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    DiffingListModel model({"id", "name"});
    model.setRows(toRows(c.before));
    // The tester and the spies attach after the first setRows, so they see only the step from
    // before to after. Fatal mode aborts the run if the model's signals and its contents disagree.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    QSignalSpy inserts(&model, &QAbstractItemModel::rowsInserted);
    QSignalSpy removals(&model, &QAbstractItemModel::rowsRemoved);
    QSignalSpy moves(&model, &QAbstractItemModel::rowsMoved);
    QSignalSpy changes(&model, &QAbstractItemModel::dataChanged);
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    QSignalSpy counts(&model, &DiffingListModel::countChanged);
    model.setRows(toRows(c.after));
    EXPECT_EQ(shown(model), c.after);
    EXPECT_EQ(inserts.size(), c.inserts);
    EXPECT_EQ(removals.size(), c.removals);
    EXPECT_EQ(moves.size(), c.moves);
    EXPECT_EQ(changes.size(), c.changes);
    EXPECT_EQ(resets.size(), 0);
    // The count is announced once per update, however many row signals it took: two separate
    // removals give one, and "everything at once" gives none because it goes from 3 rows to 3.
    EXPECT_EQ(counts.size(), c.before.size() != c.after.size() ? 1 : 0);
  }
}

TEST(DiffingListModel, RolesByNameForDelegatesAndScripts) {
  DiffingListModel model({"id", "name"});
  // Each item becomes a row through the function, so the int 8 gets key 8 and the name "n8".
  model.setItems(QList<int>{7, 8}, [](int id) {
    return DiffingListModel::Row{id, {id, QStringLiteral("n%1").arg(id)}};
  });
  EXPECT_EQ(model.roleNames().value(Qt::UserRole + 2), "name");
  EXPECT_EQ(model.value(1, "name"), "n8");
  EXPECT_EQ(model.get(0), (QVariantMap{{"id", 7}, {"name", "n7"}}));
  // The lookup takes a key and returns a row number, or -1 for a key that is not there.
  EXPECT_EQ(model.indexOfKey(8), 1);
  EXPECT_EQ(model.indexOfKey(9), -1);
  // A row past the end yields an invalid QVariant.
  EXPECT_FALSE(model.value(5, "name").isValid());
}

}  // namespace
