#pragma once
// The application's four shortcuts; the screens that handle them register and unregister them.

#include <qcoro/qcorotask.h>

#include "presentation/hotkeys/hotkey_registry.h"

namespace kelvu {

enum class HotKeyAction { print, makeOrder, lockScreen, toggleTheme };

// One screen's binding of a shortcut; default-constructed it binds nothing.
struct HotKeyToken {
  QString identifier;
  quint64 serial = 0;
  bool isValid() const { return serial != 0; }
  bool operator==(const HotKeyToken&) const = default;
};

class HotKeysService {
 public:
  using Handler = HotkeyRegistry::Handler;

  explicit HotKeysService(HotkeyRegistry& registry = HotkeyRegistry::instance());

  const HotKey& printHotKey() const { return m_print; }
  const HotKey& makeOrderHotKey() const { return m_makeOrder; }
  const HotKey& lockScreenHotKey() const { return m_lockScreen; }
  const HotKey& toggleThemeHotKey() const { return m_toggleTheme; }
  const HotKey& hotKeyOf(HotKeyAction action) const;

  // Binds the shortcut to the handler in place of any earlier binding, and gives the token
  // that removes exactly this binding.
  HotKeyToken bind(HotKeyAction action, Handler handler);
  // Removes the binding the token was given for, unless a newer one replaced it.
  void unbind(const HotKeyToken& token);

  QCoro::Task<> registerPrintHotkey(Handler handler);        // Control+Enter
  QCoro::Task<> registerMakeOrderHotkey(Handler handler);    // Shift+Enter
  QCoro::Task<> registerLockScreenHotkey(Handler handler);   // Meta+K
  QCoro::Task<> registerToggleThemeHotkey(Handler handler);  // Meta+T
  QCoro::Task<> unregisterPrintHotkey();
  QCoro::Task<> unregisterMakeOrderHotkey();
  QCoro::Task<> unregisterLockScreenHotkey();
  QCoro::Task<> unregisterToggleThemeHotkey();

 private:
  QCoro::Task<> add(const HotKey& hotKey, Handler handler);
  QCoro::Task<> remove(const HotKey& hotKey);
  HotkeyRegistry& m_registry;
  HotKey m_print, m_makeOrder, m_lockScreen, m_toggleTheme;
};

}  // namespace kelvu
