/*
 * Turns a newly delivered list into the smallest runs of row signals this code can find. setRows()
 * gives the rows of both lists an identity, then removes, inserts or moves, and finally updates
 * values, each step relying on the one before. The reading methods work on the same rows and map a
 * role to a position in a row's values through the role names given at construction.
 */
#include "core/list_model/diffing_list_model.h"

#include <QHash>
#include <QSet>

namespace kelvu {

namespace {

// The key with the number of times it was seen before, so that repeated keys stay apart.
struct Identity {
  QVariant key;
  int occurrence = 0;
  bool operator==(const Identity&) const = default;
};
// Built from the key's text and type, so that the text "1" and the number 1 are told apart.
size_t qHash(const Identity& identity, size_t seed = 0) {
  return qHashMulti(seed, identity.key.toString(), identity.key.typeId(), identity.occurrence);
}

// Keys a, b, a become (a, 0), (b, 0), (a, 1), so no identity occurs twice in one list. The
// searches in setRows() depend on that.
QList<Identity> identities(const QList<DiffingListModel::Row>& rows) {
  QHash<QString, int> seen;
  QList<Identity> out;
  out.reserve(rows.size());
  for (const auto& row : rows) {
    // The separator keeps text and type number from running together: text "1" with type 12
    // differs from text "11" with type 2.
    const QString text =
        row.key.toString() + QLatin1Char('\x1f') + QString::number(row.key.typeId());
    out.append({row.key, seen[text]++});
  }
  return out;
}

}  // namespace

DiffingListModel::DiffingListModel(QList<QByteArray> roleNames, QObject* parent)
    : QAbstractListModel(parent), m_roleNames(std::move(roleNames)) {}

void DiffingListModel::setRows(QList<Row> rows) {
  const int countBefore = int(m_rows.size());
  // Mirrors m_rows: every removal, insert and move below is made in both, or the positions found
  // here would point at other rows.
  QList<Identity> current = identities(m_rows);
  const QList<Identity> wanted = identities(rows);
  const QSet<Identity> wantedSet(wanted.cbegin(), wanted.cend());

  // Removals, bottom up, one call per run of neighbouring rows.
  for (int end = int(current.size()) - 1; end >= 0;) {
    if (wantedSet.contains(current[end])) {
      --end;
      continue;
    }
    // With A, B, C, D on screen and A, D wanted, the run found is rows 1 to 2. Going upwards
    // leaves the positions still to be visited unchanged.
    int first = end;
    while (first > 0 && !wantedSet.contains(current[first - 1])) --first;
    beginRemoveRows({}, first, end);
    m_rows.remove(first, end - first + 1);
    current.remove(first, end - first + 1);
    endRemoveRows();
    end = first - 1;
  }

  // Inserts and moves, top down: after step i the first i + 1 rows are in their new order.
  QSet<Identity> present(current.cbegin(), current.cend());
  for (int i = 0; i < wanted.size(); ++i) {
    if (i < current.size() && current[i] == wanted[i]) continue;
    if (!present.contains(wanted[i])) {
      // With A, D on screen and A, B, C, D wanted, i is 1 and last is 2: B and C go in with one
      // signal, and the loop goes on at D.
      int last = i;
      while (last + 1 < wanted.size() && !present.contains(wanted[last + 1])) ++last;
      beginInsertRows({}, i, last);
      for (int k = i; k <= last; ++k) {
        m_rows.insert(k, rows[k]);
        current.insert(k, wanted[k]);
      }
      endInsertRows();
      i = last;
      continue;
    }
    // The search needs no end check: the row is present and is not among the first i, which are
    // already in place, so it lies further down.
    int from = i + 1;
    while (current[from] != wanted[i]) ++from;
    // Rows only ever move up, so the target is simply row i. A, B, C wanted as C, A, B takes one
    // move, from 2 to 0.
    beginMoveRows({}, from, from, {}, i);
    m_rows.move(from, i);
    current.move(from, i);
    endMoveRows();
  }

  // Changes, one signal per run of changed rows.
  for (int i = 0; i < rows.size();) {
    // Both lists now agree in length and order, so equal positions can be compared. Rows just
    // inserted already hold their new values and pass as unchanged.
    if (m_rows[i].values == rows[i].values && m_rows[i].key == rows[i].key) {
      ++i;
      continue;
    }
    int last = i;
    m_rows[i] = rows[i];
    while (last + 1 < rows.size() && !(m_rows[last + 1] == rows[last + 1])) {
      ++last;
      m_rows[last] = rows[last];
    }
    emit dataChanged(index(i), index(last));
    i = last + 1;
  }

  // One signal for the whole delivery, and none when as many rows came as went.
  if (m_rows.size() != countBefore) emit countChanged();
}

QVariant DiffingListModel::value(int row, const QByteArray& roleName) const {
  const int column = int(m_roleNames.indexOf(roleName));
  // An unknown role name gives column -1 and so an invalid value.
  if (row < 0 || row >= m_rows.size() || column < 0) return {};
  return m_rows[row].values.value(column);
}

QVariantMap DiffingListModel::get(int row) const {
  QVariantMap map;
  if (row < 0 || row >= m_rows.size()) return map;
  for (int column = 0; column < m_roleNames.size(); ++column)
    map.insert(QString::fromUtf8(m_roleNames[column]), m_rows[row].values.value(column));
  return map;
}

int DiffingListModel::indexOfKey(const QVariant& key) const {
  // With repeated keys the first row wins.
  for (int row = 0; row < m_rows.size(); ++row)
    if (m_rows[row].key == key) return row;
  return -1;
}

int DiffingListModel::rowCount(const QModelIndex& parent) const {
  // A flat list: a row has no children.
  return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant DiffingListModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= m_rows.size()) return {};
  // Inverse of roleNames(): the first column is Qt::UserRole + 1. Qt's built-in roles fall below
  // zero and give an invalid value.
  const int column = role - Qt::UserRole - 1;
  if (column < 0) return {};
  return m_rows[index.row()].values.value(column);
}

QHash<int, QByteArray> DiffingListModel::roleNames() const {
  QHash<int, QByteArray> names;
  for (int column = 0; column < m_roleNames.size(); ++column)
    names.insert(Qt::UserRole + 1 + column, m_roleNames[column]);
  return names;
}

}  // namespace kelvu

#include "moc_diffing_list_model.cpp"
