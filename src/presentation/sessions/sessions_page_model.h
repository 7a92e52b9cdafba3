#pragma once
// The shifts table of the sessions page: fifty shifts to a page, newest first, each with its
// cashier's order count and sum. QML: import Kelvu.Orders, type SessionsPageModel.

#include <qcoro/qcorotask.h>

#include <QAbstractItemModel>
#include <QDateTime>
#include <QObject>

#include "core/list_model/diffing_list_model.h"

namespace kelvu {

class SessionsPageModel : public QObject {
  Q_OBJECT
  // Roles: id, name, start, end, active, synced, durationText, orderCount, total.
  Q_PROPERTY(QAbstractItemModel* rows READ rows CONSTANT)
  Q_PROPERTY(int currentPage READ currentPage NOTIFY changed)
  Q_PROPERTY(int pageCount READ pageCount NOTIFY changed)
  Q_PROPERTY(bool loading READ loading NOTIFY changed)

 public:
  static constexpr int kPageSize = 50;
  explicit SessionsPageModel(QObject* parent = nullptr);

  DiffingListModel* rows() const { return m_rows; }
  int currentPage() const { return m_page; }
  int pageCount() const { return (m_total + kPageSize - 1) / kPageSize; }
  bool loading() const { return m_loading; }

  // Makes the page current and reads it; a page pressed meanwhile wins over this one.
  Q_INVOKABLE void showPage(int page);

 signals:
  void changed();

 private:
  QCoro::Task<> fetch(int page);
  DiffingListModel* m_rows;
  int m_page = 0;
  int m_total = 0;
  bool m_loading = true;
  quint64 m_lastFetch = 0;
};

}  // namespace kelvu
