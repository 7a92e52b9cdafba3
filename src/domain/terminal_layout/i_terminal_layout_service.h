#pragma once
// This installation's choice of tile layouts and the custom price form's percentage buttons,
// kept in the settings store.

#include <qcoro/qcorotask.h>

#include <QList>

#include "domain/terminal_layout/layout_types.h"

namespace kelvu {

class ITerminalLayoutService {
 public:
  virtual ~ITerminalLayoutService() = default;

  // The stored layouts; the defaults when none is stored or the stored text names none.
  virtual QCoro::Task<ProductLayoutType> getCurrentProductLayout() = 0;
  virtual QCoro::Task<CategoryLayoutType> getCurrentCategoryLayout() = 0;
  // Writes report nothing: a failed write leaves the value stored before.
  virtual QCoro::Task<> setProductLayout(ProductLayoutType layoutType) = 0;
  virtual QCoro::Task<> setCategoryLayout(CategoryLayoutType layoutType) = 0;
  // Whether any text is stored, even one that names no layout.
  virtual bool hasLocalProductLayout() = 0;
  virtual bool hasLocalCategoryLayout() = 0;
  // 15, 20, 30 and 50 until a list is stored; an item that is no number reads as 0.
  virtual QCoro::Task<QList<double>> getCustomPricePercentages() = 0;
  // Stored as given: order and duplicates kept.
  virtual QCoro::Task<> setCustomPricePercentages(QList<double> percentages) = 0;
  // Both layouts and the percentages back to the defaults, in one write.
  virtual QCoro::Task<> resetToDefaults() = 0;
};

}  // namespace kelvu
