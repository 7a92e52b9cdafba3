#include "presentation/widgets/pagination.h"

#include <algorithm>

#include "generated/messages.h"

namespace kelvu {

int paginationTotalPages(int totalCount, int pageSize) {
  // A page size of 0 or less would divide by zero; such a list has no pages to offer.
  if (pageSize <= 0 || totalCount <= 0) return 0;
  return static_cast<int>((static_cast<qint64>(totalCount) + pageSize - 1) / pageSize);
}

QList<int> paginationVisiblePages(int c, int t, int places) {
  QList<int> pages;
  if (places < 7) {
    // Five places: the first and the last page, and the current one with its side's
    // neighbours near either end.
    if (t <= 5) {
      for (int i = 0; i < t; ++i) pages << i;
    } else if (c <= 2) {
      pages << 0 << 1 << 2 << kPageGap << t - 1;
    } else if (c >= t - 3) {
      pages << 0 << kPageGap << t - 3 << t - 2 << t - 1;
    } else {
      pages << 0 << kPageGap << c << kPageGap << t - 1;
    }
    return pages;
  }
  if (t <= 7) {
    for (int i = 0; i < t; ++i) pages << i;
  } else if (c <= 3) {
    pages << 0 << 1 << 2 << 3 << 4 << kPageGap << t - 1;
  } else if (c < t - 4) {
    pages << 0 << kPageGap << c - 1 << c << c + 1 << kPageGap << t - 1;
  } else {
    pages << 0 << kPageGap;
    for (int i = t - 5; i < t; ++i) pages << i;
  }
  return pages;
}

QString paginationInfoText(int currentPage, int pageSize, int totalCount,
                           const QString& itemsName) {
  const qint64 first = static_cast<qint64>(currentPage) * pageSize + 1;
  const qint64 last =
      std::min<qint64>(static_cast<qint64>(pageSize) * (currentPage + 1), totalCount);
  return S().paginationInfo(static_cast<int>(first), static_cast<int>(last), totalCount, itemsName,
                            currentPage + 1, paginationTotalPages(totalCount, pageSize));
}

QVariantList PaginationRules::visiblePages(int currentPage, int totalPages, int places) const {
  QVariantList out;
  for (int p : paginationVisiblePages(currentPage, totalPages, places)) out << p;
  return out;
}

}  // namespace kelvu

#include "moc_pagination.cpp"
