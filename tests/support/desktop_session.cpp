#include "support/desktop_session.h"

#include <sys/resource.h>
#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCall>
#include <QDBusVariant>
#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QStandardPaths>
#include <algorithm>
#include <cstdlib>
#include <functional>
#include <memory>
#include <vector>

#include "support/async.h"

namespace kelvu::test {

namespace {

using namespace std::chrono_literals;

const QString kLauncher = QStringLiteral("/usr/libexec/at-spi-bus-launcher");
const QString kAccessible = QStringLiteral("org.a11y.atspi.Accessible");

// Only what the accessibility bus needs: no service is started on demand, so the program finds
// no keyring on this bus and keeps its settings as it does with no session bus at all.
const char kBusConfig[] =
    R"(<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:dir=%1</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
)";

// Bits of the state set.
constexpr int kChecked = 4;
constexpr int kEnabled = 8;
constexpr int kFocused = 12;
constexpr int kShowing = 25;

struct Reference {
  QString service;
  QString path;
};

// The state set of a GetState reply, as one word of bits.
quint64 stateBits(const QDBusMessage& reply) {
  quint64 bits = 0;
  const auto words = qdbus_cast<QList<uint>>(reply.arguments().first());
  for (int i = 0; i < words.size() && i < 2; ++i) bits |= quint64(words[i]) << (32 * i);
  return bits;
}

QList<Reference> readReferences(const QDBusArgument& arg) {
  QList<Reference> out;
  arg.beginArray();
  while (!arg.atEnd()) {
    QString service;
    QDBusObjectPath path;
    arg.beginStructure();
    arg >> service >> path;
    arg.endStructure();
    out.append({service, path.path()});
  }
  arg.endArray();
  return out;
}

QDBusMessage call(const QDBusConnection& bus, const QString& service, const QString& path,
                  const QString& interface, const QString& method, const QVariantList& args = {}) {
  auto message = QDBusMessage::createMethodCall(service, path, interface, method);
  message.setArguments(args);
  return bus.call(message, QDBus::Block, 10000);
}

bool runXdotool(const QStringList& args) {
  QProcess tool;
  // A scanner's keys come 15 ms apart, and the program reads a gap of 100 ms as the end of a
  // scan: on a busy machine the typing tool must get the processor when its pause ends, so it
  // runs at a higher priority where it may (as root); elsewhere at the normal one.
  tool.setChildProcessModifier([] { ::setpriority(PRIO_PROCESS, 0, -10); });
  tool.start(QStringLiteral("xdotool"), args);
  return tool.waitForFinished(60000) && tool.exitStatus() == QProcess::NormalExit &&
         tool.exitCode() == 0;
}

// The X server's code of the key that types `keysym`, and whether Shift goes with it; 0 when no
// key types it.
xcb_keycode_t keycodeOf(const xcb_setup_t* setup, const xcb_get_keyboard_mapping_reply_t* map,
                        xcb_keysym_t keysym, bool* shifted) {
  const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(map);
  const int perKey = map->keysyms_per_keycode;
  const int keys = xcb_get_keyboard_mapping_keysyms_length(map) / std::max(perKey, 1);
  for (int column = 0; column < std::min(perKey, 2); ++column)
    for (int k = 0; k < keys; ++k)
      if (syms[k * perKey + column] == keysym) {
        *shifted = column == 1;
        return xcb_keycode_t(setup->min_keycode + k);
      }
  return 0;
}

}  // namespace

bool DesktopSession::isInstalled() {
  return !QStandardPaths::findExecutable(QStringLiteral("dbus-daemon")).isEmpty() &&
         QFile::exists(kLauncher) &&
         !QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty();
}

DesktopSession::DesktopSession() : m_states(std::make_unique<StateRecorder>()) {}

DesktopSession::~DesktopSession() {
  QDBusConnection::disconnectFromBus(QStringLiteral("kelvu-a11y"));
  QDBusConnection::disconnectFromBus(QStringLiteral("kelvu-session"));
  for (QProcess* p : {&m_launcher, &m_bus}) {
    if (p->state() == QProcess::NotRunning) continue;
    p->terminate();
    if (!p->waitForFinished(5000)) {
      p->kill();
      p->waitForFinished(5000);
    }
  }
}

