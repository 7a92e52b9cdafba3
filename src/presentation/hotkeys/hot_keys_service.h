#pragma once
// The application's four shortcuts; the screens that handle them register and unregister them.

#include <qcoro/qcorotask.h>

#include "presentation/hotkeys/hotkey_registry.h"

namespace kelvu {

class HotKeysService {
 public:
  using Handler = HotkeyRegistry::Handler;

  explicit HotKeysService(HotkeyRegistry& registry = HotkeyRegistry::instance());

  const HotKey& printHotKey() const { return m_print; }
  const HotKey& makeOrderHotKey() const { return m_makeOrder; }
  const HotKey& lockScreenHotKey() const { return m_lockScreen; }
  const HotKey& toggleThemeHotKey() const { return m_toggleTheme; }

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
