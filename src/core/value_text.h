/*
 * Overloads of valueText() turn values into text, and KELVU_VALUE_TEXT uses them to give a struct
 * its toString(). Containers, optionals, shared pointers and variants call valueText() again for
 * what they hold, and a struct with toString() is accepted through HasToString, so structs nest.
 * The macro chains one ValueTextBuilder::field() call per listed field.
 */
#pragma once
// Text forms of value types: "Type.variant(field: value, ...)", generated from the field list
// so that no class writes its own.

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QDebug>
#include <concepts>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <variant>
#include <vector>

namespace kelvu {

// These have to stand above the templates: for types outside this namespace, such as double or
// QString, a template finds only overloads declared before it.
QString valueText(double v);
QString valueText(const QDateTime& v);
QString valueText(const QDate& v);
QString valueText(const QVariant& v);
inline QString valueText(const QString& v) { return v; }
inline QString valueText(const QByteArray& v) { return QString::fromUtf8(v); }
// Without this overload a string literal would pick the bool one, since pointer to bool beats a
// conversion to QString.
inline QString valueText(const char* v) { return QString::fromUtf8(v); }
inline QString valueText(const std::string& v) { return QString::fromStdString(v); }
inline QString valueText(bool v) { return v ? QStringLiteral("true") : QStringLiteral("false"); }
inline QString valueText(std::nullptr_t) { return QStringLiteral("null"); }

// Without this template an integer would be ambiguous, as it converts equally well to double and
// to bool.
template <typename T>
  requires(std::is_integral_v<T> && !std::is_same_v<T, bool>)
QString valueText(T v) {
  return QString::number(v);
}

// QDateTime and QDate meet this too, but their plain overloads win over the template on an equal
// match.
template <typename T>
concept HasToString = requires(const T& t) {
  { t.toString() } -> std::convertible_to<QString>;
};

template <typename T>
  requires HasToString<T>
QString valueText(const T& v) {
  return v.toString();
}

// Prints the number, not the enumerator's name, so reordering an enum changes its text.
template <typename T>
  requires std::is_enum_v<T>
QString valueText(T v) {
  return QString::number(static_cast<long long>(v));
}

template <typename T>
QString valueText(const std::optional<T>& v) {
  return v ? valueText(*v) : QStringLiteral("null");
}

template <typename T>
QString valueText(const std::shared_ptr<T>& v) {
  return v ? valueText(*v) : QStringLiteral("null");
}

// Items 1 and 2 give "[1, 2]"; an empty sequence gives "[]".
template <typename Seq>
QString sequenceText(const Seq& seq) {
  QStringList parts;
  for (const auto& item : seq) parts << valueText(item);
  return QLatin1Char('[') + parts.join(QStringLiteral(", ")) + QLatin1Char(']');
}

template <typename T>
QString valueText(const QList<T>& v) {
  return sequenceText(v);
}
template <typename T>
QString valueText(const std::vector<T>& v) {
  return sequenceText(v);
}
template <typename K, typename V>
QString valueText(const std::map<K, V>& v) {
  QStringList parts;
  for (const auto& [k, val] : v) parts << valueText(k) + QStringLiteral(": ") + valueText(val);
  return QLatin1Char('{') + parts.join(QStringLiteral(", ")) + QLatin1Char('}');
}

// Shows only the held value, not which alternative it is.
template <typename... Ts>
QString valueText(const std::variant<Ts...>& v) {
  return std::visit([](const auto& alt) { return valueText(alt); }, v);
}

// Builds "Name(a: 1, b: x)".
class ValueTextBuilder {
 public:
  explicit ValueTextBuilder(const char* name) : m_text(QString::fromUtf8(name) + QLatin1Char('(')) {}
  template <typename T>
  ValueTextBuilder& field(const char* name, const T& value) {
    if (!m_first) m_text += QStringLiteral(", ");
    m_first = false;
    m_text += QString::fromUtf8(name) + QStringLiteral(": ") + valueText(value);
    return *this;
  }
  // The closing bracket goes on a copy, so m_text stays open for further fields.
  QString str() const { return m_text + QLatin1Char(')'); }

 private:
  QString m_text;
  bool m_first = true;
};

}  // namespace kelvu

#define KELVU_PARENS ()
// Four nested levels of four give 256 passes of KELVU_EXPAND1, and each pass can unroll another
// field. A list that exhausts the passes leaves macro names behind and does not compile.
#define KELVU_EXPAND(...) KELVU_EXPAND4(KELVU_EXPAND4(KELVU_EXPAND4(KELVU_EXPAND4(__VA_ARGS__))))
#define KELVU_EXPAND4(...) KELVU_EXPAND3(KELVU_EXPAND3(KELVU_EXPAND3(KELVU_EXPAND3(__VA_ARGS__))))
#define KELVU_EXPAND3(...) KELVU_EXPAND2(KELVU_EXPAND2(KELVU_EXPAND2(KELVU_EXPAND2(__VA_ARGS__))))
#define KELVU_EXPAND2(...) KELVU_EXPAND1(KELVU_EXPAND1(KELVU_EXPAND1(KELVU_EXPAND1(__VA_ARGS__))))
#define KELVU_EXPAND1(...) __VA_ARGS__
// An empty list expands to nothing, so a struct without fields prints as "Name()".
#define KELVU_FOR_EACH(macro, ...) \
  __VA_OPT__(KELVU_EXPAND(KELVU_FOR_EACH_HELPER(macro, __VA_ARGS__)))
// Handles one field and defers the rest: for id, name it yields macro(id) and a postponed call
// that the next pass turns into macro(name).
#define KELVU_FOR_EACH_HELPER(macro, a1, ...) \
  macro(a1) __VA_OPT__(KELVU_FOR_EACH_AGAIN KELVU_PARENS(macro, __VA_ARGS__))
// A macro is not expanded inside its own expansion; this detour lets the helper run again on a
// later pass.
#define KELVU_FOR_EACH_AGAIN() KELVU_FOR_EACH_HELPER

// The field id becomes .field("id", id), so the printed name follows the member's name.
#define KELVU_VALUE_TEXT_FIELD(f) .field(#f, f)

// Inside a struct: KELVU_VALUE_TEXT("ConnectivityEvent.started") or
// KELVU_VALUE_TEXT("Product", id, name). Fields left out of the list (a PIN) never show.
// Adds toString() and a QDebug printer; equality stays `bool operator==(const T&) const = default;`.
#ifdef Q_MOC_RUN
// moc expands the macros of every header it reads: expanding the field list took most of its
// time, for a member function it does not look at.
#define KELVU_VALUE_TEXT(...)
#else
#define KELVU_VALUE_TEXT(name, ...)                                                        \
  QString toString() const {                                                               \
    return ::kelvu::ValueTextBuilder(name) KELVU_FOR_EACH(KELVU_VALUE_TEXT_FIELD, __VA_ARGS__) \
        .str();                                                                            \
  }
#endif
