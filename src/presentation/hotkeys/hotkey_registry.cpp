/*
 * Filters the application's key events and runs the handlers whose key and modifiers match. For
 * Control+Enter, the shortcut override is claimed first, the window's key press then runs the
 * handler and marks the key as held, and repeats and the release are swallowed until the mark is
 * cleared. Registrations are stored by identifier, and a running token tells a current one from
 * one it replaced.
 */
#include "presentation/hotkeys/hotkey_registry.h"

#include <QGuiApplication>
#include <QKeyEvent>

#include "presentation/widgets/key_gate.h"

namespace kelvu {

namespace {

// Hardware codes of the keys that carry K and T on a US layout.
struct ScanCodes {
  quint32 k, t;
};
// The evdev codes of K and T are 37 and 20, hence 45 and 28 under xcb. On other platforms the
// match rests on Qt's key value alone.
std::optional<ScanCodes> platformScanCodes() {
  const QString platform = QGuiApplication::platformName();
  if (platform == QStringLiteral("xcb")) return ScanCodes{45, 28};  // evdev code + 8
  if (platform == QStringLiteral("windows")) return ScanCodes{0x25, 0x14};
  return std::nullopt;
}

bool keyMatches(PhysicalKey key, const QKeyEvent* e) {
  // Worked out once, at the first key compared, when the platform is already known.
  static const auto codes = platformScanCodes();
  switch (key) {
    case PhysicalKey::enter:
      return e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter;
    case PhysicalKey::keyK:
      return e->key() == Qt::Key_K || (codes && e->nativeScanCode() == codes->k);
    case PhysicalKey::keyT:
      return e->key() == Qt::Key_T || (codes && e->nativeScanCode() == codes->t);
  }
  return false;
}

Qt::KeyboardModifiers wanted(const QList<HotKeyModifier>& modifiers) {
  Qt::KeyboardModifiers m;
  for (auto mod : modifiers) {
    switch (mod) {
      case HotKeyModifier::control:
        m |= Qt::ControlModifier;
        break;
      case HotKeyModifier::shift:
        m |= Qt::ShiftModifier;
        break;
      case HotKeyModifier::alt:
        m |= Qt::AltModifier;
        break;
      case HotKeyModifier::meta:
        m |= Qt::MetaModifier;
        break;
    }
  }
  return m;
}

// Masking with these drops flags such as the keypad one, so Control with the keypad's Enter still
// matches. The comparison is exact: Control+Shift+Enter matches neither Control+Enter nor
// Shift+Enter.
constexpr Qt::KeyboardModifiers kModifierKeys =
    Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier | Qt::MetaModifier;

}  // namespace

HotkeyRegistry& HotkeyRegistry::instance() {
  static HotkeyRegistry* registry = new HotkeyRegistry();  // lives as long as the process
  return *registry;
}

HotkeyRegistry::HotkeyRegistry() {
  // The filter is installed only if the application object already exists; a registry constructed
  // earlier would see no keys.
  if (auto* app = QCoreApplication::instance()) app->installEventFilter(this);
}

HotkeyRegistry::~HotkeyRegistry() {
  if (auto* app = QCoreApplication::instance()) app->removeEventFilter(this);
}

quint64 HotkeyRegistry::registerHotKey(const HotKey& hotKey, Handler handler) {
  const quint64 token = m_nextToken++;
  m_entries.insert(hotKey.identifier, Entry{hotKey, std::move(handler), token});
  return token;
}

void HotkeyRegistry::unregisterHotKey(const HotKey& hotKey) { m_entries.remove(hotKey.identifier); }

bool HotkeyRegistry::unregisterHotKey(const HotKey& hotKey, quint64 token) {
  const auto it = m_entries.constFind(hotKey.identifier);
  if (it == m_entries.cend() || it->token != token) return false;
  m_entries.erase(it);
  return true;
}

void HotkeyRegistry::unregisterAll() {
  m_entries.clear();
  m_held.clear();
}

// Returns copies, so a handler may register or unregister hotkeys while the caller is still going
// through the list. Different identifiers with the same keys are all found, in no set order.
QList<HotkeyRegistry::Entry> HotkeyRegistry::matching(const QKeyEvent* e) const {
  QList<Entry> found;
  if (m_suspended) return found;
  const auto held = e->modifiers() & kModifierKeys;
  for (const auto& entry : m_entries)
    if (entry.hotKey.scope == HotKeyScope::inapp && keyMatches(entry.hotKey.key, e) &&
        held == wanted(entry.hotKey.modifiers))
      found.append(entry);
  return found;
}

bool HotkeyRegistry::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::ShortcutOverride: {
      // Claim the keys for the key press, so that no other shortcut takes them first.
      auto* e = static_cast<QKeyEvent*>(event);
      if (!matching(e).isEmpty() || m_held.contains(e->key())) {
        e->accept();
        return true;
      }
      return false;
    }
    case QEvent::KeyPress: {
      // Each press reaches the window first and then its items; only the window's copy counts.
      if (!watched->isWindowType()) return false;
      auto* e = static_cast<QKeyEvent*>(event);
      // A held key stays taken even if its handler has since removed the shortcut or the registry
      // was suspended.
      if (e->isAutoRepeat() && m_held.contains(e->key())) return true;
      const auto found = matching(e);
      if (found.isEmpty()) return false;
      // The keys typed before it, which the key gate may still hold back, come first.
      KeyGate::instance().handOn();
      // Marked before the handlers run: one that opens a nested event loop may receive the release
      // inside it, and marking afterwards would leave the key held.
      m_held.insert(e->key());
      if (!e->isAutoRepeat())
        for (const auto& entry : found) entry.handler(entry.hotKey);
      return true;
    }
    case QEvent::KeyRelease: {
      if (!watched->isWindowType()) return false;
      auto* e = static_cast<QKeyEvent*>(event);
      // Some platforms send a release with each repeat; the mark must outlast those.
      if (e->isAutoRepeat()) return m_held.contains(e->key());
      // `remove` reports whether the key was marked, so a release is swallowed exactly when its
      // press was.
      return m_held.remove(e->key());
    }
    default:
      return false;
  }
}

}  // namespace kelvu

#include "moc_hotkey_registry.cpp"
