#pragma once
// Two-sided result of an operation that can fail as a value: either a T or an error E.

#include <new>
#include <stdexcept>
#include <type_traits>
#include <utility>

namespace kelvu {

struct Unit {
  bool operator==(const Unit&) const = default;
};

// Reading the side a result does not hold: a programming fault. It is raised in every build,
// so that it is logged where it is caught instead of handing on a value that was never made.
class WrongResultSide : public std::logic_error {
 public:
  explicit WrongResultSide(bool valueWanted)
      : std::logic_error(valueWanted ? "The value of a failed result was read"
                                     : "The error of a successful result was read") {}
};

template <typename E>
struct Failure {
  E error;
};
template <typename E>
Failure<std::decay_t<E>> failure(E&& e) {
  return {std::forward<E>(e)};
}

// A flag and a union rather than a std::variant: every Result type instantiated the variant's
// visiting machinery for its copies, moves and destruction, and the compiler then optimised it
// away again in each file, a noticeable share of the product's build time.
template <typename T, typename E>
class Result {
 public:
  Result(T value) : m_ok(true) { ::new (&m_value) T(std::move(value)); }  // NOLINT(implicit)
  template <typename E2>
  Result(Failure<E2> f) : m_ok(false) {  // NOLINT(implicit)
    ::new (&m_error) E(std::move(f.error));
  }
  Result(const Result& other) : m_ok(other.m_ok) {
    if (m_ok)
      ::new (&m_value) T(other.m_value);
    else
      ::new (&m_error) E(other.m_error);
  }
  Result(Result&& other) noexcept(std::is_nothrow_move_constructible_v<T> &&
                                  std::is_nothrow_move_constructible_v<E>)
      : m_ok(other.m_ok) {
    if (m_ok)
      ::new (&m_value) T(std::move(other.m_value));
    else
      ::new (&m_error) E(std::move(other.m_error));
  }
  Result& operator=(const Result& other) {
    if (this == &other) return *this;
    if (m_ok == other.m_ok) {
      if (m_ok)
        m_value = other.m_value;
      else
        m_error = other.m_error;
      return *this;
    }
    Result copy(other);
    return *this = std::move(copy);
  }
  Result& operator=(Result&& other) noexcept(std::is_nothrow_move_constructible_v<T> &&
                                             std::is_nothrow_move_constructible_v<E> &&
                                             std::is_nothrow_move_assignable_v<T> &&
                                             std::is_nothrow_move_assignable_v<E>) {
    if (this == &other) return *this;
    if (m_ok == other.m_ok) {
      if (m_ok)
        m_value = std::move(other.m_value);
      else
        m_error = std::move(other.m_error);
      return *this;
    }
    destroy();
    m_ok = other.m_ok;
    if (m_ok)
      ::new (&m_value) T(std::move(other.m_value));
    else
      ::new (&m_error) E(std::move(other.m_error));
    return *this;
  }
  ~Result() { destroy(); }

  bool isOk() const { return m_ok; }
  bool hasError() const { return !m_ok; }
  explicit operator bool() const { return isOk(); }

  const T& value() const& {
    if (!m_ok) throw WrongResultSide(true);
    return m_value;
  }
  T& value() & {
    if (!m_ok) throw WrongResultSide(true);
    return m_value;
  }
  T&& value() && {
    if (!m_ok) throw WrongResultSide(true);
    return std::move(m_value);
  }
  const E& error() const& {
    if (m_ok) throw WrongResultSide(false);
    return m_error;
  }
  const T* operator->() const { return &value(); }
  const T& operator*() const& { return value(); }

  template <typename OnError, typename OnValue>
  auto fold(OnError&& onError, OnValue&& onValue) const {
    return isOk() ? onValue(value()) : onError(error());
  }

  bool operator==(const Result& other) const {
    if (m_ok != other.m_ok) return false;
    return m_ok ? bool(m_value == other.m_value) : bool(m_error == other.m_error);
  }

 private:
  void destroy() {
    if (m_ok)
      m_value.~T();
    else
      m_error.~E();
  }

  bool m_ok;
  union {
    T m_value;
    E m_error;
  };
};

}  // namespace kelvu
