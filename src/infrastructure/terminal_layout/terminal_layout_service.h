#pragma once
// The layout choices and the custom price percentages in the settings store, under
// "productLayout", "categoryLayout" (the layouts' storage texts) and "customPricePercentages"
// (a string list, one number an item: 15.0, 12.5).

#include <memory>

#include "core/storage/storage_helper.h"
#include "domain/terminal_layout/i_terminal_layout_service.h"

namespace kelvu {

class TerminalLayoutService : public ITerminalLayoutService {
 public:
  explicit TerminalLayoutService(std::shared_ptr<StorageHelper> storage)
      : m_storage(std::move(storage)) {}

  QCoro::Task<ProductLayoutType> getCurrentProductLayout() override;
  QCoro::Task<CategoryLayoutType> getCurrentCategoryLayout() override;
  QCoro::Task<> setProductLayout(ProductLayoutType layoutType) override;
  QCoro::Task<> setCategoryLayout(CategoryLayoutType layoutType) override;
  bool hasLocalProductLayout() override;
  bool hasLocalCategoryLayout() override;
  QCoro::Task<QList<double>> getCustomPricePercentages() override;
  QCoro::Task<> setCustomPricePercentages(QList<double> percentages) override;
  QCoro::Task<> resetToDefaults() override;

  static const QList<double>& defaultPercentages();
  // The shortest text that reads back as the same number, with ".0" after a whole one.
  static QString percentageText(double value);

 private:
  std::shared_ptr<StorageHelper> m_storage;
};

}  // namespace kelvu
