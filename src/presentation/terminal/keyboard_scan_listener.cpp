#include "presentation/terminal/keyboard_scan_listener.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QHash>
#include <QQuickItem>
#include <QQuickWindow>
#include <algorithm>

namespace kelvu {

namespace {

// The Windows virtual-key code of the key that types this character on a US layout, shifted
// or not, for the keys other than letters, digits and the space bar.
int virtualKeyOfPunctuation(int key) {
  static const QHash<int, int> codes = {
      {';', 0xBA}, {':', 0xBA}, {'=', 0xBB},  {'+', 0xBB}, {',', 0xBC}, {'<', 0xBC}, {'-', 0xBD},
      {'_', 0xBD}, {'.', 0xBE}, {'>', 0xBE},  {'/', 0xBF}, {'?', 0xBF}, {'`', 0xC0}, {'~', 0xC0},
      {'[', 0xDB}, {'{', 0xDB}, {'\\', 0xDC}, {'|', 0xDC}, {']', 0xDD}, {'}', 0xDD}, {'\'', 0xDE},
      {'"', 0xDE}, {'!', '1'},  {'@', '2'},   {'#', '3'},  {'$', '4'},  {'%', '5'},  {'^', '6'},
      {'&', '7'},  {'*', '8'},  {'(', '9'},   {')', '0'}};
  return codes.value(key, 0);
}

// The character a US layout types with the key at this X11 hardware code (evdev code + 8), for
// layouts whose letters are not Latin.
int usKeyOfX11Code(quint32 code) {
  static const char* const rows[] = {"1234567890-=", "qwertyuiop[]", "asdfghjkl;'`", "zxcvbnm,./"};
  static const quint32 firsts[] = {10, 24, 38, 52};
  for (int r = 0; r < 4; ++r) {
    const auto len = quint32(qstrlen(rows[r]));
    if (code >= firsts[r] && code < firsts[r] + len)
      return QChar::fromLatin1(rows[r][code - firsts[r]]).toUpper().unicode();
  }
  if (code == 49) return '`';
  if (code == 65) return ' ';
  return 0;
}

}  // namespace

KeyboardScanListener::KeyboardScanListener(QObject* parent) : QObject(parent) { m_elapsed.start(); }

KeyboardScanListener::~KeyboardScanListener() { stop(); }

void KeyboardScanListener::start() {
  auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
  if (m_started || !app) return;
  // Keys go to the window with the focus; a window that gets it later is observed from then.
  for (QWindow* window : QGuiApplication::topLevelWindows()) observe(window);
  m_focusWatch = connect(app, &QGuiApplication::focusWindowChanged, this,
                         [this](QWindow* window) { observe(window); });
  // The last application filter installed sees the events first.
  app->installEventFilter(&m_keyTimes);
  m_started = true;
}

void KeyboardScanListener::observe(QWindow* window) {
  if (!window || m_windows.contains(window)) return;
  m_windows.removeAll(nullptr);
  window->installEventFilter(this);
  m_windows.append(window);
}

void KeyboardScanListener::stop() {
  if (!m_started) return;
  disconnect(m_focusWatch);
  for (const auto& window : std::as_const(m_windows))
    if (window) window->removeEventFilter(this);
  m_windows.clear();
  if (auto* app = QCoreApplication::instance()) app->removeEventFilter(&m_keyTimes);
  m_seenKeys.clear();
  m_started = false;
  m_buffer.clear();
}

bool KeyboardScanListener::KeyTimes::eventFilter(QObject*, QEvent* event) {
  if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease) return false;
  const auto* e = static_cast<QKeyEvent*>(event);
  // Only the window system's own events: the copies the accessibility layer posts later come
  // through here again, without a time.
  if (!e->spontaneous() || e->timestamp() == 0) return false;
  auto& seen = m_listener.m_seenKeys;
  // Keys a screen reader kept for itself never reach a window; their notes are dropped as later
  // keys are matched, and a bounded list keeps the rest from piling up.
  static constexpr size_t kKept = 256;
  if (seen.size() == kKept) seen.pop_front();
  seen.push_back({e->type(), e->key(), e->nativeScanCode(), ulong(e->timestamp())});
  return false;
}

