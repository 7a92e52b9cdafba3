#pragma once
// In-application keyboard shortcuts: a key with an exact set of modifiers, matched against the
// key events that reach the application's windows (so only while it has the focus). A matched
// press, its auto-repeats and its release never reach the focused control.

#include <QHash>
#include <QKeyEvent>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <functional>

#include "core/value_text.h"

namespace kelvu {

// Keys by their place on the keyboard, so that a Cyrillic layout still finds K and T.
enum class PhysicalKey { enter, keyK, keyT };
enum class HotKeyModifier { control, shift, alt, meta };
enum class HotKeyScope { inapp, system };

struct HotKey {
  QString identifier;
  PhysicalKey key = PhysicalKey::enter;
  QList<HotKeyModifier> modifiers;
  HotKeyScope scope = HotKeyScope::inapp;
  bool operator==(const HotKey&) const = default;
  KELVU_VALUE_TEXT("HotKey", identifier, key, modifiers, scope)
};

class HotkeyRegistry : public QObject {
  Q_OBJECT
 public:
  using Handler = std::function<void(const HotKey&)>;

  // The application's registry; it watches every window of the process.
  static HotkeyRegistry& instance();
  // A registry that watches the application's key events from its construction.
  HotkeyRegistry();
  ~HotkeyRegistry() override;

  // A new registration of the same identifier replaces the handler. Gives the registration's
  // token, which no other registration of this registry shares.
  quint64 registerHotKey(const HotKey& hotKey, Handler handler);
  void unregisterHotKey(const HotKey& hotKey);
  // Removes the binding only while it is still the one the token was given for: a screen that
  // closes after a newer screen took the same shortcut leaves the newer one bound. False when
  // nothing was removed.
  bool unregisterHotKey(const HotKey& hotKey, quint64 token);
  void unregisterAll();
  bool isRegistered(const HotKey& hotKey) const { return m_entries.contains(hotKey.identifier); }
  // While suspended no key is taken: the passcode lock holds every hotkey back.
  void setSuspended(bool suspended) { m_suspended = suspended; }
  bool isSuspended() const { return m_suspended; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  struct Entry {
    HotKey hotKey;
    Handler handler;
    quint64 token = 0;
  };
  QList<Entry> matching(const QKeyEvent* event) const;
  QHash<QString, Entry> m_entries;
  QSet<int> m_held;  // keys whose press was taken; their repeats and release are taken too
  quint64 m_nextToken = 1;
  bool m_suspended = false;
};

}  // namespace kelvu