bool DesktopSession::start() {
  const QString config = m_dir.filePath(QStringLiteral("bus.conf"));
  QFile file(config);
  if (!file.open(QIODevice::WriteOnly) ||
      file.write(QString::fromLatin1(kBusConfig).arg(m_dir.path()).toUtf8()) < 0) {
    m_error = QStringLiteral("cannot write the bus configuration");
    return false;
  }
  file.close();
  m_bus.start(QStringLiteral("dbus-daemon"),
              {QStringLiteral("--nofork"), QStringLiteral("--print-address=1"),
               QStringLiteral("--config-file=") + config});
  if (!waitUntil([&] { return m_bus.canReadLine() || m_bus.state() == QProcess::NotRunning; },
                 20s) ||
      !m_bus.canReadLine()) {
    m_error = QStringLiteral("the session bus did not start");
    return false;
  }
  m_sessionAddress = QString::fromUtf8(m_bus.readLine()).trimmed();

  // The launcher keeps its bus's socket under the home and runtime folders it is given.
  auto env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), m_sessionAddress);
  env.insert(QStringLiteral("HOME"), m_dir.path());
  env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_dir.path());
  m_launcher.setProcessEnvironment(env);
  m_launcher.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  m_launcher.setStandardOutputFile(QProcess::nullDevice());
  m_launcher.start(kLauncher, {QStringLiteral("--launch-immediately")});

  const auto session =
      QDBusConnection::connectToBus(m_sessionAddress, QStringLiteral("kelvu-session"));
  QString a11yAddress;
  waitUntil(
      [&] {
        const auto reply =
            call(session, QStringLiteral("org.a11y.Bus"), QStringLiteral("/org/a11y/bus"),
                 QStringLiteral("org.a11y.Bus"), QStringLiteral("GetAddress"));
        if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty())
          a11yAddress = reply.arguments().first().toString();
        return !a11yAddress.isEmpty() || m_launcher.state() == QProcess::NotRunning;
      },
      20s);
  if (a11yAddress.isEmpty()) {
    m_error = QStringLiteral("the accessibility bus did not start");
    return false;
  }
  m_a11y = QDBusConnection::connectToBus(a11yAddress, QStringLiteral("kelvu-a11y"));
  if (!m_a11y.isConnected()) {
    m_error =
        QStringLiteral("cannot connect to the accessibility bus: ") + m_a11y.lastError().message();
    return false;
  }
  return true;
}

void DesktopSession::prepare(QProcessEnvironment& env) const {
  env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), m_sessionAddress);
  env.insert(QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"), QStringLiteral("1"));
}

