#include "presentation/widgets/key_gate.h"

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QHash>
#include <algorithm>
#include <utility>

#ifdef KELVU_WITH_XCB
#include <xcb/xcb.h>
#endif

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

// One round trip to the X server at a time: a client message the application sends to one of
// its own windows, which the server queues behind every key it has sent it so far.
class KeyGate::WindowMark : public QAbstractNativeEventFilter {
 public:
  explicit WindowMark(KeyGate& gate) : m_gate(gate) {}
  ~WindowMark() override { uninstall(); }

  // Whether a round trip can go through this window (on X11, once it has a window of its own).
  static bool possible(QWindow* window) {
#ifdef KELVU_WITH_XCB
    return window && window->handle() && connection();
#else
    Q_UNUSED(window)
    return false;
#endif
  }
  bool pending() const { return m_pending; }
  qint64 sentAt() const { return m_sentAt; }
  // When the last mark that came back was sent; -1 before any.
  qint64 answeredSince() const { return m_answered; }

  void send(QWindow* window, qint64 at) {
#ifdef KELVU_WITH_XCB
    xcb_connection_t* c = connection();
    if (!m_atom) {
      static const char kName[] = "_KELVU_KEY_GATE_MARK";
      const auto cookie = xcb_intern_atom(c, 0, sizeof kName - 1, kName);
      if (auto* reply = xcb_intern_atom_reply(c, cookie, nullptr)) {
        m_atom = reply->atom;
        std::free(reply);
      }
    }
    if (!m_installed) {
      QCoreApplication::instance()->installNativeEventFilter(this);
      m_installed = true;
    }
    xcb_client_message_event_t mark{};
    mark.response_type = XCB_CLIENT_MESSAGE;
    mark.format = 32;
    mark.window = xcb_window_t(window->winId());
    mark.type = m_atom;
    mark.data.data32[0] = ++m_sequence;
    // No event mask: the server hands it to the client that made the window, this one.
    xcb_send_event(c, 0, mark.window, XCB_EVENT_MASK_NO_EVENT,
                   reinterpret_cast<const char*>(&mark));
    xcb_flush(c);
#else
    Q_UNUSED(window)
#endif
    m_pending = true;
    m_sentAt = at;
  }
  // The mark is not coming back (its window went): taken as answered.
  void giveUp() {
    m_pending = false;
    m_answered = m_sentAt;
  }
  void uninstall() {
    if (m_installed && QCoreApplication::instance())
      QCoreApplication::instance()->removeNativeEventFilter(this);
    m_installed = false;
    m_pending = false;
  }

  bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
#ifdef KELVU_WITH_XCB
    if (type != "xcb_generic_event_t") return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    if ((event->response_type & 0x7f) != XCB_CLIENT_MESSAGE) return false;
    const auto* mark = reinterpret_cast<const xcb_client_message_event_t*>(event);
    if (!m_atom || mark->type != m_atom) return false;
    if (m_pending && mark->data.data32[0] == m_sequence) {
      m_pending = false;
      m_answered = m_sentAt;
      // The keys ahead of it are handed to their windows in this same turn of the event loop:
      // the burst is judged after them.
      QMetaObject::invokeMethod(
          &m_gate, [gate = QPointer<KeyGate>(&m_gate)] { if (gate) gate->settle(); },
          Qt::QueuedConnection);
    }
    return true;
#else
    Q_UNUSED(type)
    Q_UNUSED(message)
    return false;
#endif
  }

 private:
#ifdef KELVU_WITH_XCB
  static xcb_connection_t* connection() {
    auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    auto* x11 = app ? app->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
  }
  xcb_atom_t m_atom = 0;
#endif
  KeyGate& m_gate;
  bool m_installed = false;
  bool m_pending = false;
  quint32 m_sequence = 0;
  qint64 m_sentAt = 0;
  qint64 m_answered = -1;
};

KeyGate& KeyGate::instance() {
  static KeyGate* gate = new KeyGate;  // lives as long as the process
  return *gate;
}

