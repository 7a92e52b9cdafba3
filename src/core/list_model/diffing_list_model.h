#pragma once
// The one list model behind every list that a watched query delivers again and again (cart
// lines, buyers, products, search results, orders, customers). A new delivery is applied as the
// difference from the list on screen — rows removed, inserted, moved and changed — never as a
// reset, so a view keeps its scroll position, focus and delegates, and only the rows that
// really changed are drawn again.
//
// Rows are identified by a key (a line id, a product id); each row carries one value per role,
// in the order of the role names given at construction.
//
//   DiffingListModel model({"id", "name", "quantity"});
//   model.setItems(lines, [](const CartItemWithProduct& l) {
//     return DiffingListModel::Row{l.cartItem.id, {l.cartItem.id, l.product.name, ...}};
//   });

#include <QAbstractListModel>
#include <QByteArray>
#include <QList>
#include <QVariant>
#include <QVariantMap>
#include <functional>

namespace kelvu {

class DiffingListModel : public QAbstractListModel {
  Q_OBJECT
  Q_PROPERTY(int count READ rowCount NOTIFY countChanged)

 public:
  struct Row {
    QVariant key;
    QVariantList values;
    bool operator==(const Row&) const = default;
  };

  explicit DiffingListModel(QList<QByteArray> roleNames, QObject* parent = nullptr);

  // Makes the model show `rows`, through the least work it can see: removals first, then
  // inserts and moves in the new order, then changes of rows whose values differ. Keys should be
  // unique; a repeated key is told apart by its occurrence.
  void setRows(QList<Row> rows);

  template <typename Items, typename ToRow>
  void setItems(const Items& items, ToRow toRow) {
    QList<Row> rows;
    rows.reserve(qsizetype(items.size()));
    for (const auto& item : items) rows.append(toRow(item));
    setRows(std::move(rows));
  }

  const QList<Row>& rows() const { return m_rows; }
  // The value of `roleName` in row `row`, or an invalid value.
  QVariant value(int row, const QByteArray& roleName) const;
  // Every role of the row by name, for QML code outside a delegate.
  Q_INVOKABLE QVariantMap get(int row) const;
  // The row that holds the key, or -1.
  Q_INVOKABLE int indexOfKey(const QVariant& key) const;

  // A list read in pages: a view asks whether more rows may follow and for the next page when
  // it shows the last row. Without these the list is whole.
  void setFetchMore(std::function<bool()> canFetch, std::function<void()> fetch) {
    m_canFetchMore = std::move(canFetch);
    m_fetchMore = std::move(fetch);
  }
  bool canFetchMore(const QModelIndex& parent) const override {
    return !parent.isValid() && m_canFetchMore && m_canFetchMore();
  }
  void fetchMore(const QModelIndex& parent) override {
    if (!parent.isValid() && m_fetchMore) m_fetchMore();
  }

  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QHash<int, QByteArray> roleNames() const override;

 signals:
  void countChanged();

 private:
  QList<QByteArray> m_roleNames;
  QList<Row> m_rows;
  std::function<bool()> m_canFetchMore;
  std::function<void()> m_fetchMore;
};

}  // namespace kelvu
