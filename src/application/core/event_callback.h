#pragma once
// A callback without arguments carried by an event: compared by identity, shown as "Closure".
// Screens hand QML functions in through fromJs().

#include <QJSValue>
#include <QString>
#include <functional>
#include <memory>

namespace kelvu {

class EventCallback {
 public:
  EventCallback() = default;
  explicit EventCallback(std::function<void()> f)
      : m_f(std::make_shared<const std::function<void()>>(std::move(f))) {}
  // Empty unless `function` can be called.
  static EventCallback fromJs(const QJSValue& function) {
    if (!function.isCallable()) return {};
    return EventCallback([function]() mutable { function.call(); });
  }

  void operator()() const {
    if (m_f && *m_f) (*m_f)();
  }
  explicit operator bool() const { return m_f && *m_f; }
  bool operator==(const EventCallback& o) const { return m_f == o.m_f; }
  QString toString() const { return m_f ? QStringLiteral("Closure") : QStringLiteral("null"); }

 private:
  std::shared_ptr<const std::function<void()>> m_f;
};

}  // namespace kelvu
