#include "support/x_keyboard.h"

#include <sched.h>
#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>

namespace kelvu::test {

struct XKeyboard::Connection {
  xcb_connection_t* c = nullptr;
  xcb_keycode_t minKeycode = 0;
  int perKey = 0;
  QList<xcb_keysym_t> keysyms;

  // The key that types `keysym` in any of its columns (a keypad digit is the second column of
  // its key, the one Num Lock picks).
  xcb_keycode_t keycodeOf(xcb_keysym_t keysym) const {
    for (int column = 0; column < perKey; ++column)
      for (qsizetype k = 0; k * perKey + column < keysyms.size(); ++k)
        if (keysyms[k * perKey + column] == keysym) return xcb_keycode_t(minKeycode + k);
    return 0;
  }
};

QList<XKeyboard::Stroke> XKeyboard::scanOf(const QString& code, Keys keys,
                                           const QList<double>& gapsMs, unsigned endKeysym) {
  QList<Stroke> out;
  double at = 0;
  // The character's own key goes down at its time, the keys around it just before and after.
  const auto stroke = [&](unsigned sym) {
    out << Stroke{sym, true, at} << Stroke{sym, false, at + 0.4};
  };
  // A lock on at the first press (it was off) and off at the second release, around a key.
  const auto locked = [&](unsigned lock, unsigned sym) {
    out << Stroke{lock, true, at - 0.4} << Stroke{lock, false, at - 0.2};
    stroke(sym);
    out << Stroke{lock, true, at + 0.8} << Stroke{lock, false, at + 1.0};
  };
  for (qsizetype i = 0; i <= code.size(); ++i) {
    at += gapsMs.value(i);
    if (i == code.size()) {
      stroke(endKeysym);
      break;
    }
    const QChar c = code[i];
    const unsigned lower = c.toLower().unicode();
    if (keys == Keys::keypadInNumLock && c.isDigit()) {
      locked(keysym::kNumLock, keysym::kKeypadZero + unsigned(c.digitValue()));
    } else if (keys == Keys::capsLock && c.isLetter()) {
      locked(keysym::kCapsLock, lower);
    } else if (keys == Keys::rightShift && c.isLetter()) {
      out << Stroke{keysym::kShiftRight, true, at - 0.4};
      stroke(lower);
      out << Stroke{keysym::kShiftRight, false, at + 0.8};
    } else {
      stroke(lower);
    }
  }
  return out;
}

XKeyboard::XKeyboard() : m_x(std::make_unique<Connection>()) {
  m_x->c = xcb_connect(nullptr, nullptr);
  if (xcb_connection_has_error(m_x->c)) {
    m_error = QStringLiteral("no X server");
    return;
  }
  const xcb_setup_t* setup = xcb_get_setup(m_x->c);
  auto* map = xcb_get_keyboard_mapping_reply(
      m_x->c,
      xcb_get_keyboard_mapping(m_x->c, setup->min_keycode,
                               uint8_t(setup->max_keycode - setup->min_keycode + 1)),
      nullptr);
  auto* test = xcb_test_get_version_reply(m_x->c, xcb_test_get_version(m_x->c, 2, 2), nullptr);
  if (!map || !test) {
    m_error = QStringLiteral("the X server has no test extension");
  } else {
    m_x->minKeycode = setup->min_keycode;
    m_x->perKey = map->keysyms_per_keycode;
    const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(map);
    m_x->keysyms = QList<xcb_keysym_t>(syms, syms + xcb_get_keyboard_mapping_keysyms_length(map));
  }
  std::free(map);
  std::free(test);
}

XKeyboard::~XKeyboard() {
  finish();
  xcb_disconnect(m_x->c);
}

void XKeyboard::type(QList<Stroke> strokes) {
  finish();
  m_typingError.clear();
  QList<std::pair<xcb_keycode_t, uint8_t>> keys;
  for (const Stroke& s : strokes) {
    const xcb_keycode_t code = m_x->keycodeOf(s.keysym);
    if (!code) {
      m_typingError = QStringLiteral("no key types keysym 0x%1").arg(s.keysym, 0, 16);
      return;
    }
    keys.append({code, s.press ? XCB_KEY_PRESS : XCB_KEY_RELEASE});
  }
  // The window with the keyboard reports the keys to this client too, with their stamps.
  m_stamps.clear();
  m_counted.clear();
  for (qsizetype i = 0; i < strokes.size(); ++i) {
    const unsigned sym = strokes[i].keysym;
    if (sym != keysym::kNumLock && sym != keysym::kCapsLock && sym != keysym::kShiftLeft &&
        sym != keysym::kShiftRight && strokes[i].press)
      m_counted.append(keys[i].first);
  }
  if (auto* focus = xcb_get_input_focus_reply(m_x->c, xcb_get_input_focus(m_x->c), nullptr)) {
    if (focus->focus != XCB_NONE && focus->focus != XCB_INPUT_FOCUS_POINTER_ROOT) {
      const uint32_t mask = XCB_EVENT_MASK_KEY_PRESS;
      xcb_change_window_attributes(m_x->c, focus->focus, XCB_CW_EVENT_MASK, &mask);
    }
    std::free(focus);
  }
  m_sentAt.clear();
  m_sentAt.resize(keys.size());
  m_thread = std::thread([x = m_x.get(), keys, strokes, sent = m_sentAt.data()] {
    using namespace std::chrono;
    // A device does not wait for the processor: the thread that plays one should not either.
    sched_param realTime{};
    realTime.sched_priority = 1;
    pthread_setschedparam(pthread_self(), SCHED_FIFO, &realTime);
    // The X server stamps a key with the monotonic clock cut to whole milliseconds: begun just
    // past a whole one, keys a whole number of milliseconds apart are stamped that far apart.
    const auto start = ceil<milliseconds>(steady_clock::now()) + microseconds(50);
    for (qsizetype i = 0; i < keys.size(); ++i) {
      // A sleeping thread wakes up to a millisecond or two late now and then, which the server's
      // whole milliseconds show: it sleeps until just before the stroke and waits out the rest
      // awake.
      const auto due = start + microseconds(qint64(strokes[i].atMs * 1000));
      std::this_thread::sleep_until(due - microseconds(1500));
      while (steady_clock::now() < due) {
      }
      sent[i] = steady_clock::now();
      xcb_test_fake_input(x->c, keys[i].second, keys[i].first, 0, XCB_NONE, 0, 0, 0);
      xcb_flush(x->c);
    }
    // A round trip: the server has taken every key when it answers.
    std::free(xcb_get_input_focus_reply(x->c, xcb_get_input_focus(x->c), nullptr));
  });
}

QString XKeyboard::finish() {
  if (!m_thread.joinable()) return m_typingError;
  m_thread.join();
  while (xcb_generic_event_t* event = xcb_poll_for_event(m_x->c)) {
    if ((event->response_type & 0x7f) == XCB_KEY_PRESS) {
      const auto* key = reinterpret_cast<xcb_key_press_event_t*>(event);
      if (m_counted.contains(key->detail)) m_stamps.append(key->time);
    }
    std::free(event);
  }
  return m_typingError;
}

qint64 XKeyboard::largestGap() const {
  qint64 largest = 0;
  for (qsizetype i = 1; i < m_stamps.size(); ++i)
    largest = std::max(largest, m_stamps[i] - m_stamps[i - 1]);
  return largest;
}

QString XKeyboard::gaps() const {
  QString out;
  for (qsizetype i = 1; i < m_stamps.size(); ++i)
    out += QStringLiteral(" %1").arg(m_stamps[i] - m_stamps[i - 1]);
  return out;
}

}  // namespace kelvu::test
