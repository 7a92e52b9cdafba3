#pragma once
// How the sales screens lay their tiles out: five layouts for products and five for categories,
// each stored under its own text, and one fixed grid configuration per layout.

#include <QString>
#include <array>

#include "core/value_text.h"

namespace kelvu {

// Both types have the same members in the same order.
enum class ProductLayoutType { gridLarge, gridSmall, listHorizontal, compact, modern };
enum class CategoryLayoutType { gridLarge, gridSmall, listHorizontal, compact, modern };

template <typename Type>
struct LayoutTypeTraits;

template <>
struct LayoutTypeTraits<ProductLayoutType> {
  static constexpr const char* typeName = "ProductLayoutType";
  static constexpr const char* configName = "ProductLayoutConfig";
  static constexpr ProductLayoutType defaultValue = ProductLayoutType::gridSmall;
  static constexpr std::array<const char*, 5> stored = {
      "product_grid_large", "product_grid_small", "product_list_horizontal", "product_compact",
      "product_modern"};
};
template <>
struct LayoutTypeTraits<CategoryLayoutType> {
  static constexpr const char* typeName = "CategoryLayoutType";
  static constexpr const char* configName = "CategoryLayoutConfig";
  static constexpr CategoryLayoutType defaultValue = CategoryLayoutType::listHorizontal;
  static constexpr std::array<const char*, 5> stored = {
      "category_grid_large", "category_grid_small", "category_list_horizontal",
      "category_compact", "category_modern"};
};

inline constexpr std::array<const char*, 5> kLayoutMemberNames = {
    "gridLarge", "gridSmall", "listHorizontal", "compact", "modern"};

// The text a layout is stored under ("product_grid_small").
template <typename Type>
QString layoutValue(Type type) {
  return QString::fromLatin1(LayoutTypeTraits<Type>::stored[static_cast<int>(type)]);
}

// The first layout stored under exactly this text; the type's default for any other text.
template <typename Type>
Type layoutFromString(const QString& text) {
  const auto& stored = LayoutTypeTraits<Type>::stored;
  for (std::size_t i = 0; i < stored.size(); ++i)
    if (text == QLatin1String(stored[i])) return static_cast<Type>(i);
  return LayoutTypeTraits<Type>::defaultValue;
}

// "ProductLayoutType.gridSmall".
inline QString valueText(ProductLayoutType v) {
  return QString::fromLatin1(LayoutTypeTraits<ProductLayoutType>::typeName) +
         QLatin1Char('.') + QLatin1String(kLayoutMemberNames[static_cast<int>(v)]);
}
inline QString valueText(CategoryLayoutType v) {
  return QString::fromLatin1(LayoutTypeTraits<CategoryLayoutType>::typeName) +
         QLatin1Char('.') + QLatin1String(kLayoutMemberNames[static_cast<int>(v)]);
}

// The grid of one layout. Sizes are logical pixels; the padding is the same on all four sides.
template <typename Type>
struct LayoutConfig {
  Type layoutType{};
  double itemWidth = 0;
  double itemHeight = 0;
  int minColumns = 1;
  int maxColumns = 1;
  double padding = 0;
  double spacing = 0;

  // As many columns of itemWidth as the width holds, within minColumns and maxColumns. A width
  // that is not a finite number gets the fewest columns.
  int getCrossAxisCount(double availableWidth) const;

  bool operator==(const LayoutConfig&) const = default;
  KELVU_VALUE_TEXT(LayoutTypeTraits<Type>::configName, layoutType, itemWidth, itemHeight,
                   minColumns, maxColumns, padding, spacing)
};

using ProductLayoutConfig = LayoutConfig<ProductLayoutType>;
using CategoryLayoutConfig = LayoutConfig<CategoryLayoutType>;

// The one configuration of each layout.
const ProductLayoutConfig& layoutConfig(ProductLayoutType type);
const CategoryLayoutConfig& layoutConfig(CategoryLayoutType type);

}  // namespace kelvu
