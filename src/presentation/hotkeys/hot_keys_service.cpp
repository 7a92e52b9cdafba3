/*
 * Gives four fixed key combinations their identities and passes registrations on to the shared
 * registry. There are two ways in: `bind` and `unbind` work with a token, so a late removal spares
 * a newer binding, while the register and unregister coroutines keep no token. Both use the same
 * hotkey objects, so a registration made one way replaces one made the other way.
 */
#include "presentation/hotkeys/hot_keys_service.h"

#include <QUuid>

namespace kelvu {

namespace {
// The identifier is random, so two services on one registry hold separate entries for the same
// keys instead of replacing each other's.
HotKey make(PhysicalKey key, HotKeyModifier modifier) {
  return HotKey{
      QUuid::createUuid().toString(QUuid::WithoutBraces), key, {modifier}, HotKeyScope::inapp};
}
}  // namespace

HotKeysService::HotKeysService(HotkeyRegistry& registry)
    : m_registry(registry),
      m_print(make(PhysicalKey::enter, HotKeyModifier::control)),
      m_makeOrder(make(PhysicalKey::enter, HotKeyModifier::shift)),
      m_lockScreen(make(PhysicalKey::keyK, HotKeyModifier::meta)),
      m_toggleTheme(make(PhysicalKey::keyT, HotKeyModifier::meta)) {}

const HotKey& HotKeysService::hotKeyOf(HotKeyAction action) const {
  switch (action) {
    case HotKeyAction::makeOrder:
      return m_makeOrder;
    case HotKeyAction::lockScreen:
      return m_lockScreen;
    case HotKeyAction::toggleTheme:
      return m_toggleTheme;
    case HotKeyAction::print:
      break;
  }
  return m_print;
}

HotKeyToken HotKeysService::bind(HotKeyAction action, Handler handler) {
  const HotKey& hotKey = hotKeyOf(action);
  return HotKeyToken{hotKey.identifier, m_registry.registerHotKey(hotKey, std::move(handler))};
}

void HotKeysService::unbind(const HotKeyToken& token) {
  if (!token.isValid()) return;
  // Identifiers are unique, so at most one hotkey matches; a token from another service matches
  // none. The registry then compares the serial.
  for (const HotKey* hotKey : {&m_print, &m_makeOrder, &m_lockScreen, &m_toggleTheme})
    if (hotKey->identifier == token.identifier) m_registry.unregisterHotKey(*hotKey, token.serial);
}

// A QCoro task starts running when called and nothing here suspends, so the handler is registered
// by the time the call returns, awaited or not.
QCoro::Task<> HotKeysService::add(const HotKey& hotKey, Handler handler) {
  m_registry.registerHotKey(hotKey, std::move(handler));
  co_return;
}

// Removes whatever is bound to the hotkey at the moment, including a binding that a newer screen
// made through `bind`.
QCoro::Task<> HotKeysService::remove(const HotKey& hotKey) {
  m_registry.unregisterHotKey(hotKey);
  co_return;
}

QCoro::Task<> HotKeysService::registerPrintHotkey(Handler h) { return add(m_print, std::move(h)); }
QCoro::Task<> HotKeysService::registerMakeOrderHotkey(Handler h) {
  return add(m_makeOrder, std::move(h));
}
QCoro::Task<> HotKeysService::registerLockScreenHotkey(Handler h) {
  return add(m_lockScreen, std::move(h));
}
QCoro::Task<> HotKeysService::registerToggleThemeHotkey(Handler h) {
  return add(m_toggleTheme, std::move(h));
}
QCoro::Task<> HotKeysService::unregisterPrintHotkey() { return remove(m_print); }
QCoro::Task<> HotKeysService::unregisterMakeOrderHotkey() { return remove(m_makeOrder); }
QCoro::Task<> HotKeysService::unregisterLockScreenHotkey() { return remove(m_lockScreen); }
QCoro::Task<> HotKeysService::unregisterToggleThemeHotkey() { return remove(m_toggleTheme); }

}  // namespace kelvu