QList<DesktopNode> DesktopSession::nodes(const QString& application) const {
  // The program answers every question about its tree on its UI thread. Callers poll this in
  // loops, so walks are spaced out: back to back they would keep the program too busy to do the
  // work that is being waited for.
  if (m_lastWalk.isValid()) {
    waitUntil([this] { return m_lastWalk.elapsed() >= kWalkSpacingMs; },
              std::chrono::milliseconds(kWalkSpacingMs));
  }
  const auto stamp = qScopeGuard([this] { m_lastWalk.start(); });
  // The tree is read a level at a time, every question about a level's nodes sent before the
  // first answer is awaited: one round trip per level instead of four per node, which on a busy
  // machine made a walk of the sales screen take seconds.
  struct Read {
    Reference ref;
    int depth = 0;
    std::optional<DesktopNode> node;  // none when the item went away while it was read
    QList<int> children;
  };
  std::vector<Read> reads;
  std::vector<int> level;
  const auto ask = [this](const Reference& ref, const QString& interface, const QString& method,
                          const QVariantList& args = {}) {
    auto message = QDBusMessage::createMethodCall(ref.service, ref.path, interface, method);
    message.setArguments(args);
    return m_a11y.asyncCall(message, 10000);
  };
  const auto apps = call(m_a11y, QStringLiteral("org.a11y.atspi.Registry"),
                         QStringLiteral("/org/a11y/atspi/accessible/root"), kAccessible,
                         QStringLiteral("GetChildren"));
  if (apps.type() != QDBusMessage::ReplyMessage) return {};
  for (const auto& app : readReferences(apps.arguments().first().value<QDBusArgument>())) {
    const auto name =
        call(m_a11y, app.service, app.path, QStringLiteral("org.freedesktop.DBus.Properties"),
             QStringLiteral("Get"), {kAccessible, QStringLiteral("Name")});
    if (name.type() == QDBusMessage::ReplyMessage &&
        qvariant_cast<QDBusVariant>(name.arguments().first()).variant().toString() == application) {
      level.push_back(int(reads.size()));
      reads.push_back({app, 0, {}, {}});
    }
  }
  const std::vector<int> roots = level;
  while (!level.empty()) {
    std::vector<QDBusPendingCall> calls;
    calls.reserve(level.size() * 4);
    for (const int i : level) {
      const Reference& ref = reads[i].ref;
      calls.push_back(ask(ref, kAccessible, QStringLiteral("GetState")));
      calls.push_back(ask(ref, QStringLiteral("org.freedesktop.DBus.Properties"),
                          QStringLiteral("Get"), {kAccessible, QStringLiteral("Name")}));
      calls.push_back(ask(ref, kAccessible, QStringLiteral("GetRoleName")));
      calls.push_back(ask(ref, kAccessible, QStringLiteral("GetChildren")));
    }
    std::vector<int> next;
    for (size_t k = 0; k < level.size(); ++k) {
      QDBusMessage replies[4];
      for (int c = 0; c < 4; ++c) {
        calls[k * 4 + c].waitForFinished();
        replies[c] = calls[k * 4 + c].reply();
      }
      const auto& [state, name, role, children] = replies;
      if (state.type() != QDBusMessage::ReplyMessage || name.type() != QDBusMessage::ReplyMessage ||
          role.type() != QDBusMessage::ReplyMessage)
        continue;
      const quint64 bits = stateBits(state);
      const auto has = [bits](int bit) { return (bits >> bit & 1) != 0; };
      const int at = level[k];
      DesktopNode node;
      node.service = reads[at].ref.service;
      node.path = reads[at].ref.path;
      node.role = role.arguments().first().toString();
      node.name = qvariant_cast<QDBusVariant>(name.arguments().first()).variant().toString();
      node.depth = reads[at].depth;
      node.showing = has(kShowing);
      node.focused = has(kFocused);
      node.enabled = has(kEnabled);
      node.checked = has(kChecked);
      reads[at].node = node;
      if (children.type() != QDBusMessage::ReplyMessage) continue;
      for (const auto& child : readReferences(children.arguments().first().value<QDBusArgument>())) {
        reads[at].children.append(int(reads.size()));
        next.push_back(int(reads.size()));
        reads.push_back({child, reads[at].depth + 1, {}, {}});
      }
    }
    level = std::move(next);
  }
  // Depth first, as the callers read it: a node, then its subtree.
  QList<DesktopNode> out;
  std::function<void(int)> flatten = [&](int i) {
    if (!reads[i].node) return;
    out.append(*reads[i].node);
    for (const int child : reads[i].children) flatten(child);
  };
  for (const int root : roots) flatten(root);
  return out;
}

std::optional<DesktopNode> DesktopSession::find(const QString& role, const QString& name) const {
  return find(nodes(), role, name);
}

std::optional<DesktopNode> DesktopSession::findHolding(const QStringList& roles,
                                                       const QString& text) const {
  return findHolding(nodes(), roles, text);
}

bool DesktopSession::hasText(const QString& text) const { return hasText(nodes(), text); }

std::optional<DesktopNode> DesktopSession::find(const QList<DesktopNode>& nodes,
                                                const QString& role, const QString& name) {
  std::optional<DesktopNode> scrolledAway;
  for (const auto& node : nodes) {
    if (node.role != role || node.name != name) continue;
    if (node.showing) return node;
    if (!scrolledAway) scrolledAway = node;
  }
  return scrolledAway;
}

