#include "presentation/widgets/key_gate.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QHash>
#include <utility>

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

// The character a numeric keypad's key types with Num Lock on, also when it is off and the key
// arrives as the move printed under its digit: a scanner typing on the keypad cannot know.
int keypadCharacter(int key) {
  if (key >= Qt::Key_0 && key <= Qt::Key_9) return key;
  switch (key) {
    case Qt::Key_Insert:
      return '0';
    case Qt::Key_End:
      return '1';
    case Qt::Key_Down:
      return '2';
    case Qt::Key_PageDown:
      return '3';
    case Qt::Key_Left:
      return '4';
    case Qt::Key_Clear:
      return '5';
    case Qt::Key_Right:
      return '6';
    case Qt::Key_Home:
      return '7';
    case Qt::Key_Up:
      return '8';
    case Qt::Key_PageUp:
      return '9';
    case Qt::Key_Delete:
    case Qt::Key_Period:
    case Qt::Key_Comma:
      return '.';
    case Qt::Key_Minus:
      return '-';
    default:
      return 0;
  }
}

constexpr Qt::KeyboardModifiers kShortcutModifiers =
    Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;

// The keys the gate is handing on now: they pass every gate on their way to their window.
QList<const QEvent*>& replays() {
  static QList<const QEvent*> events;
  return events;
}

// A scan's keys whose release has not come after this many more went where no gate looks.
constexpr qsizetype kDroppedKept = 64;

}  // namespace

KeyGate& KeyGate::instance() {
  static KeyGate* gate = new KeyGate;  // lives as long as the process
  return *gate;
}

KeyGate::KeyGate() {
  m_elapsed.start();
  m_silence.setSingleShot(true);
  m_silence.setInterval(int(kScannerKeyMs));
  connect(&m_silence, &QTimer::timeout, this, [this] {
    // Keys the window system handed over while the program was busy come first: a burst they
    // continue is not over (each of them started the wait again).
    const QPointer<KeyGate> self(this);
    QCoreApplication::processEvents();
    if (self && !m_silence.isActive()) silence();
  });
}

KeyGate::~KeyGate() { stop(); }

void KeyGate::start() {
  auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
  if (m_started || !app) return;
  m_arrivals.putFirst();
  // A screen reader that began listening since has its filter ahead of the arrivals'.
  m_focusWatch =
      connect(app, &QGuiApplication::focusWindowChanged, this, [this] { m_arrivals.putFirst(); });
  m_started = true;
}

void KeyGate::observe(QWindow* window) {
  if (!m_started || m_windows.contains(window)) return;
  m_windows.removeAll(nullptr);
  // Asked after the application's filters, the key that made the window known included.
  window->installEventFilter(this);
  m_windows.append(window);
}

void KeyGate::stop() {
  if (!m_started) return;
  // What a person typed last still reaches its control.
  handOn();
  disconnect(m_focusWatch);
  for (const auto& window : std::as_const(m_windows))
    if (window) window->removeEventFilter(this);
  m_windows.clear();
  m_arrivals.remove();
  m_dropped.clear();
  m_started = false;
}

qint64 KeyGate::now() const { return m_clock ? m_clock() : m_elapsed.elapsed(); }

