#pragma once
// A callback carried by an event: compared by identity, shown as "Closure". Screens hand QML
// functions without arguments in through fromJs().

#include <QJSValue>
#include <QString>
#include <functional>
#include <memory>

namespace kelvu {

template <typename... Args>
class BasicEventCallback {
 public:
  BasicEventCallback() = default;
  explicit BasicEventCallback(std::function<void(Args...)> f)
      : m_f(std::make_shared<const std::function<void(Args...)>>(std::move(f))) {}
  // Empty unless `function` can be called.
  static BasicEventCallback fromJs(const QJSValue& function)
    requires(sizeof...(Args) == 0)
  {
    if (!function.isCallable()) return {};
    return BasicEventCallback([function]() mutable { function.call(); });
  }

  void operator()(Args... args) const {
    if (m_f && *m_f) (*m_f)(args...);
  }
  explicit operator bool() const { return m_f && *m_f; }
  bool operator==(const BasicEventCallback& o) const { return m_f == o.m_f; }
  QString toString() const { return m_f ? QStringLiteral("Closure") : QStringLiteral("null"); }

 private:
  std::shared_ptr<const std::function<void(Args...)>> m_f;
};

using EventCallback = BasicEventCallback<>;
// Told why something failed, in the words of the error.
using FailureCallback = BasicEventCallback<QString>;

}  // namespace kelvu
