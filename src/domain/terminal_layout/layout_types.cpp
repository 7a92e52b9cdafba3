/*
 * Works out how many tile columns fit a given width and holds the fixed grid configurations, in
 * one table for products and one for categories.
 */
#include "domain/terminal_layout/layout_types.h"

#include <algorithm>
#include <cmath>

namespace kelvu {

template <typename Type>
int LayoutConfig<Type>::getCrossAxisCount(double availableWidth) const {
  if (!std::isfinite(availableWidth) || itemWidth <= 0) return minColumns;
  // Whole tiles only: a width of 1000 with tiles 160 wide gives 6.25, so 6 columns. Clamping comes
  // before the cast, as a huge quotient would not fit an int.
  const double fitting = std::floor(availableWidth / itemWidth);
  return int(std::clamp(fitting, double(minColumns), double(maxColumns)));
}

// The template's body is visible only here, so other files link against these two instantiations.
template struct LayoutConfig<ProductLayoutType>;
template struct LayoutConfig<CategoryLayoutType>;

const ProductLayoutConfig& layoutConfig(ProductLayoutType type) {
  using T = ProductLayoutType;
  // Indexed by the enum's number, so the rows must keep the enum's order.
  static const std::array<ProductLayoutConfig, 5> configs = {{
      {T::gridLarge, 200, 240, 2, 5, 8, 8},
      {T::gridSmall, 160, 260, 3, 7, 6, 6},
      {T::listHorizontal, 400, 140, 1, 4, 8, 8},
      {T::compact, 140, 160, 4, 6, 4, 4},
      {T::modern, 180, 220, 2, 6, 12, 8},
  }};
  return configs[static_cast<int>(type)];
}

const CategoryLayoutConfig& layoutConfig(CategoryLayoutType type) {
  using T = CategoryLayoutType;
  static const std::array<CategoryLayoutConfig, 5> configs = {{
      {T::gridLarge, 280, 260, 2, 4, 8, 8},
      {T::gridSmall, 200, 180, 3, 6, 6, 6},
      {T::listHorizontal, 250, 100, 1, 8, 8, 6},
      {T::compact, 150, 120, 4, 8, 4, 4},
      {T::modern, 250, 200, 2, 5, 12, 12},
  }};
  return configs[static_cast<int>(type)];
}

}  // namespace kelvu