QChar KeyGate::characterOf(const QKeyEvent& e) {
  if (e.modifiers() & Qt::KeypadModifier) {
    const int key = keypadCharacter(e.key());
    if (!key) return {};
    // As the main row's key of the same character reads.
    const int code = key >= '0' && key <= '9' ? key : virtualKeyOfPunctuation(key);
    return code ? QChar(char16_t(code)) : QChar();
  }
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

QString KeyGate::printed(const QString& code) {
  // Only the codes no letter shares: from 0xC0 on, characterOf() gives Latin-1 letters too.
  static const char kPunctuation[] = ";=,-./";
  QString out = code;
  for (QChar& c : out)
    if (c.unicode() >= 0xBA && c.unicode() <= 0xBF)
      c = QLatin1Char(kPunctuation[c.unicode() - 0xBA]);
  return out;
}

bool KeyGate::isEnter(const QKeyEvent& e) {
  return e.key() == Qt::Key_Return || e.key() == Qt::Key_Enter;
}

bool KeyGate::isTab(const QKeyEvent& e) {
  return e.key() == Qt::Key_Tab || e.key() == Qt::Key_Backtab;
}

KeyGate::Kind KeyGate::kindOf(const QKeyEvent& e) {
  // A key held down repeats at a scanner's pace; shortcuts are no scanner's.
  if (e.isAutoRepeat() || (e.modifiers() & kShortcutModifiers)) return Kind::other;
  if (isEnter(e) || isTab(e)) return Kind::end;
  // Scanners press Shift for capitals: it keeps a burst going but adds nothing to the code.
  if (e.key() == Qt::Key_Shift) return Kind::shift;
  return characterOf(e).isNull() ? Kind::other : Kind::character;
}

bool KeyGate::take(QWindow* window, const QKeyEvent& e) {
  // The window system's time of the key, where it gives one: the time the key is handled here
  // can lag by a whole search and redraw, which would break a scan into pieces.
  const ulong arrived = m_arrivals.take(e);
  const ulong stamp = e.timestamp() != 0 ? e.timestamp() : arrived;
  const bool stamped = stamp != 0;
  const qint64 at = stamped ? qint64(stamp) : now();
  if (e.type() == QEvent::KeyPress) return takePress(window, e, at, stamped);
  return takeRelease(window, e, at, stamped);
}

bool KeyGate::takePress(QWindow* window, const QKeyEvent& e, qint64 at, bool stamped) {
  // A key pressed again lost its release on the way (another window took it).
  m_dropped.removeAll(idOf(e));
  const Kind kind = kindOf(e);
  if (holding()) {
    // A key from another clock (one that runs backwards from here) starts a new burst.
    const bool continues =
        stamped == m_lastStamped && at >= m_lastAt && at - m_lastAt <= kScannerKeyMs;
    if (kind == Kind::other) {
      // No scanner sends it: what came before it is a person's, and reaches the window first.
      handOn();
    } else if (!continues) {
      silence();
    } else if (kind == Kind::end) {
      if (m_chars >= kScanLength) {
        m_dropped.append(idOf(e));
        scan(m_code);
        return true;
      }
      handOn();
    } else {
      hold(window, e, at, stamped, true);
      return true;
    }
  }
  // No code begins with a space, an Enter, a Tab or a Shift: those pass, as does any key no
  // scanner sends.
  if (kind != Kind::character || characterOf(e) == QLatin1Char(' ')) {
    noteTyped(window, e, at, stamped);
    return false;
  }
  hold(window, e, at, stamped, true);
  return true;
}

bool KeyGate::takeRelease(QWindow* window, const QKeyEvent& e, qint64 at, bool stamped) {
  if (m_dropped.removeOne(idOf(e))) return true;
  if (!holding()) return false;
  if (e.isAutoRepeat()) {
    handOn();
    return false;
  }
  // Behind the keys held back, whatever key it lets go: the window gets every key in order.
  hold(window, e, at, stamped, m_burstKeys.removeOne(idOf(e)));
  return true;
}

void KeyGate::hold(QWindow* window, const QKeyEvent& e, qint64 at, bool stamped, bool ofBurst) {
  m_held.append({window, std::shared_ptr<QKeyEvent>(e.clone()), at, stamped, ofBurst});
  if (e.type() != QEvent::KeyPress) return;
  m_lastAt = at;
  m_lastStamped = stamped;
  m_burstWindow = window;
  m_burstKeys.append(idOf(e));
  if (kindOf(e) == Kind::character) {
    const QChar c = characterOf(e);
    m_code.append(c);
    ++m_chars;
    m_endsWithSpace = c == QLatin1Char(' ');
  }
  m_silence.start();
}

void KeyGate::silence() {
  if (!holding()) return;
  if (m_chars >= kSpaceEndedScanLength && m_endsWithSpace)
    scan(m_code.trimmed());
  else
    handOn();
}

void KeyGate::endBurst() {
  m_silence.stop();
  m_burstKeys.clear();
  m_code.clear();
  m_chars = 0;
  m_endsWithSpace = false;
}

void KeyGate::handOn() {
  const QList<Held> held = std::exchange(m_held, {});
  endBurst();
  for (const Held& h : held) deliver(h);
}

void KeyGate::scan(QString code) {
  const QList<Held> held = std::exchange(m_held, {});
  // The keys still down are the scan's too: their releases are dropped when they come.
  m_dropped += m_burstKeys;
  while (m_dropped.size() > kDroppedKept) m_dropped.removeFirst();
  const QPointer<QWindow> window = m_burstWindow;
  endBurst();
  // Its keys made no typed code either.
  m_typed.clear();
  m_typedAt = -1;
  // Releases of keys pressed before the burst reach the window, as their presses did.
  for (const Held& h : held)
    if (!h.ofBurst) deliver(h);
  emit scanned(window, code);
}

void KeyGate::deliver(const Held& held) {
  if (held.event->type() == QEvent::KeyPress)
    noteTyped(held.window, *held.event, held.at, held.stamped);
  if (!held.window) return;
  replays().append(held.event.get());
  QCoreApplication::sendEvent(held.window, held.event.get());
  replays().removeOne(held.event.get());
}

void KeyGate::noteTyped(QWindow* window, const QKeyEvent& e, qint64 at, bool stamped) {
  if (e.isAutoRepeat() || (e.modifiers() & kShortcutModifiers)) return;
  const bool enter = isEnter(e);
  const bool shift = e.key() == Qt::Key_Shift;
  // A person's Tab moves the focus and makes no code.
  const QChar c = enter || shift || isTab(e) ? QChar() : characterOf(e);
  if (!enter && !shift && c.isNull()) return;
  if (m_typedAt >= 0 &&
      (stamped != m_typedStamped || at < m_typedAt || at - m_typedAt > kTypedCodeMs))
    m_typed.clear();
  m_typedAt = at;
  m_typedStamped = stamped;
  if (enter) {
    const QString code = std::exchange(m_typed, {});
    if (!code.isEmpty()) emit typed(window, code);
    return;
  }
  if (!c.isNull()) m_typed.append(c);
}

bool KeyGate::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease) return false;
  // Keys go only to a shown window; one that is not is no screen of the application.
  auto* window = qobject_cast<QWindow*>(watched);
  if (!window || !window->isVisible() || replays().contains(event)) return false;
  return take(window, *static_cast<QKeyEvent*>(event));
}