KeyGate::KeyGate() : m_mark(std::make_unique<WindowMark>(*this)) {
  m_elapsed.start();
  m_silence.setSingleShot(true);
  // A coarse timer may fire a twentieth early: the end of a scanner's interval is a deadline.
  m_silence.setTimerType(Qt::PreciseTimer);
  connect(&m_silence, &QTimer::timeout, this, &KeyGate::settle);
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
  m_mark->uninstall();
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

KeyGate::Kind KeyGate::kindOf(const QKeyEvent& e, bool repeat) {
  // A key held down repeats at a scanner's pace.
  if (repeat) return Kind::other;
  // Scanners press Shift for capitals, and some Caps Lock or Num Lock around the keys that need
  // them: they keep a burst going but add nothing to the code.
  switch (e.key()) {
    case Qt::Key_Shift:
    case Qt::Key_AltGr:
    case Qt::Key_Mode_switch:
    case Qt::Key_CapsLock:
    case Qt::Key_NumLock:
    case Qt::Key_ScrollLock:
      return Kind::modifier;
    default:
      break;
  }
  // Shortcuts are no scanner's.
  if (e.modifiers() & kShortcutModifiers) return Kind::other;
  if (isEnter(e) || isTab(e)) return Kind::end;
  return characterOf(e).isNull() ? Kind::other : Kind::character;
}

bool KeyGate::take(QWindow* window, const QKeyEvent& e) {
  // The window system's time of the key, where it gives one: the time the key is handled here
  // can lag by a whole search and redraw, which would break a scan into pieces.
  const qint64 arrivedNow = now();
  const std::optional<Typed> arrival = m_arrivals.take(e);
  Typed typed{arrivedNow, false, arrivedNow};
  if (e.timestamp() != 0)
    typed = {timeOfStamp(e.timestamp()), true, arrival ? arrival->arrived : arrivedNow};
  else if (arrival)
    typed = *arrival;
  typed.repeat = repeats(e, typed);
  if (e.type() == QEvent::KeyPress) return takePress(window, e, typed);
  return takeRelease(window, e, typed);
}

qint64 KeyGate::timeOfStamp(quint64 stamp) {
  const auto low = quint32(stamp);
  // The difference of two 32-bit times, read as signed, is right across the wrap.
  m_lastStampTime = m_lastStampTime ? *m_lastStampTime + qint32(low - m_lastStamp) : qint64(low);
  m_lastStamp = low;
  return *m_lastStampTime;
}

bool KeyGate::repeats(const QKeyEvent& e, const Typed& typed) {
  const auto pressed = m_pressed.constFind(e.key());
  // The window system reads a release and a press of one key close together as the key held
  // down, and a scanner typing "00" sends just that: a key is held down only once it has been
  // down longer than keyboards wait before they repeat it.
  const bool repeat = e.isAutoRepeat() &&
                      (pressed == m_pressed.cend() || !typedWithin(*pressed, typed, kHeldKeyMs));
  if (e.type() == QEvent::KeyPress && !repeat) m_pressed.insert(e.key(), typed);
  return repeat;
}

bool KeyGate::takePress(QWindow* window, const QKeyEvent& e, Typed typed) {
  // A key pressed again lost its release on the way (another window took it).
  m_dropped.removeAll(idOf(e));
  const Kind kind = kindOf(e, typed.repeat);
  if (holding()) {
    // A key from another clock (one that runs backwards from here) starts a new burst.
    const bool continues = typedWithin(m_last, typed, kScannerKeyMs);
    if (kind == Kind::other) {
      // No scanner sends it: what came before it is a person's, and reaches the window first.
      handOn();
    } else if (!continues) {
      silence();
    } else if (kind == Kind::end) {
      if (m_chars >= kScanLength && isScan()) {
        dropRelease(e);
        scan(m_code);
        return true;
      }
      // Typing: a scanner's code after a person's key or within a broken scan's second, or the
      // short tail of a code whose scanner stalled.
      const bool scanners = m_chars >= kScanLength || followsScannersKeys(m_first);
      handOn();
      if (scanners) return dropEnd(window, e, typed);
    } else {
      hold(window, e, typed, true);
      return true;
    }
  }
  // An Enter or a Tab after a stall belongs to the scanner's keys before it, however long ago
  // within their second.
  if (kind == Kind::end && typedWithin(m_scannersKeysAt, typed, kBrokenScanMs))
    return dropEnd(window, e, typed);
  // A key no scanner sends is a person's: an Enter after it is theirs too.
  if (kind == Kind::other) m_scannersKeysAt.reset();
  // No code begins with a space, an Enter, a Tab, a Shift or a lock key: those pass, as does any
  // key no scanner sends.
  if (kind != Kind::character || characterOf(e) == QLatin1Char(' ')) {
    noteTyped(window, e, typed);
    // What was typed ended with it: the next burst is judged on its own.
    if (kind == Kind::end) endTyping();
    return false;
  }
  hold(window, e, typed, true);
  return true;
}

bool KeyGate::takeRelease(QWindow* window, const QKeyEvent& e, Typed typed) {
  if (m_dropped.removeOne(idOf(e))) return true;
  if (!holding()) return false;
  if (typed.repeat) {
    handOn();
    return false;
  }
  // Behind the keys held back, whatever key it lets go: the window gets every key in order.
  hold(window, e, typed, m_burstKeys.removeOne(idOf(e)));
  return true;
}

void KeyGate::hold(QWindow* window, const QKeyEvent& e, Typed typed, bool ofBurst) {
  const bool first = !holding();
  m_held.append({window, std::shared_ptr<QKeyEvent>(e.clone()), typed, ofBurst});
  const qint64 lag = typed.arrived - typed.at;
  if (first) {
    m_first = typed;
    m_lag = lag;
  } else if (typed.stamped == m_last.stamped) {
    m_lag = std::min(m_lag, lag);
  }
  if (e.type() != QEvent::KeyPress) return;
  m_last = typed;
  m_burstWindow = window;
  m_burstKeys.append(idOf(e));
  ++m_presses;
  if (kindOf(e, false) == Kind::character) {
    const QChar c = characterOf(e);
    m_code.append(c);
    ++m_chars;
    m_endsWithSpace = c == QLatin1Char(' ');
  }
  m_silence.start(int(std::clamp<qint64>(intervalEnd() - now(), 0, kScannerKeyMs + kClockEdgeMs)));
}

qint64 KeyGate::intervalEnd() const {
  // A scanner's interval after the last key was typed, read on this clock.
  return m_last.at + m_lag + kScannerKeyMs + kClockEdgeMs;
}

bool KeyGate::isScan() const {
  // The rest of a code whose first keys reached a control as a person's is typing too: looked
  // up alone, it would find another product.
  return !typedWithin(m_personAt, m_first, kTypedCodeMs) && !followsABrokenBurst();
}

bool KeyGate::followsABrokenBurst() const {
  return typedWithin(m_brokenAt, m_first, kBrokenScanMs);
}

bool KeyGate::followsScannersKeys(const Typed& at) const {
  return typedWithin(m_scannersKeysAt, at, kBrokenScanMs);
}

bool KeyGate::dropEnd(QWindow* window, const QKeyEvent& e, const Typed& typed) {
  dropRelease(e);
  endTyping();
  // The keys before it may still make a typed code, for a place that takes one: only the key is
  // kept from the controls.
  noteTyped(window, e, typed, false);
  return true;
}

void KeyGate::dropRelease(const QKeyEvent& e) {
  m_dropped.append(idOf(e));
  while (m_dropped.size() > kDroppedKept) m_dropped.removeFirst();
}

void KeyGate::endTyping() {
  m_brokenAt.reset();
  m_scannersKeysAt.reset();
}

void KeyGate::settle() {
  if (!holding()) return;
  const qint64 end = intervalEnd();
  if (now() < end) {
    m_silence.start(int(end - now()));
    return;
  }
  // The interval is over on the window system's clock too (the burst's keys arrived no sooner
  // than they were typed), but a key typed within it may still be on its way to the program: the
  // window system is asked once more, and its answer comes behind any such key.
  if (m_mark->answeredSince() < end && WindowMark::possible(m_burstWindow)) {
    if (!m_mark->pending()) m_mark->send(m_burstWindow, now());
    const qint64 waited = now() - m_mark->sentAt();
    if (waited < kRoundTripLimitMs) {
      m_silence.start(int(kRoundTripLimitMs - waited));
      return;
    }
    m_mark->giveUp();
  }
  // Keys the window system handed over come first: a burst they continue is not over.
  const QPointer<KeyGate> self(this);
  const qint64 last = m_last.at;
  QCoreApplication::processEvents();
  if (!self || !holding() || m_last.at != last) return;
  // A key that arrived within the interval is still with a screen reader.
  if (m_arrivals.onItsWay(m_last, kScannerKeyMs)) {
    m_silence.start(5);
    return;
  }
  silence();
}

void KeyGate::silence() {
  if (!holding()) return;
  if (m_chars >= kSpaceEndedScanLength && m_endsWithSpace && isScan()) {
    scan(m_code.trimmed());
    return;
  }
  // Two keys or more within a scanner's interval, and none after them: a person's quick keys,
  // or the head of a code whose scanner stalled. A scan's length of them is a scanner's, and so
  // is what follows them within their second (its tail).
  const Typed last = m_last;
  const bool broken = m_presses > 1;
  const bool scanners = m_chars >= kScanLength || followsScannersKeys(m_first);
  handOn();
  if (broken) m_brokenAt = last;
  if (scanners) m_scannersKeysAt = last;
}

void KeyGate::endBurst() {
  m_silence.stop();
  m_burstKeys.clear();
  m_code.clear();
  m_chars = 0;
  m_presses = 0;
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
  endTyping();
  // Its keys made no typed code either.
  m_typed.clear();
  m_typedAt.reset();
  // Releases of keys pressed before the burst reach the window, as their presses did.
  for (const Held& h : held)
    if (!h.ofBurst) deliver(h);
  emit scanned(window, code);
}

void KeyGate::deliver(const Held& held) {
  if (held.event->type() == QEvent::KeyPress) noteTyped(held.window, *held.event, held.typed);
  if (!held.window) return;
  replays().append(held.event.get());
  QCoreApplication::sendEvent(held.window, held.event.get());
  replays().removeOne(held.event.get());
}

void KeyGate::noteTyped(QWindow* window, const QKeyEvent& e, Typed at, bool delivered) {
  if (at.repeat || (e.modifiers() & kShortcutModifiers)) return;
  const bool enter = isEnter(e);
  const bool modifier = kindOf(e, false) == Kind::modifier;
  // A person's Tab moves the focus and makes no code.
  const QChar c = enter || modifier || isTab(e) ? QChar() : characterOf(e);
  if (!enter && !modifier && c.isNull()) return;
  if (!typedWithin(m_typedAt, at, kTypedCodeMs)) m_typed.clear();
  m_typedAt = at;
  if (enter) {
    const QString code = std::exchange(m_typed, {});
    if (code.isEmpty()) return;
    if (delivered) emit codeEnds(window);
    if (!m_typedInPart) emit typed(window, code);
    return;
  }
  if (c.isNull()) return;
  // The tail of a code whose head was typed before a stall is no code.
  if (m_typed.isEmpty()) m_typedInPart = typedWithin(m_brokenAt, at, kBrokenScanMs);
  m_typed.append(c);
  m_personAt = at;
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
  // The X server stamps every key it sends, 0 too once its clock wraps; elsewhere 0 is no time.
  static const bool everyKeyStamped = QGuiApplication::platformName() == QLatin1String("xcb");
  if (e->timestamp() == 0 && !everyKeyStamped) return false;
  m_keys.append(
      {e->type(), e->key(), e->nativeScanCode(), m_gate.timeOfStamp(e->timestamp()), m_gate.now()});
  // More than a whole burst's keys waiting means they went where no gate looks.
  constexpr qsizetype kKept = 128;
  if (m_keys.size() > kKept) m_keys.removeFirst();
  return false;
}

std::optional<KeyGate::Typed> KeyGate::ArrivalTimes::take(const QKeyEvent& event) {
  for (qsizetype i = 0; i < m_keys.size(); ++i) {
    const Arrival& k = m_keys.at(i);
    if (k.type != event.type() || k.key != event.key() || k.scanCode != event.nativeScanCode())
      continue;
    const Typed typed{k.at, true, k.arrived};
    m_keys.remove(0, i + 1);
    m_lastBack = m_gate.now();
    return typed;
  }
  return std::nullopt;
}

bool KeyGate::ArrivalTimes::onItsWay(const Typed& after, qint64 within) const {
  if (!after.stamped) return false;
  const qint64 now = m_gate.now();
  return std::any_of(m_keys.cbegin(), m_keys.cend(), [&](const Arrival& k) {
    return k.type == QEvent::KeyPress && typedWithin(after, {k.at, true, k.arrived}, within) &&
           now - std::max(k.arrived, m_lastBack) < kScreenReaderLimitMs;
  });
}

}  // namespace kelvu

#include "moc_key_gate.cpp"
