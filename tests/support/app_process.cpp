#include "support/app_process.h"

#include <xcb/xcb.h>

#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

#include "support/paths.h"
#include "support/qml_warnings.h"

namespace kelvu::test {

AppProcess::AppProcess() : m_env(QProcessEnvironment::systemEnvironment()) {
  const QString home = homeDir();
  QDir().mkpath(home);
  QDir().mkpath(workDir());
  m_env.insert(QStringLiteral("HOME"), home);
  m_env.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/.local/share"));
  m_env.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/.config"));
  // Compiled QML still goes to the folder every test shares (QML_DISK_CACHE_PATH, inherited).
  m_env.insert(QStringLiteral("XDG_CACHE_HOME"), home + QStringLiteral("/.cache"));
  m_env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
  m_env.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
}

AppProcess::~AppProcess() {
  if (m_process.state() != QProcess::NotRunning) {
    m_process.terminate();
    if (!m_process.waitForFinished(5000)) {
      m_process.kill();
      m_process.waitForFinished(5000);
    }
  }
  if (!m_started) return;
  const QString text = log();
  if (!m_captureLog && !text.isEmpty()) {
    const QByteArray bytes = text.toUtf8();
    std::fprintf(stderr, "--- the program's error output ---\n");
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stderr);
    std::fprintf(stderr, "--- end of the program's error output ---\n");
    std::fflush(stderr);
  }
  // A QML warning in it fails the running test, as one of the test's own would.
  for (const QString& line : text.split(QLatin1Char('\n')))
    if (isQmlWarningLine(line)) reportQmlWarning(QStringLiteral("the program"), line);
}

void AppProcess::start(const QStringList& args) {
  m_process.setProcessEnvironment(m_env);
  m_process.setWorkingDirectory(workDir());
  // The error output (the program's log) goes to a file, not a pipe: a test busy elsewhere
  // cannot read a pipe, and a full one would stop the program.
  m_process.setProcessChannelMode(m_captureLog ? QProcess::SeparateChannels
                                               : QProcess::ForwardedOutputChannel);
  if (m_captureLog) m_process.setStandardOutputFile(QProcess::nullDevice());
  m_process.setStandardErrorFile(logFile(), QIODevice::Append);
  m_started = true;
  const QString program = binaryDir() + QStringLiteral("/bin/kelvu");
  if (m_wrapper.isEmpty())
    m_process.start(program, args);
  else
    m_process.start(m_wrapper.first(), m_wrapper.mid(1) + QStringList{program} + args);
}

QString AppProcess::logFile() const { return m_dir.path() + QStringLiteral("/program.log"); }

QString AppProcess::log() {
  QFile file(logFile());
  if (!file.open(QIODevice::ReadOnly)) return {};
  return QString::fromUtf8(file.readAll());
}

namespace {

// The window's title as the window system shows it: the UTF-8 one where the program set it,
// else the old one.
QString titleOf(xcb_connection_t* c, xcb_window_t window, xcb_atom_t netName, xcb_atom_t utf8) {
  for (const auto [property, type] : {std::pair{netName, utf8},
                                      std::pair<xcb_atom_t, xcb_atom_t>{XCB_ATOM_WM_NAME,
                                                                        XCB_ATOM_STRING}}) {
    if (property == XCB_ATOM_NONE) continue;
    auto* reply = xcb_get_property_reply(
        c, xcb_get_property(c, 0, window, property, type, 0, 1024), nullptr);
    if (!reply) continue;
    const int length = xcb_get_property_value_length(reply);
    const auto* value = static_cast<const char*>(xcb_get_property_value(reply));
    const bool found = reply->type != XCB_ATOM_NONE;
    const QString title = type == XCB_ATOM_STRING ? QString::fromLatin1(value, length)
                                                  : QString::fromUtf8(value, length);
    std::free(reply);
    if (found) return title;
  }
  return {};
}

xcb_atom_t atomOf(xcb_connection_t* c, const char* name) {
  auto* reply = xcb_intern_atom_reply(
      c, xcb_intern_atom(c, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr);
  const xcb_atom_t atom = reply ? reply->atom : XCB_ATOM_NONE;
  std::free(reply);
  return atom;
}

// The first window under `parent` with this title, the topmost first and each window before
// its own children; 0 when none.
quint64 findUnder(xcb_connection_t* c, xcb_window_t parent, const QString& title,
                  xcb_atom_t netName, xcb_atom_t utf8) {
  auto* tree = xcb_query_tree_reply(c, xcb_query_tree(c, parent), nullptr);
  if (!tree) return 0;
  const xcb_window_t* children = xcb_query_tree_children(tree);
  std::vector<xcb_window_t> windows(children, children + xcb_query_tree_children_length(tree));
  std::free(tree);
  for (auto it = windows.rbegin(); it != windows.rend(); ++it) {
    if (titleOf(c, *it, netName, utf8) == title) {
      // Qt's hidden 1x1 client leader window carries the application's name too.
      auto* box = xcb_get_geometry_reply(c, xcb_get_geometry(c, *it), nullptr);
      const bool sized = box && box->width > 1 && box->height > 1;
      std::free(box);
      if (sized) return *it;
    }
    if (const quint64 found = findUnder(c, *it, title, netName, utf8)) return found;
  }
  return 0;
}

}  // namespace

quint64 AppProcess::findWindow(const QString& title) {
  // Asked of the X server directly: callers poll this while the program starts, and a tool
  // started for each look costs far more than the look.
  xcb_connection_t* c = xcb_connect(nullptr, nullptr);
  const auto closing = qScopeGuard([c] { xcb_disconnect(c); });
  if (xcb_connection_has_error(c)) return 0;
  const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
  return findUnder(c, root, title, atomOf(c, "_NET_WM_NAME"), atomOf(c, "UTF8_STRING"));
}

bool AppProcess::closeWindow(quint64 window) {
  xcb_connection_t* c = xcb_connect(nullptr, nullptr);
  if (xcb_connection_has_error(c)) {
    xcb_disconnect(c);
    return false;
  }
  xcb_client_message_event_t event{};
  event.response_type = XCB_CLIENT_MESSAGE;
  event.format = 32;
  event.window = static_cast<xcb_window_t>(window);
  event.type = atomOf(c, "WM_PROTOCOLS");
  event.data.data32[0] = atomOf(c, "WM_DELETE_WINDOW");
  event.data.data32[1] = XCB_CURRENT_TIME;
  xcb_send_event(c, 0, event.window, XCB_EVENT_MASK_NO_EVENT,
                 reinterpret_cast<const char*>(&event));
  // A round trip: the server has handled the message before the connection goes, which a
  // flush alone does not promise.
  auto* reply = xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr);
  const bool sent = reply != nullptr;
  std::free(reply);
  xcb_disconnect(c);
  return sent;
}

}  // namespace kelvu::test
