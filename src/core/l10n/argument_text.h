#pragma once
// The text that stands for a non-text argument of a message: the value's text form, or the
// description of a standard exception.

#include <QString>
#include <exception>
#include <type_traits>

#include "core/value_text.h"

namespace kelvu::l10n {

template <typename T>
QString argumentText(const T& value) {
  if constexpr (requires { ::kelvu::valueText(value); })
    return ::kelvu::valueText(value);
  else if constexpr (std::is_base_of_v<std::exception, T>)
    return QString::fromUtf8(value.what());
  else
    static_assert(std::is_base_of_v<std::exception, T>, "the argument has no text form");
}

}  // namespace kelvu::l10n