std::unique_ptr<QKeyEvent> KeyboardScanListener::timedCopy(const QKeyEvent& e) {
  const auto same = [&](const SeenKey& k) {
    return k.type == e.type() && k.key == e.key() && k.scanCode == e.nativeScanCode();
  };
  const auto it = std::find_if(m_seenKeys.begin(), m_seenKeys.end(), same);
  if (e.timestamp() != 0) {
    // The original itself, nothing held it back: its note has served.
    if (it != m_seenKeys.end() && it->timestamp == e.timestamp())
      m_seenKeys.erase(m_seenKeys.begin(), it + 1);
    return nullptr;
  }
  if (it == m_seenKeys.end()) {
    // A key without a time whose original was not seen: a filter installed since (a screen
    // reader that started after the till) sees the originals first. Ours goes ahead of it again,
    // for the keys to come.
    if (auto* app = QCoreApplication::instance(); app && m_started)
      app->installEventFilter(&m_keyTimes);
    return nullptr;
  }
  // The copies come in the order of their originals: the notes before this one were of keys
  // that never came.
  std::unique_ptr<QKeyEvent> copy(e.clone());
  copy->setTimestamp(it->timestamp);
  m_seenKeys.erase(m_seenKeys.begin(), it + 1);
  return copy;
}

qint64 KeyboardScanListener::now() const { return m_clock ? m_clock() : m_elapsed.elapsed(); }

QChar KeyboardScanListener::characterOf(const QKeyEvent& e) {
  if (e.modifiers() & Qt::KeypadModifier) return {};
  int key = e.key();
  if (key > 0xFF && key < 0x01000000) {
    // A letter of another script: the key's place on the keyboard says what a scanner meant.
    if (QGuiApplication::platformName() == QLatin1String("xcb"))
      key = usKeyOfX11Code(e.nativeScanCode());
    else if (QGuiApplication::platformName() == QLatin1String("windows"))
      return e.nativeVirtualKey() > 0 && e.nativeVirtualKey() <= 0xFF
                 ? QChar(char16_t(e.nativeVirtualKey()))
                 : QChar();
    else
      return {};
  }
  if (key <= 0 || key > 0xFF) return {};
  if (key >= 'a' && key <= 'z') key -= 'a' - 'A';
  if ((key >= 'A' && key <= 'Z') || (key >= '0' && key <= '9') || key == ' ')
    return QChar(char16_t(key));
  if (key >= 0xC0 && key <= 0xFF) return QChar(char16_t(key));  // Latin-1 letters as typed
  const int code = virtualKeyOfPunctuation(key);
  return code ? QChar(char16_t(code)) : QChar();
}

bool KeyboardScanListener::isEnter(const QKeyEvent& e) {
  return e.key() == Qt::Key_Return || e.key() == Qt::Key_Enter;
}

void KeyboardScanListener::keyReleased(const QKeyEvent& e) {
  // Shortcuts are not scans.
  if (e.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) return;
  const bool enter = isEnter(e);
  // Shift keeps the scan going (scanners press it for capitals) but adds nothing: a character
  // for it would end up inside the code and no code would match.
  const bool shift = e.key() == Qt::Key_Shift;
  const QChar c = (enter || shift) ? QChar() : characterOf(e);
  if (!enter && !shift && c.isNull()) return;

  // The window system's time of the key, where it gives one: the time the key is handled here
  // can lag by a whole search and redraw when the keys also go into a field, which would break
  // a scan into pieces.
  const bool stamped = e.timestamp() != 0;
  const qint64 at = stamped ? qint64(e.timestamp()) : now();
  if (m_lastKeyAt >= 0 && (stamped != m_lastKeyStamped || at - m_lastKeyAt > kBufferMs))
    m_buffer.clear();
  m_lastKeyAt = at;
  m_lastKeyStamped = stamped;
  if (enter) {
    const QString text = m_buffer;
    m_buffer.clear();
    emit scanned(text);
    return;
  }
  if (!c.isNull()) m_buffer.append(c);
}

