#pragma once
// Two-sided result of an operation that can fail as a value: either a T or an error E.

#include <cassert>
#include <type_traits>
#include <utility>
#include <variant>

namespace kelvu {

struct Unit {
  bool operator==(const Unit&) const = default;
};

template <typename E>
struct Failure {
  E error;
};
template <typename E>
Failure<std::decay_t<E>> failure(E&& e) {
  return {std::forward<E>(e)};
}

template <typename T, typename E>
class Result {
 public:
  Result(T value) : m_v(std::in_place_index<0>, std::move(value)) {}  // NOLINT(implicit)
  template <typename E2>
  Result(Failure<E2> f) : m_v(std::in_place_index<1>, std::move(f.error)) {}  // NOLINT(implicit)

  bool isOk() const { return m_v.index() == 0; }
  bool hasError() const { return m_v.index() == 1; }
  explicit operator bool() const { return isOk(); }

  const T& value() const& {
    assert(isOk());
    return std::get<0>(m_v);
  }
  T& value() & {
    assert(isOk());
    return std::get<0>(m_v);
  }
  T&& value() && {
    assert(isOk());
    return std::get<0>(std::move(m_v));
  }
  const E& error() const& {
    assert(hasError());
    return std::get<1>(m_v);
  }
  const T* operator->() const { return &value(); }
  const T& operator*() const& { return value(); }

  template <typename OnError, typename OnValue>
  auto fold(OnError&& onError, OnValue&& onValue) const {
    return isOk() ? onValue(value()) : onError(error());
  }

  bool operator==(const Result&) const = default;

 private:
  std::variant<T, E> m_v;
};

}  // namespace kelvu
