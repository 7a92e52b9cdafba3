#include "presentation/terminal/keyboard_scan_listener.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QHash>
#include <QQuickItem>
#include <QQuickWindow>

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

// A field the focused item types into: a scan's keys there are given back, and a space there
// types a space rather than pressing anything.
bool takesText(QObject* item) {
  if (!item) return false;
  const auto* meta = item->metaObject();
  return meta->indexOfProperty("text") >= 0 && meta->indexOfProperty("cursorPosition") >= 0;
}

}  // namespace

ScannerBurst& ScannerBurst::instance() {
  static ScannerBurst burst;
  return burst;
}

void ScannerBurst::begin() {
  m_underWay = true;
  emit underWayChanged();
}

void ScannerBurst::end(bool scan) {
  m_underWay = false;
  emit underWayChanged();
  emit ended(scan);
}

KeyboardScanListener::KeyboardScanListener(QObject* parent) : QObject(parent) {
  m_elapsed.start();
  m_silence.setSingleShot(true);
  m_silence.setInterval(kSilenceMs);
  connect(&m_silence, &QTimer::timeout, this, [this] {
    // Keys the window system handed over while the program was busy come first: a burst they
    // continue is not over.
    const quint64 presses = m_presses;
    const QPointer<KeyboardScanListener> self(this);
    QCoreApplication::processEvents();
    if (self && presses == m_presses) silenceAfterBurst();
  });
}

KeyboardScanListener::~KeyboardScanListener() { stop(); }

void KeyboardScanListener::start() {
  auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
  if (m_started || !app) return;
  // Keys go to the window with the focus; a window that gets it later is observed from then.
  for (QWindow* window : QGuiApplication::topLevelWindows()) observe(window);
  m_focusWatch = connect(app, &QGuiApplication::focusWindowChanged, this,
                         [this](QWindow* window) { observe(window); });
  m_arrivals.putFirst();
  m_started = true;
}

void KeyboardScanListener::observe(QWindow* window) {
  if (!window || m_windows.contains(window)) return;
  m_windows.removeAll(nullptr);
  window->installEventFilter(this);
  m_windows.append(window);
  // A screen reader that began listening since has its filter ahead of the arrivals'.
  m_arrivals.putFirst();
}

void KeyboardScanListener::stop() {
  if (!m_started) return;
  disconnect(m_focusWatch);
  for (const auto& window : std::as_const(m_windows))
    if (window) window->removeEventFilter(this);
  m_windows.clear();
  m_arrivals.remove();
  m_started = false;
  m_buffer.clear();
  m_silence.stop();
  m_snapshots.clear();
  m_swallowedReleases.clear();
  m_tabEndsScan = false;
  m_pressChars = 0;
  m_lastPressAt = -1;
  endBurst(false);
}

qint64 KeyboardScanListener::now() const { return m_clock ? m_clock() : m_elapsed.elapsed(); }

