#pragma once
// The page bar's rules: how many pages a list has, which page buttons to show and what the
// information line says. The bar itself is UniversalPagination.qml.

#include <QtQml/qqmlregistration.h>

#include <QList>
#include <QObject>
#include <QString>
#include <QVariantList>

namespace kelvu {

// What the page bar reads of a paged list.
struct PaginationData {
  Q_GADGET
  Q_PROPERTY(int totalCount MEMBER totalCount)
  Q_PROPERTY(int currentPage MEMBER currentPage)
  Q_PROPERTY(bool isLoading MEMBER isLoading)

 public:
  int totalCount = 0;
  int currentPage = 0;  // counted from 0
  bool isLoading = false;
  bool operator==(const PaginationData&) const = default;
};

// Presents the state of a list state holder as a paged source, given the state's field that
// holds the total. The list screens define their adapters with it, for example
//   using OrdersPaginationAdapter = PaginationAdapter<CashierOrderHistoryState,
//                                                     &CashierOrderHistoryState::totalOrdersCount>;
template <typename State, auto TotalField>
struct PaginationAdapter {
  static PaginationData from(const State& state) {
    return {static_cast<int>(state.*TotalField), static_cast<int>(state.currentPage),
            static_cast<bool>(state.isLoading)};
  }
};

// Stands for a gap ("...") among the page numbers.
inline constexpr int kPageGap = -1;

int paginationTotalPages(int totalCount, int pageSize);
// Page numbers from 0, with kPageGap for each gap, in at most seven places, or five where a
// narrow window has room for no more.
QList<int> paginationVisiblePages(int currentPage, int totalPages, int places = 7);
// "Showing 51-100 of 240 orders (Page 2 of 5)" in English; the line follows the language.
QString paginationInfoText(int currentPage, int pageSize, int totalCount, const QString& itemsName);

// The same rules for QML.
class PaginationRules : public QObject {
  Q_OBJECT
  Q_PROPERTY(int gap READ gap CONSTANT)
 public:
  using QObject::QObject;
  int gap() const { return kPageGap; }
  Q_INVOKABLE int totalPages(int totalCount, int pageSize) const {
    return paginationTotalPages(totalCount, pageSize);
  }
  Q_INVOKABLE QVariantList visiblePages(int currentPage, int totalPages, int places = 7) const;
  Q_INVOKABLE QString infoText(int currentPage, int pageSize, int totalCount,
                               const QString& itemsName) const {
    return paginationInfoText(currentPage, pageSize, totalCount, itemsName);
  }
};

}  // namespace kelvu
