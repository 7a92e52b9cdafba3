/*
 * Turns the QML properties into at most one registration with the hotkey service. Setters and
 * component completion lead to `update`, which binds or unbinds according to the current state;
 * the token it keeps marks whether a registration is held. A press then comes back through the
 * bound lambda as the `activated` signal.
 */
#include "presentation/hotkeys/hot_key_binding.h"

#include <QCoreApplication>
#include <QPointer>
#include <QQmlEngine>

#include "core/injector.h"

namespace kelvu {

namespace {
HotKeyAction toAction(HotKeyBinding::Action a) {
  switch (a) {
    case HotKeyBinding::MakeOrder:
      return HotKeyAction::makeOrder;
    case HotKeyBinding::LockScreen:
      return HotKeyAction::lockScreen;
    case HotKeyBinding::ToggleTheme:
      return HotKeyAction::toggleTheme;
    case HotKeyBinding::Print:
      break;
  }
  return HotKeyAction::print;
}
}  // namespace

HotKeyBinding::HotKeyBinding(QObject* parent) : QObject(parent) {}

HotKeyBinding::HotKeyBinding(std::shared_ptr<HotKeysService> service, QObject* parent)
    : QObject(parent), m_service(std::move(service)) {}

HotKeyBinding::~HotKeyBinding() { unbind(); }

// Looked up on first use, so a binding created by QML needs the injector only once it binds.
HotKeysService& HotKeyBinding::service() {
  if (!m_service) m_service = appInjector().get<HotKeysService>();
  return *m_service;
}

void HotKeyBinding::setAction(Action action) {
  if (m_action == action) return;
  // The old action's token has to go first: `update` does nothing while a token is valid.
  unbind();
  m_action = action;
  emit actionChanged();
  update();
}

void HotKeyBinding::setActive(bool active) {
  if (m_active == active) return;
  m_active = active;
  emit activeChanged();
  update();
}

void HotKeyBinding::componentComplete() {
  m_complete = true;
  update();
}

void HotKeyBinding::update() {
  // QML assigns properties one by one before completion; waiting binds just the final combination.
  if (!m_complete) return;
  if (!m_active) {
    unbind();
    return;
  }
  if (m_token.isValid()) return;
  // The registry calls copies of its entries, so this lambda can still run after an earlier
  // handler of the same press destroyed the binding.
  QPointer<HotKeyBinding> self(this);
  m_token = service().bind(toAction(m_action), [self](const HotKey&) {
    if (self) emit self->activated();
  });
  emit boundChanged();
}

void HotKeyBinding::unbind() {
  if (!m_token.isValid()) return;
  service().unbind(m_token);
  m_token = {};
  emit boundChanged();
}

void HotKeyBinding::registerQmlType() {
  static bool done = false;
  if (done) return;
  done = true;
  qmlRegisterType<HotKeyBinding>("Kelvu.HotKeys", 1, 0, "HotKeyBinding");
}

}  // namespace kelvu

namespace {
void registerAtStartup() { kelvu::HotKeyBinding::registerQmlType(); }
}  // namespace
Q_COREAPP_STARTUP_FUNCTION(registerAtStartup)

#include "moc_hot_key_binding.cpp"