void KeyGate::ArrivalTimes::putFirst() {
  // Installed again, a filter goes ahead of the others.
  if (auto* app = QCoreApplication::instance()) app->installEventFilter(this);
}

void KeyGate::ArrivalTimes::remove() {
  if (auto* app = QCoreApplication::instance()) app->removeEventFilter(this);
  m_keys.clear();
}

bool KeyGate::ArrivalTimes::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
      break;
    case QEvent::MouseButtonPress:
    case QEvent::TouchBegin:
    case QEvent::TabletPress:
    case QEvent::InputMethod:
      // A press of the pointer, or an input method's text, comes after the keys typed before it.
      if (m_gate.holding()) m_gate.handOn();
      return false;
    default:
      return false;
  }
  // A key reaches its window first, and then the window hands it to its items.
  if (auto* window = qobject_cast<QWindow*>(watched)) m_gate.observe(window);
  if (!event->spontaneous()) return false;
  const auto* e = static_cast<QKeyEvent*>(event);
  if (e->timestamp() == 0) return false;
  m_keys.append({e->type(), e->key(), e->nativeScanCode(), e->timestamp()});
  // More than a whole burst's keys waiting means they went where no gate looks.
  constexpr qsizetype kKept = 128;
  if (m_keys.size() > kKept) m_keys.removeFirst();
  return false;
}

ulong KeyGate::ArrivalTimes::take(const QKeyEvent& event) {
  for (qsizetype i = 0; i < m_keys.size(); ++i) {
    const Arrival& k = m_keys.at(i);
    if (k.type != event.type() || k.key != event.key() || k.scanCode != event.nativeScanCode())
      continue;
    const ulong stamp = k.stamp;
    m_keys.remove(0, i + 1);
    return stamp;
  }
  return 0;
}

}  // namespace kelvu

#include "moc_key_gate.cpp"
