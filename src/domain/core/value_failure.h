#pragma once
// Why a value typed into a form was refused. Each variant keeps the value that failed; T is the
// type the validator judged (a text or a real number).

#include <QHash>
#include <QString>
#include <functional>
#include <optional>
#include <variant>

#include "core/value_text.h"

namespace kelvu {

template <typename T>
struct ValueTypeName;
template <>
struct ValueTypeName<QString> {
  static constexpr const char* value = "String";
};
template <>
struct ValueTypeName<double> {
  static constexpr const char* value = "double";
};

template <typename T>
struct FieldIsEmpty {
  T failedValue;
  bool operator==(const FieldIsEmpty&) const = default;
};

// Input that is not a number (with the localised message), or a quantity above the maximum
// (without one).
template <typename T>
struct InvalidQuantityOrOverflow {
  T failedValue;
  std::optional<QString> message;
  bool operator==(const InvalidQuantityOrOverflow&) const = default;
};

template <typename T>
struct ZeroQuantity {
  T failedValue;
  bool operator==(const ZeroQuantity&) const = default;
};

template <typename T>
struct ProductPriceZero {
  T failedValue;
  bool operator==(const ProductPriceZero&) const = default;
};

// Always carries the typed price as a real number, whatever T is.
template <typename T>
struct CustomPriceOverProductPrice {
  double failedValue;
  bool operator==(const CustomPriceOverProductPrice&) const = default;
};

template <typename T, typename R>
struct ValueFailureHandlers {
  std::function<R(const FieldIsEmpty<T>&)> fieldIsEmpty;
  std::function<R(const InvalidQuantityOrOverflow<T>&)> invalidQuantityOrOverflow;
  std::function<R(const ZeroQuantity<T>&)> zeroQuantity;
};

template <typename T>
class ValueFailure {
 public:
  using Variant = std::variant<FieldIsEmpty<T>, InvalidQuantityOrOverflow<T>, ZeroQuantity<T>,
                               ProductPriceZero<T>, CustomPriceOverProductPrice<T>>;

  template <typename V>
  requires std::is_constructible_v<Variant, V> ValueFailure(V failure)
      : m_failure(std::move(failure)) {}  // NOLINT(implicit)

  const Variant& variant() const { return m_failure; }
  template <typename V>
  const V* as() const {
    return std::get_if<V>(&m_failure);
  }

  // Calls the handler given for this failure's variant, else `orElse`. Only fieldIsEmpty,
  // invalidQuantityOrOverflow and zeroQuantity take handlers; the other variants reach `orElse`.
  template <typename R>
  R maybeMap(const std::function<R()>& orElse,
             const ValueFailureHandlers<T, R>& handlers = {}) const {
    if (auto* f = as<FieldIsEmpty<T>>(); f && handlers.fieldIsEmpty)
      return handlers.fieldIsEmpty(*f);
    if (auto* f = as<InvalidQuantityOrOverflow<T>>(); f && handlers.invalidQuantityOrOverflow)
      return handlers.invalidQuantityOrOverflow(*f);
    if (auto* f = as<ZeroQuantity<T>>(); f && handlers.zeroQuantity)
      return handlers.zeroQuantity(*f);
    return orElse();
  }

  bool operator==(const ValueFailure&) const = default;

  QString toString() const {
    const QString prefix =
        QStringLiteral("ValueFailure<%1>.").arg(QString::fromUtf8(ValueTypeName<T>::value));
    return std::visit(
        [&](const auto& f) -> QString {
          using V = std::decay_t<decltype(f)>;
          QString text = prefix + QString::fromUtf8(variantName<V>()) +
                         QStringLiteral("(failedValue: ") + valueText(f.failedValue);
          if constexpr (std::is_same_v<V, InvalidQuantityOrOverflow<T>>)
            text += QStringLiteral(", message: ") + valueText(f.message);
          return text + QLatin1Char(')');
        },
        m_failure);
  }

  friend size_t qHash(const ValueFailure& failure, size_t seed = 0) {
    return std::visit(
        [&](const auto& f) -> size_t {
          using V = std::decay_t<decltype(f)>;
          size_t h = qHashMulti(seed, failure.m_failure.index(), f.failedValue);
          if constexpr (std::is_same_v<V, InvalidQuantityOrOverflow<T>>)
            h = qHashMulti(h, f.message.has_value(), f.message.value_or(QString()));
          return h;
        },
        failure.m_failure);
  }

 private:
  template <typename V>
  static constexpr const char* variantName() {
    if constexpr (std::is_same_v<V, FieldIsEmpty<T>>) return "fieldIsEmpty";
    if constexpr (std::is_same_v<V, InvalidQuantityOrOverflow<T>>)
      return "invalidQuantityOrOverflow";
    if constexpr (std::is_same_v<V, ZeroQuantity<T>>) return "zeroQuantity";
    if constexpr (std::is_same_v<V, ProductPriceZero<T>>) return "productPriceZero";
    if constexpr (std::is_same_v<V, CustomPriceOverProductPrice<T>>)
      return "customPriceOverProductPrice";
    return "";
  }

  Variant m_failure;
};

}  // namespace kelvu
