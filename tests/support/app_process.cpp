#include "support/app_process.h"

#include <xcb/xcb.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <cstdio>
#include <cstdlib>
#include <cstring>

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

quint64 AppProcess::findWindow(const QString& title) {
  QProcess p;
  p.start(QStringLiteral("xwininfo"), {QStringLiteral("-root"), QStringLiteral("-tree")});
  if (!p.waitForFinished(10000)) return 0;
  const QString out = QString::fromUtf8(p.readAllStandardOutput());
  // Qt's hidden 1x1 client leader window carries the application's name too.
  const QRegularExpression re(QStringLiteral("^\\s*(0x[0-9a-f]+) \"%1\":.*\\s(\\d+)x(\\d+)\\+")
                                  .arg(QRegularExpression::escape(title)),
                              QRegularExpression::MultilineOption);
  for (auto it = re.globalMatch(out); it.hasNext();) {
    const auto m = it.next();
    if (m.captured(2).toInt() > 1 && m.captured(3).toInt() > 1)
      return m.captured(1).toULongLong(nullptr, 16);
  }
  return 0;
}

bool AppProcess::closeWindow(quint64 window) {
  xcb_connection_t* c = xcb_connect(nullptr, nullptr);
  if (xcb_connection_has_error(c)) {
    xcb_disconnect(c);
    return false;
  }
  const auto atom = [c](const char* name) {
    auto* reply = xcb_intern_atom_reply(
        c, xcb_intern_atom(c, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr);
    const xcb_atom_t a = reply ? reply->atom : XCB_ATOM_NONE;
    std::free(reply);
    return a;
  };
  xcb_client_message_event_t event{};
  event.response_type = XCB_CLIENT_MESSAGE;
  event.format = 32;
  event.window = static_cast<xcb_window_t>(window);
  event.type = atom("WM_PROTOCOLS");
  event.data.data32[0] = atom("WM_DELETE_WINDOW");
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