std::optional<DesktopNode> DesktopSession::findHolding(const QList<DesktopNode>& all,
                                                       const QStringList& roles,
                                                       const QString& text) {
  std::optional<DesktopNode> scrolledAway;
  for (qsizetype i = 0; i < all.size(); ++i) {
    if (!roles.contains(all[i].role)) continue;
    for (qsizetype j = i + 1; j < all.size() && all[j].depth > all[i].depth; ++j) {
      if (all[j].name != text) continue;
      if (all[i].showing) return all[i];
      if (!scrolledAway) scrolledAway = all[i];
    }
  }
  return scrolledAway;
}

bool DesktopSession::hasText(const QList<DesktopNode>& nodes, const QString& text) {
  for (const auto& node : nodes)
    if (node.showing && node.name == text) return true;
  return false;
}

bool DesktopSession::focus(const DesktopNode& node) const {
  const auto reply = call(m_a11y, node.service, node.path,
                          QStringLiteral("org.a11y.atspi.Component"), QStringLiteral("GrabFocus"));
  return reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty() &&
         reply.arguments().first().toBool();
}

bool DesktopSession::holdsFocus(const DesktopNode& node) const {
  const auto reply = call(m_a11y, node.service, node.path, kAccessible, QStringLiteral("GetState"));
  return reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty() &&
         (stateBits(reply) >> kFocused & 1) != 0;
}

QRect DesktopSession::extents(const DesktopNode& node) const {
  const auto reply =
      call(m_a11y, node.service, node.path, QStringLiteral("org.a11y.atspi.Component"),
           QStringLiteral("GetExtents"), {uint(0)});  // in screen coordinates
  if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return {};
  int x = 0, y = 0, width = 0, height = 0;
  const auto box = reply.arguments().first().value<QDBusArgument>();
  box.beginStructure();
  box >> x >> y >> width >> height;
  box.endStructure();
  if (width <= 0 || height <= 0) return {};
  return QRect(x, y, width, height);
}

bool DesktopSession::click(const DesktopNode& node, int times, int gapMs) const {
  const QRect box = extents(node);
  if (box.isEmpty()) return false;
  return runXdotool({QStringLiteral("mousemove"), QString::number(box.x() + box.width() / 2),
                     QString::number(box.y() + box.height() / 2), QStringLiteral("click"),
                     QStringLiteral("--repeat"), QString::number(times), QStringLiteral("--delay"),
                     QString::number(gapMs), QStringLiteral("1")});
}

QString DesktopSession::text(const DesktopNode& node) const {
  const auto reply = call(m_a11y, node.service, node.path, QStringLiteral("org.a11y.atspi.Text"),
                          QStringLiteral("GetText"), {0, -1});
  return reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty()
             ? reply.arguments().first().toString()
             : QString();
}

QStringList DesktopSession::actions(const DesktopNode& node) const {
  const auto reply = call(m_a11y, node.service, node.path, QStringLiteral("org.a11y.atspi.Action"),
                          QStringLiteral("GetActions"));
  QStringList names;
  if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return names;
  const auto list = reply.arguments().first().value<QDBusArgument>();
  list.beginArray();
  while (!list.atEnd()) {
    QString name, description, keys;
    list.beginStructure();
    list >> name >> description >> keys;
    list.endStructure();
    names << name;
  }
  list.endArray();
  return names;
}

bool DesktopSession::doAction(const DesktopNode& node, int index) const {
  const auto reply = call(m_a11y, node.service, node.path, QStringLiteral("org.a11y.atspi.Action"),
                          QStringLiteral("DoAction"), {index});
  return reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty() &&
         reply.arguments().first().toBool();
}

bool DesktopSession::setText(const DesktopNode& node, const QString& text) const {
  const auto reply =
      call(m_a11y, node.service, node.path, QStringLiteral("org.a11y.atspi.EditableText"),
           QStringLiteral("SetTextContents"), {text});
  return reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty() &&
         reply.arguments().first().toBool();
}