bool KeyboardScanListener::isInDialog(QObject* item) {
  for (auto* i = qobject_cast<QQuickItem*>(item); i; i = i->parentItem())
    if (i->inherits("QQuickOverlay") || i->inherits("QQuickPopupItem")) return true;
  return false;
}

void KeyboardScanListener::takeSnapshot(QObject* focus) {
  if (!focus) return;
  for (const auto& s : std::as_const(m_snapshots))
    if (s.field == focus) return;
  const auto* meta = focus->metaObject();
  if (meta->indexOfProperty("text") < 0 || meta->indexOfProperty("cursorPosition") < 0) return;
  m_snapshots.append(
      {focus, focus->property("text").toString(), focus->property("cursorPosition").toInt()});
}

void KeyboardScanListener::restoreSnapshots() {
  for (const auto& s : std::as_const(m_snapshots)) {
    if (!s.field) continue;
    if (s.field->property("text").toString() != s.text) s.field->setProperty("text", s.text);
    s.field->setProperty("cursorPosition", s.cursor);
  }
  m_snapshots.clear();
}

bool KeyboardScanListener::keyPressed(QObject* focus, const QKeyEvent& e) {
  if (e.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) return false;
  const bool enter = isEnter(e);
  const bool shift = e.key() == Qt::Key_Shift;
  const QChar c = (enter || shift) ? QChar() : characterOf(e);
  if (!enter && !shift && c.isNull()) return false;
  const bool stamped = e.timestamp() != 0;
  const qint64 at = stamped ? qint64(e.timestamp()) : now();
  // A key from another clock (one that runs backwards from here) starts a new burst.
  const bool continues = m_lastPressAt >= 0 && stamped == m_lastPressStamped &&
                         at >= m_lastPressAt && at - m_lastPressAt <= kBufferMs;
  const bool atScannerPace = continues && at - m_lastPressAt <= kScannerKeyMs;
  m_lastPressAt = at;
  m_lastPressStamped = stamped;
  if (enter) {
    // Typing at a person's pace keeps its Enter and its text, also when quick enough to make a
    // scan: the form then takes what was typed.
    const bool guarded =
        continues && m_pressChars >= kGuardedScanLength && m_burstAtScannerPace && atScannerPace;
    m_lastScanGuarded = continues && m_pressChars > 0 && guarded;
    m_lastScanInDialog = continues && m_pressChars > 0 ? m_burstInDialog : isInDialog(focus);
    m_pressChars = 0;
    if (!guarded) {
      m_snapshots.clear();
      return false;
    }
    // The fields hold what they held before the scan; the Enter reaches nothing.
    restoreSnapshots();
    m_swallowEnterRelease = true;
    return true;
  }
  if (!continues) {
    m_pressChars = 0;
    m_burstAtScannerPace = true;
    m_snapshots.clear();
    m_burstInDialog = isInDialog(focus);
  } else if (!atScannerPace) {
    m_burstAtScannerPace = false;
  }
  // A dialog closing in the middle of a burst hands the focus on (a receipt closed just before
  // the next scan gives it to the search field): that field is kept too.
  takeSnapshot(focus);
  if (!c.isNull()) ++m_pressChars;
  return false;
}

bool KeyboardScanListener::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease) return false;
  const auto* original = static_cast<QKeyEvent*>(event);
  const auto timed = timedCopy(*original);
  const QKeyEvent* e = timed ? timed.get() : original;
  if (event->type() == QEvent::KeyPress) {
    if (e->isAutoRepeat()) return false;
    auto* window = qobject_cast<QQuickWindow*>(watched);
    return keyPressed(window ? window->activeFocusItem() : nullptr, *e);
  }
  if (event->type() == QEvent::KeyRelease) {
    if (e->isAutoRepeat()) return false;
    keyReleased(*e);
    if (m_swallowEnterRelease && isEnter(*e)) {
      m_swallowEnterRelease = false;
      return true;
    }
  }
  return false;
}

}  // namespace kelvu

#include "moc_keyboard_scan_listener.cpp"