QChar KeyboardScanListener::characterOf(const QKeyEvent& e) {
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

bool KeyboardScanListener::isEnter(const QKeyEvent& e) {
  return e.key() == Qt::Key_Return || e.key() == Qt::Key_Enter;
}

bool KeyboardScanListener::isTab(const QKeyEvent& e) {
  return e.key() == Qt::Key_Tab || e.key() == Qt::Key_Backtab;
}

void KeyboardScanListener::keyReleased(const QKeyEvent& e) {
  // Shortcuts are not scans.
  if (e.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) return;
  if (isTab(e)) {
    // Only the Tab that ended a scanner's burst hands a scan on; a person's moves the focus.
    if (!m_tabEndsScan) return;
    m_tabEndsScan = false;
    const QString text = m_buffer;
    m_buffer.clear();
    emit scanned(text);
    return;
  }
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

void KeyboardScanListener::endBurst(bool scan) {
  if (!m_burstAnnounced) return;
  m_burstAnnounced = false;
  ScannerBurst::instance().end(scan);
}

void KeyboardScanListener::endScan(bool inDialog) {
  m_lastScanGuarded = true;
  m_lastScanInDialog = inDialog;
  m_pressChars = 0;
  // Whatever comes next is a burst of its own.
  m_lastPressAt = -1;
  m_silence.stop();
  // The fields hold what they held before the scan.
  restoreSnapshots();
  endBurst(true);
}

void KeyboardScanListener::silenceAfterBurst() {
  m_silence.stop();
  if (m_pressChars == 0) return;
  if (!m_burstAtScannerPace || !m_endsWithSpace || m_pressChars < kSilentScanLength) {
    endBurst(false);
    return;
  }
  endScan(m_burstInDialog);
  const QString text = m_buffer.trimmed();
  m_buffer.clear();
  emit scanned(text);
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
  if (!takesText(focus)) return;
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
  const bool tab = isTab(e);
  const bool shift = e.key() == Qt::Key_Shift;
  const QChar c = (enter || tab || shift) ? QChar() : characterOf(e);
  if (!enter && !tab && !shift && c.isNull()) return false;
  ++m_presses;
  const bool stamped = e.timestamp() != 0;
  const qint64 at = stamped ? qint64(e.timestamp()) : now();
  // A key from another clock (one that runs backwards from here) starts a new burst.
  const bool continues = m_lastPressAt >= 0 && stamped == m_lastPressStamped &&
                         at >= m_lastPressAt && at - m_lastPressAt <= kBufferMs;
  const bool atScannerPace = continues && at - m_lastPressAt <= kScannerKeyMs;
  // The burst before a pause may have been a scanner's with no last key of its own.
  if (!continues && m_pressChars > 0) silenceAfterBurst();
  m_lastPressAt = at;
  m_lastPressStamped = stamped;
  if (enter || tab) {
    // Typing at a person's pace keeps its Enter and its text, also when quick enough to make a
    // scan: the form then takes what was typed.
    const bool guarded =
        continues && m_pressChars >= kGuardedScanLength && m_burstAtScannerPace && atScannerPace;
    if (enter) {
      m_lastScanGuarded = continues && m_pressChars > 0 && guarded;
      m_lastScanInDialog = continues && m_pressChars > 0 ? m_burstInDialog : isInDialog(focus);
    }
    if (!guarded) {
      m_pressChars = 0;
      m_lastPressAt = -1;
      m_silence.stop();
      m_snapshots.clear();
      endBurst(false);
      return false;
    }
    endScan(m_burstInDialog);
    m_tabEndsScan = tab;
    m_swallowedReleases.append(e.key());
    return true;
  }
  if (!continues) {
    endBurst(false);
    m_pressChars = 0;
    m_burstAtScannerPace = true;
    m_snapshots.clear();
    m_burstInDialog = isInDialog(focus);
  } else if (!atScannerPace && m_burstAtScannerPace) {
    m_burstAtScannerPace = false;
    endBurst(false);
  }
  if (shift) return false;
  // Once the burst is surely a scanner's, a space in or after its code presses nothing; in a
  // field it types a space, taken out with the rest of the code.
  const bool swallow = c == QLatin1Char(' ') && atScannerPace && m_burstAtScannerPace &&
                       m_pressChars >= kGuardedScanLength && !takesText(focus);
  if (swallow) m_swallowedReleases.append(e.key());
  // A dialog closing in the middle of a burst hands the focus on (a receipt closed just before
  // the next scan gives it to the search field): that field is kept too.
  takeSnapshot(focus);
  ++m_pressChars;
  m_endsWithSpace = c == QLatin1Char(' ');
  if (m_burstAtScannerPace) {
    if (m_pressChars >= 2 && !m_burstAnnounced) {
      m_burstAnnounced = true;
      ScannerBurst::instance().begin();
    }
    m_silence.start();
  }
  return swallow;
}

void KeyboardScanListener::ArrivalTimes::putFirst() {
  // Installed again, a filter goes ahead of the others.
  if (auto* app = QCoreApplication::instance()) app->installEventFilter(this);
}

void KeyboardScanListener::ArrivalTimes::remove() {
  if (auto* app = QCoreApplication::instance()) app->removeEventFilter(this);
  m_keys.clear();
}

bool KeyboardScanListener::ArrivalTimes::eventFilter(QObject*, QEvent* event) {
  if ((event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease) ||
      !event->spontaneous())
    return false;
  const auto* e = static_cast<QKeyEvent*>(event);
  if (e->timestamp() == 0) return false;
  m_keys.append({e->type(), e->key(), e->nativeScanCode(), e->timestamp()});
  // More than a whole burst's keys waiting means they went where no listener looks.
  constexpr qsizetype kKept = 128;
  if (m_keys.size() > kKept) m_keys.removeFirst();
  return false;
}

ulong KeyboardScanListener::ArrivalTimes::take(const QKeyEvent& event) {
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

const QKeyEvent& KeyboardScanListener::withArrivalTime(const QKeyEvent& event,
                                                       std::unique_ptr<QKeyEvent>& stamped) {
  const ulong arrived = m_arrivals.take(event);
  if (event.timestamp() != 0 || arrived == 0) return event;
  stamped.reset(event.clone());
  stamped->setTimestamp(arrived);
  return *stamped;
}

bool KeyboardScanListener::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease) return false;
  std::unique_ptr<QKeyEvent> stamped;
  const QKeyEvent& e = withArrivalTime(*static_cast<QKeyEvent*>(event), stamped);
  if (e.isAutoRepeat()) return false;
  if (e.type() == QEvent::KeyPress) {
    auto* window = qobject_cast<QQuickWindow*>(watched);
    return keyPressed(window ? window->activeFocusItem() : nullptr, e);
  }
  keyReleased(e);
  return m_swallowedReleases.removeOne(e.key());
}

}  // namespace kelvu

#include "moc_keyboard_scan_listener.cpp"