bool DesktopSession::listen(const QString& event) {
  const auto reply =
      call(m_a11y, QStringLiteral("org.a11y.atspi.Registry"),
           QStringLiteral("/org/a11y/atspi/registry"), QStringLiteral("org.a11y.atspi.Registry"),
           QStringLiteral("RegisterEvent"), {event});
  if (reply.type() != QDBusMessage::ReplyMessage) return false;
  if (m_listening) return true;
  return m_listening = m_a11y.connect(QString(), QString(),
                                      QStringLiteral("org.a11y.atspi.Event.Object"),
                                      QStringLiteral("StateChanged"), m_states.get(),
                                      SLOT(stateChanged(QDBusMessage)));
}

bool DesktopSession::listenForShowing() {
  return listen(QStringLiteral("object:state-changed:showing"));
}

bool DesktopSession::listenForStates() { return listen(QStringLiteral("object:state-changed")); }

QList<bool> DesktopSession::toldStates(const DesktopNode& node, const QString& state) const {
  QList<bool> out;
  for (const auto& told : std::as_const(m_states->told))
    if (told.service == node.service && told.path == node.path && told.state == state)
      out << told.on;
  return out;
}

QList<DesktopNode> DesktopSession::turnedUpShown() const {
  QList<DesktopNode> out;
  for (const auto& told : std::as_const(m_states->told)) {
    if (told.state != QLatin1String("showing") || !told.on) continue;
    const auto name =
        call(m_a11y, told.service, told.path, QStringLiteral("org.freedesktop.DBus.Properties"),
             QStringLiteral("Get"), {kAccessible, QStringLiteral("Name")});
    const auto role = call(m_a11y, told.service, told.path, kAccessible,
                           QStringLiteral("GetRoleName"));
    if (name.type() != QDBusMessage::ReplyMessage || role.type() != QDBusMessage::ReplyMessage)
      continue;
    DesktopNode node;
    node.service = told.service;
    node.path = told.path;
    node.role = role.arguments().first().toString();
    node.name = qvariant_cast<QDBusVariant>(name.arguments().first()).variant().toString();
    node.showing = true;
    out << node;
  }
  return out;
}

void StateRecorder::stateChanged(const QDBusMessage& message) {
  const QVariantList args = message.arguments();
  if (args.size() >= 2)
    told.append({message.service(), message.path(), args.at(0).toString(), args.at(1).toInt() == 1});
}

bool typeText(const QString& text, int delayMs) {
  return runXdotool(
      {QStringLiteral("type"), QStringLiteral("--delay"), QString::number(delayMs), text});
}

namespace {

bool typeLineWithXdotool(const QString& text, const QString& suffix) {
  // A scan starts well after any key before it: keys closer than 100 ms would join it. "type"
  // takes every argument after it as text, so the Return rides along as a carriage return (a
  // line feed would arrive as the Linefeed key). Another last key needs "key", which names each
  // key: a letter or a digit by itself.
  QStringList args{QStringLiteral("sleep"), QStringLiteral("0.2")};
  if (suffix == QLatin1String("Return")) {
    args << QStringLiteral("type") << QStringLiteral("--delay") << QStringLiteral("15")
         << text + u'\r';
  } else {
    args << QStringLiteral("key") << QStringLiteral("--delay") << QStringLiteral("8");
    for (const QChar c : text) {
      if (!c.isLetterOrNumber() || c.unicode() > 0x7F) return false;
      args << QString(c);
    }
    args << suffix;
  }
  return runXdotool(args);
}

}  // namespace

bool typeLine(const QString& text, const QString& suffix, bool keypadDigits) {
  // Every key goes to the X server in one write, as a scanner's driver hands its burst over at
  // once: the server stamps the keys a moment apart however busy the machine is. Typed a round
  // trip at a time (xdotool), a key could wait behind the other programs long enough to split
  // the scan, or to make it look typed by a person, whose Enter confirms a form.
  constexpr xcb_keysym_t kReturn = 0xff0d, kKeypadEnter = 0xff8d, kShift = 0xffe1, kTab = 0xff09,
                         kSpace = 0x20, kKeypadZero = 0xffb0;
  const xcb_keysym_t last = suffix == QLatin1String("Return")     ? kReturn
                            : suffix == QLatin1String("KP_Enter") ? kKeypadEnter
                            : suffix == QLatin1String("Tab")      ? kTab
                            : suffix == QLatin1String("space")    ? kSpace
                                                                  : 0;
  if (!last && !suffix.isEmpty()) return typeLineWithXdotool(text, suffix);
  xcb_connection_t* c = xcb_connect(nullptr, nullptr);
  const auto closing = qScopeGuard([c] { xcb_disconnect(c); });
  if (xcb_connection_has_error(c)) return false;
  const xcb_setup_t* setup = xcb_get_setup(c);
  std::unique_ptr<xcb_get_keyboard_mapping_reply_t, decltype(&std::free)> map(
      xcb_get_keyboard_mapping_reply(
          c,
          xcb_get_keyboard_mapping(c, setup->min_keycode,
                                   uint8_t(setup->max_keycode - setup->min_keycode + 1)),
          nullptr),
      &std::free);
  if (!map) return false;
  bool unused = false;
  const xcb_keycode_t shift = keycodeOf(setup, map.get(), kShift, &unused);
  struct Key {
    xcb_keycode_t code;
    bool shifted;
  };
  QList<Key> keys;
  for (const QChar ch : last ? text + u'\r' : text) {
    const xcb_keysym_t keysym = ch == u'\r'                    ? last
                                : keypadDigits && ch.isDigit() ? kKeypadZero + ch.digitValue()
                                                               : ch.unicode();
    Key key{0, false};
    if (ch.unicode() > 0x7E || !(key.code = keycodeOf(setup, map.get(), keysym, &key.shifted)) ||
        !shift)
      return false;
    keys << key;
  }
  // A scan starts well after any key before it: keys closer than 100 ms would join it. The
  // server waits the pause itself before the first key, on the clock it stamps keys with.
  uint32_t pause = 200;
  // The server stamps a key when it handles it, and it serves its other clients ten requests at
  // a time: a busy program drawing between our keys could part them by more than a scanner's
  // pace. Held alone, the server handles the whole burst in a row.
  xcb_grab_server(c);
  const auto send = [&](uint8_t type, xcb_keycode_t code) {
    xcb_test_fake_input(c, type, code, pause, XCB_NONE, 0, 0, 0);
    pause = 0;
  };
  xcb_keycode_t previous = 0;
  for (const Key& key : keys) {
    // A key pressed again within 10 ms of its release, nothing in between, reads as the key
    // held down (an auto-repeat, which a scan ignores): a stroke of Shift, which a scan passes
    // over, makes a scanner's "00" two strokes without a pause that could leave the burst.
    if (key.code == previous && !key.shifted) {
      send(XCB_KEY_PRESS, shift);
      send(XCB_KEY_RELEASE, shift);
    }
    previous = key.shifted ? 0 : key.code;
    if (key.shifted) send(XCB_KEY_PRESS, shift);
    send(XCB_KEY_PRESS, key.code);
    send(XCB_KEY_RELEASE, key.code);
    if (key.shifted) send(XCB_KEY_RELEASE, shift);
  }
  xcb_ungrab_server(c);
  // A round trip: the server has handled every key when it answers.
  std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
  bool refused = false;
  while (xcb_generic_event_t* event = xcb_poll_for_event(c)) {
    refused = refused || event->response_type == 0;
    std::free(event);
  }
  return !refused && !xcb_connection_has_error(c);
}

bool pressKeys(const QString& chord) { return runXdotool({QStringLiteral("key"), chord}); }

bool pressKeys(const QString& chord, int times, int gapMs) {
  return runXdotool({QStringLiteral("key"), QStringLiteral("--repeat"), QString::number(times),
                     QStringLiteral("--repeat-delay"), QString::number(gapMs), chord});
}

bool focusWindow(quint64 window) {
  return runXdotool({QStringLiteral("windowfocus"), QString::number(window)});
}

bool resizeWindow(quint64 window, int width, int height) {
  return runXdotool({QStringLiteral("windowsize"), QString::number(window), QString::number(width),
                     QString::number(height)});
}

}  // namespace kelvu::test
