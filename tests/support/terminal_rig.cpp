/*
 * Drives the real program as a separate process, the way a cashier would: it finds controls on the
 * accessibility bus, gives them the focus and sends keys through the X server. start() brings up
 * the back office's data, the print scheduler and the desktop session; launch() then hands their
 * addresses to the program in its environment, so start() has to come first. A walk step returns
 * an empty text when it worked and otherwise says what went wrong, often with a listing of what
 * the window showed. Longer walks are chains of such steps that stop at the first failure.
 */
#include "support/terminal_rig.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QScreen>
#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <utility>

#include "support/async.h"
#include "support/paths.h"

namespace kelvu::test {

using namespace std::chrono_literals;

// Names only the first thing missing, in the order checked; an empty text means that the rig can
// run.
QString TerminalRig::missingTools() {
  if (!DesktopSession::isInstalled())
    return QStringLiteral("needs dbus-daemon, at-spi2-core and xdotool (scripts/install-deps.sh)");
  if (!CupsScheduler::isInstalled()) return QStringLiteral("needs cupsd (scripts/install-deps.sh)");
  if (qEnvironmentVariableIsEmpty("DISPLAY")) return QStringLiteral("needs an X display (Xvfb)");
  return {};
}

namespace {

// One value for the whole test process, not one per rig: a test that switches the language leaves
// it switched for the next one until setLanguage() is called again.
QString& walkLanguage() {
  static QString code = QStringLiteral("en");
  return code;
}

// Each language's table is read from the source tree once and kept. A file that cannot be opened
// is kept as an empty table, so its keys, like a key missing from a good table, give an empty text
// and no error.
QString message(const QString& language, const char* key) {
  static QHash<QString, QJsonObject> tables;
  auto it = tables.find(language);
  if (it == tables.end()) {
    QFile file(sourceDir() + QStringLiteral("/src/generated/messages/%1.json").arg(language));
    it = tables.insert(language, file.open(QIODevice::ReadOnly)
                                     ? QJsonDocument::fromJson(file.readAll()).object()
                                     : QJsonObject());
  }
  return it->value(QLatin1String(key)).toString();
}

}  // namespace

QString TerminalRig::en(const char* key) { return message(QStringLiteral("en"), key); }

void TerminalRig::setLanguage(const QString& code) { walkLanguage() = code; }

QString TerminalRig::ui(const char* key) { return message(walkLanguage(), key); }

TerminalRig::TerminalRig() = default;

// The back office gets the account and the organisation first, then the print queue is made, then
// the desktop starts. It stops at the first part that fails, leaving the later ones unstarted.
QString TerminalRig::start(FakeOrganization org, qint64 accountUserId) {
  m_server.call([&org, accountUserId](FakeBackOffice& server) {
    server.addAccount(kUser, kPassword, accountUserId);
    server.serve(std::move(org));
  });
  if (!m_cups.start())
    return QStringLiteral("the print scheduler did not start: ") + m_cups.errorLog();
  if (!m_cups.addRawQueue(kQueue, m_printer.uri(), true))
    return QStringLiteral("cannot add the print queue: ") + m_cups.errorLog();
  if (!m_desktop.start()) return m_desktop.error();
  return {};
}

// Gives the new process the home and XDG folders of the earlier one, so that it finds the data and
// settings left there. They have to be set before launch(), since a process takes its environment
// when it starts.
QString TerminalRig::relaunch(AppProcess& app, AppProcess& earlier) {
  for (const char* name : {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME"})
    app.environment().insert(QString::fromLatin1(name),
                             earlier.environment().value(QString::fromLatin1(name)));
  return launch(app);
}

// The button is matched by the start of its name, so text after the first name does not matter.
// Success is judged by the control that ends the session being shown, not by the key press.
QString TerminalRig::openTheSettings(const QString& firstName) {
  QString failed;
  // A profile button read just as a session ends or starts may be the one going away; the next
  // attempt reads the window again.
  for (int attempt = 0; attempt < 3; ++attempt) {
    DesktopNode profile;
    const bool found = waitUntil(
        [&] {
          for (const auto& node : m_desktop.nodes())
            if (node.showing && node.role == QStringLiteral("push button") &&
                node.name.startsWith(firstName)) {
              profile = node;
              return true;
            }
          return false;
        },
        30s);
    // Finding no button in 30 seconds ends the walk at once; only a failed press or settings that
    // did not open lead to another attempt.
    if (!found) return QStringLiteral("no profile button; the window shows:\n") + shown();
    failed = press(profile);
    if (failed.isEmpty() &&
        waitUntil([&] { return m_desktop.hasText(ui("endThisSession")); }, 10s))
      return {};
  }
  return failed.isEmpty() ? QStringLiteral("the settings did not open; the window shows:\n") + shown()
                          : failed;
}

// Answers the question and then waits until the receipt itself shows the refund, so that a caller
// may go on to check the stored result.
QString TerminalRig::confirmTheRefund() {
  if (const QString failed = waitFor(QStringLiteral("label"), ui("wantToRefund"));
      !failed.isEmpty())
    return failed;
  if (const QString failed = pressHolding(ui("yes")); !failed.isEmpty()) return failed;
  const bool refunded = waitUntil(
      [&] {
        // One reading serves all three checks, so they speak of the same moment. The question must
        // be gone, no button may still be named with the refund word in any letter case, and the
        // word must stand in capitals. Without the button check, a button written in capitals
        // could pass for the mark.
        const auto nodes = m_desktop.nodes();
        if (DesktopSession::hasText(nodes, ui("wantToRefund"))) return false;
        for (const auto& node : nodes)
          if (node.showing && node.role == QStringLiteral("push button") &&
              node.name.compare(ui("refund"), Qt::CaseInsensitive) == 0)
            return false;
        return DesktopSession::hasText(nodes, ui("refund").toUpper());
      },
      60s);
  if (!refunded)
    return QStringLiteral("the receipt did not mark the refund; the window shows:\n") + shown();
  return {};
}

// Waiting for the cancel control shows that the question has opened before its yes is pressed. It
// returns once yes is pressed and does not wait for the login page.
QString TerminalRig::endTheSession() {
  if (const QString failed = pressHolding(ui("endThisSession")); !failed.isEmpty())
    return failed;
  if (const QString failed = waitForHolding(ui("cancel")); !failed.isEmpty())
    return failed;
  return pressHolding(ui("yes"));
}

// The whole environment is filled in before app.start(), since later changes would not reach the
// running process. After that come three separate waits: for the process, for its window and for
// the keyboard focus, each with its own failure text.
QString TerminalRig::launch(AppProcess& app) {
  auto& env = app.environment();
  env.insert(QStringLiteral("KELVU_API_URL"), m_server.baseUrl());
  env.insert(QStringLiteral("KELVU_TIME_SERVER"), m_ntp.address());
  env.insert(QStringLiteral("CUPS_SERVER"), m_cups.serverAddress());
  // Passed on only when a test has set it; otherwise the variable is not added here and the
  // program keeps its own timing. The same goes for the lock second below.
  if (m_syncMinute)
    env.insert(QStringLiteral("KELVU_SYNC_MINUTE_MS"), QString::number(m_syncMinute->count()));
  if (m_lockSecond)
    env.insert(QStringLiteral("KELVU_LOCK_SECOND_MS"), QString::number(m_lockSecond->count()));
  m_desktop.prepare(env);
  app.start();
  // Kept so that silence() can later tell whether the program quit, crashed or merely does not
  // answer.
  m_program = &app.process();
  if (!app.process().waitForStarted(10000)) return QStringLiteral("the program did not start");
  quint64 window = 0;
  // The predicate also stores the window's id for the focus step below; 0 stands for no window
  // yet.
  if (!waitUntil([&] { return (window = AppProcess::findWindow(QStringLiteral("Kelvu"))) != 0; },
                 30s))
    return QStringLiteral("no window titled Kelvu appeared");
  // The window can be found before it is mapped, and an unmapped window refuses the focus.
  if (!waitUntil([&] { return focusWindow(window); }, 30s))
    return QStringLiteral("cannot give the window the keyboard");
  return {};
}

// The other window belongs to the test process. It is made once and shown again on later calls. It
// has to be exposed before it is given the keyboard, because a window not yet mapped refuses the
// focus.
QString TerminalRig::lookAway() {
  if (!m_elsewhere) {
    m_elsewhere = std::make_unique<QWindow>();
    m_elsewhere->setTitle(QStringLiteral("Elsewhere"));
    m_elsewhere->resize(200, 100);
  }
  m_elsewhere->show();
  if (!waitUntil([&] { return m_elsewhere->isExposed(); }, 10s))
    return QStringLiteral("the other window did not show");
  if (!waitUntil([&] { return focusWindow(m_elsewhere->winId()); }, 10s))
    return QStringLiteral("cannot give the other window the keyboard");
  return {};
}

// Looks the program's window up afresh, and works without a lookAway() before it, since hiding is
// skipped when there is no other window.
QString TerminalRig::lookBack() {
  if (m_elsewhere) m_elsewhere->hide();
  const quint64 window = AppProcess::findWindow(QStringLiteral("Kelvu"));
  if (window == 0) return QStringLiteral("no window titled Kelvu");
  if (!waitUntil([&] { return focusWindow(window); }, 10s))
    return QStringLiteral("cannot give the window the keyboard");
  return {};
}

// Does nothing unless KELVU_SHOT_DIR is set, so walks may call it freely. It also returns quietly
// when there is no window or screen.
void TerminalRig::shoot(const QString& name) const {
  const QString dir = qEnvironmentVariable("KELVU_SHOT_DIR");
  if (dir.isEmpty()) return;
  const quint64 window = AppProcess::findWindow(QStringLiteral("Kelvu"));
  QScreen* screen = QGuiApplication::primaryScreen();
  if (window == 0 || !screen) return;
  QDir().mkpath(dir);
  // A notice slides in over the window's edge and moves when another comes or goes: the picture
  // is of the window at rest, the same in two grabs a walk of its tree apart, with the notices
  // where they were.
  QRect frame;
  // Besides returning the notices, each reading updates the frame's rectangle, so the check at the
  // end compares notices and frame from the same reading.
  const auto read = [&] {
    QList<std::pair<QString, QRect>> now;
    for (const auto& node : m_desktop.nodes()) {
      if (node.role == QStringLiteral("frame")) frame = m_desktop.extents(node);
      if (node.showing && node.role == QStringLiteral("notification"))
        now.append({node.name, m_desktop.extents(node)});
    }
    return now;
  };
  QList<std::pair<QString, QRect>> notices = read();
  QImage picture = screen->grabWindow(WId(window)).toImage();
  // Each round compares with the one before it, not with the first. The result is ignored on
  // purpose of a bounded wait: after 5 seconds the latest grab is saved even if something still
  // moves.
  waitUntil(
      [&] {
        const auto noticesNow = read();
        const QImage again = screen->grabWindow(WId(window)).toImage();
        const bool still = noticesNow == notices && again == picture;
        notices = noticesNow;
        picture = again;
        return still;
      },
      5s);
  picture.save(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
  // Where each notice stands, it is read whole.
  QStringList past;
  // A frame 800 wide starting at 0 does not contain a notice from 700 to 900, so that notice is
  // reported. When no frame was read, the check is skipped. The picture is already saved by then,
  // so a failure can be looked at.
  for (const auto& [text, where] : notices)
    if (frame.isValid() && !frame.contains(where)) past << text;
  EXPECT_TRUE(past.isEmpty()) << "notices not whole in " << name.toStdString() << ": "
                              << past.join(QStringLiteral(" | ")).toStdString();
}

// The request alone proves little, so the size is read back from the program's own frame on the
// accessibility bus. A window that settles on another size, such as its minimum, fails after 10
// seconds.
QString TerminalRig::resize(int width, int height) {
  const quint64 window = AppProcess::findWindow(QStringLiteral("Kelvu"));
  if (window == 0 || !resizeWindow(window, width, height))
    return QStringLiteral("cannot resize the window");
  const auto sized = [&] {
    for (const auto& node : m_desktop.nodes())
      if (node.role == QStringLiteral("frame"))
        return m_desktop.extents(node).size() == QSize(width, height);
    return false;
  };
  if (!waitUntil(sized, 10s)) return QStringLiteral("the window kept its size");
  return {};
}

// Lists what is showing, one node a line, such as: push button 'Yes' (focused). Nodes without a
// name are left out unless they are controls, because a control without a name is worth seeing in
// a failure. An empty tree is explained by silence() instead.
QString TerminalRig::shown() const {
  static const QStringList controls{QStringLiteral("push button"), QStringLiteral("check box"),
                                    QStringLiteral("radio button"), QStringLiteral("toggle button")};
  const QList<DesktopNode> nodes = m_desktop.nodes();
  if (nodes.isEmpty()) return QStringLiteral("nothing: ") + silence();
  QStringList lines;
  for (const auto& node : nodes)
    if (node.showing && (!node.name.isEmpty() || controls.contains(node.role)))
      lines << QStringLiteral("%1 '%2'%3%4")
                   .arg(node.role, node.name,
                        node.checked ? QStringLiteral(" (checked)") : QString(),
                        node.focused ? QStringLiteral(" (focused)") : QString());
  return lines.join(QLatin1Char('\n'));
}

// A window's tree is empty when the program has gone from the accessibility bus, or when it
// does not answer there within a walk's time: busy, hung, or stopped by a debugger (one that
// calls a function in it can leave it waiting forever on a lock it was stopped holding).
QString TerminalRig::silence() const {
  QProcess* program = m_program.data();
  if (!program) return QStringLiteral("no program is running");
  // An end not noticed yet is taken in.
  if (program->state() != QProcess::NotRunning) program->waitForFinished(0);
  if (program->state() == QProcess::NotRunning)
    return program->exitStatus() == QProcess::CrashExit
               ? QStringLiteral("the program was ended by signal %1").arg(program->exitCode())
               : QStringLiteral("the program has quit with status %1").arg(program->exitCode());
  QString state, tracer;
  QFile status(QStringLiteral("/proc/%1/status").arg(program->processId()));
  if (status.open(QIODevice::ReadOnly))
    for (const QByteArray& line : status.readAll().split('\n')) {
      // The offsets are the lengths of the labels, so "State:", a tab and "S (sleeping)" leaves "S
      // (sleeping)". If the file cannot be read, both texts stay empty and the last message has
      // empty brackets.
      if (line.startsWith("State:")) state = QString::fromLatin1(line.mid(6).trimmed());
      if (line.startsWith("TracerPid:")) tracer = QString::fromLatin1(line.mid(10).trimmed());
    }
  // The kernel writes 0 here when nothing traces the process.
  if (!tracer.isEmpty() && tracer != QLatin1String("0"))
    return QStringLiteral("the program is held by a debugger (process %1)").arg(tracer);
  return QStringLiteral("the program runs (%1) but its tree was not read on the accessibility bus")
      .arg(state);
}

// The node is written to `found` only on success, so a caller's node stays as it was after a
// failure; null is allowed when the caller only wants to wait.
QString TerminalRig::waitFor(const QString& role, const QString& name,
                             std::chrono::milliseconds timeout, DesktopNode* found) {
  std::optional<DesktopNode> node;
  if (!waitUntil([&] { return (node = m_desktop.find(role, name)).has_value(); }, timeout))
    return QStringLiteral("no %1 '%2' showed up; the window shows:\n%3").arg(role, name, shown());
  if (found) *found = *node;
  return {};
}

// For controls whose name carries more than the text looked for, such as a list row; only push
// buttons and list items are considered.
QString TerminalRig::waitForHolding(const QString& text, std::chrono::milliseconds timeout,
                                    DesktopNode* found) {
  const QStringList roles{QStringLiteral("push button"), QStringLiteral("list item")};
  std::optional<DesktopNode> node;
  if (!waitUntil([&] { return (node = m_desktop.findHolding(roles, text)).has_value(); }, timeout))
    return QStringLiteral("no control holding '%1' showed up; the window shows:\n%2")
        .arg(text, shown());
  if (found) *found = *node;
  return {};
}

// The key goes to whatever holds the keyboard, so the node is focused first. If the bus does not
// confirm the focus within 3 seconds the key is sent all the same; pressOnceFocused() is the
// strict form.
QString TerminalRig::press(const DesktopNode& node, const QString& key) {
  if (!waitUntil([&] { return m_desktop.focus(node); }, 10s))
    return QStringLiteral("cannot focus %1 '%2'; the window shows:\n%3")
        .arg(node.role, node.name, shown());
  // The buttons of the toolkit's own dialogs take the focus without saying so on the bus.
  waitUntil([&] { return m_desktop.holdsFocus(node); }, 3s);
  if (!pressKeys(key)) return QStringLiteral("cannot press ") + key;
  return {};
}

// Asks for the focus again on each try and sends the key only once the bus confirms it, failing
// after 30 seconds. Use it for controls that do report their focus, where a key gone elsewhere
// would do harm.
QString TerminalRig::pressOnceFocused(const DesktopNode& node, const QString& key) {
  if (!waitUntil([&] { return m_desktop.focus(node) && m_desktop.holdsFocus(node); }, 30s))
    return QStringLiteral("%1 '%2' did not take the focus; the window shows:\n%3")
        .arg(node.role, node.name, shown());
  if (!pressKeys(key)) return QStringLiteral("cannot press ") + key;
  return {};
}

QString TerminalRig::pressButton(const QString& name, std::chrono::milliseconds timeout) {
  DesktopNode node;
  if (auto failed = waitFor(QStringLiteral("push button"), name, timeout, &node); !failed.isEmpty())
    return failed;
  return press(node);
}

// Takes the last showing button of that name in the order of the tree, for when an earlier one of
// the same name is showing too. The result is cleared on each try, so a button seen in an earlier
// reading and gone since is not returned.
QString TerminalRig::waitForAnswer(const QString& name, std::chrono::milliseconds timeout,
                                   DesktopNode* found) {
  std::optional<DesktopNode> last;
  const auto shown = [&] {
    last.reset();
    for (const auto& node : m_desktop.nodes())
      if (node.showing && node.role == QStringLiteral("push button") && node.name == name)
        last = node;
    return last.has_value();
  };
  // The local lambda hides the method of the same name, hence `this->`.
  if (!waitUntil(shown, timeout))
    return QStringLiteral("no button '%1' showed up; the window shows:\n%2").arg(name, this->shown());
  if (found) *found = *last;
  return {};
}

QString TerminalRig::pressAnswer(const QString& name) {
  DesktopNode node;
  if (auto failed = waitForAnswer(name, 60s, &node); !failed.isEmpty()) return failed;
  return press(node);
}

QString TerminalRig::pressTab(const QString& name) {
  DesktopNode node;
  if (auto failed = waitFor(QStringLiteral("page tab"), name, 60s, &node); !failed.isEmpty())
    return failed;
  return press(node);
}

// The key can be chosen because rows and buttons may answer to different ones: the sign-in walk
// sends Return to the organisation and terminal.
QString TerminalRig::pressHolding(const QString& text, const QString& key) {
  DesktopNode node;
  if (auto failed = waitForHolding(text, 60s, &node); !failed.isEmpty()) return failed;
  return press(node, key);
}

// Both taps go out in a single pressKeys() call. Two calls of press() would put focus waits
// between them and could pull them too far apart to count as one double tap.
QString TerminalRig::doubleTap(const QString& name) {
  DesktopNode node;
  if (auto failed = waitFor(QStringLiteral("push button"), name, 60s, &node); !failed.isEmpty())
    return failed;
  if (!waitUntil([&] { return m_desktop.focus(node); }, 10s))
    return QStringLiteral("cannot focus '%1'; the window shows:\n%2").arg(name, shown());
  if (!pressKeys(QStringLiteral("space"), 2, 80)) return QStringLiteral("cannot press twice");
  return {};
}

// Runs a step once and returns its failure text from the enclosing function, which must therefore
// return a QString. The do-while makes it a single statement, so it can follow a bare `if`, as it
// does after the password is typed.
#define KELVU_STEP(step)                                           \
  do {                                                             \
    if (QString failed = (step); !failed.isEmpty()) return failed; \
  } while (false)

QString TerminalRig::signInAndDownload(AppProcess& app, const QString& organization,
                                       const QString& terminal,
                                       const std::function<void()>& downloaded,
                                       const std::function<QString()>& passwordTyped) {
  KELVU_STEP(launch(app));
  return signInFromTheForm(app, organization, terminal, downloaded, passwordTyped);
}

// For a program that is already running and back at its sign-in form: nothing is launched, and
// `app` serves only to find its home folder.
QString TerminalRig::signInAgain(AppProcess& app, const QString& organization,
                                 const QString& terminal) {
  return signInFromTheForm(app, organization, terminal, {}, {});
}

// Goes from the language choice through the account, organisation, terminal and download to the
// saved staff list, and ends at the cashier login or the sale. Both callbacks may be empty.
// `passwordTyped` runs before the account is sent, and a text it returns ends the walk;
// `downloaded` runs while the offer to save the staff list is still on screen.
QString TerminalRig::signInFromTheForm(AppProcess& app, const QString& organization,
                                       const QString& terminal,
                                       const std::function<void()>& downloaded,
                                       const std::function<QString()>& passwordTyped) {
  // Only these three codes have a button here; another code from setLanguage() would give an empty
  // name to look for.
  static const QHash<QString, QString> languageButtons{
      {QStringLiteral("en"), QStringLiteral("English")},
      {QStringLiteral("ru"), QStringLiteral("Русский")},
      {QStringLiteral("uz"), QStringLiteral("Oʻzbek tili")}};
  KELVU_STEP(pressButton(languageButtons.value(walkLanguage())));
  KELVU_STEP(waitFor(QStringLiteral("label"), ui("logInToYourProfile")));
  DesktopNode user;
  KELVU_STEP(waitFor(QStringLiteral("text"), ui("username"), 60s, &user));
  // End gives the field the keyboard and only moves the caret, so nothing is entered before the
  // account is typed.
  KELVU_STEP(press(user, QStringLiteral("End")));
  if (!typeText(kUser) || !pressKeys(QStringLiteral("Tab")) || !typeText(kPassword))
    return QStringLiteral("cannot type the account");
  if (passwordTyped) KELVU_STEP(passwordTyped());
  if (!pressKeys(QStringLiteral("Return"))) return QStringLiteral("cannot send the account");

  KELVU_STEP(pressHolding(organization, QStringLiteral("Return")));
  KELVU_STEP(pressHolding(terminal, QStringLiteral("Return")));
  KELVU_STEP(pressButton(ui("startSynchronizingData")));
  // The window is not read while the download runs: each reading walks the accessibility tree
  // on the program's UI thread, which would slow the download down. The staff list is its last
  // request; the back office tells when it came.
  const auto staffAsked = [this] {
    // The count is copied out through the server's call instead of being read directly, and the
    // program's window is left alone meanwhile.
    int asked = 0;
    m_server.call([&](FakeBackOffice& server) { asked = server.countOf(FakeEndpoint::staff); });
    return asked > 0;
  };
  if (!waitUntil(staffAsked, 10min))
    return QStringLiteral("the download did not reach the staff list; the window shows:\n") +
           shown();
  // The first download ends on the offer to save the staff list with its PINs.
  KELVU_STEP(waitFor(QStringLiteral("push button"), ui("downloadStaffList"), 10min));
  if (downloaded) downloaded();
  // The folder picker opens on the documents folder; Up goes one level higher, to the home
  // folder, and Choose takes the folder being looked at.
  QDir(app.homeDir()).mkpath(QStringLiteral("Documents"));
  KELVU_STEP(pressButton(ui("downloadStaffList")));
  DesktopNode path, up, choose;
  KELVU_STEP(waitFor(QStringLiteral("text"), ui("folderPath"), 30s, &path));
  // The path field found once is read again on each try. With a home folder of /tmp/h it must
  // first show /tmp/h/Documents and, after Up, /tmp/h; a click that went nowhere is thus caught
  // before Choose saves to the wrong folder.
  const auto showing = [&](const QString& folder) {
    return waitUntil([&] { return m_desktop.text(path) == folder; }, 30s);
  };
  if (!showing(app.homeDir() + QStringLiteral("/Documents")))
    return QStringLiteral("the picker did not open on the documents folder but on ") +
           m_desktop.text(path);
  KELVU_STEP(waitFor(QStringLiteral("push button"), ui("parentFolder"), 30s, &up));
  if (!m_desktop.click(up)) return QStringLiteral("cannot click Up");
  if (!showing(app.homeDir()))
    return QStringLiteral("Up did not go to the home folder but to ") + m_desktop.text(path);
  KELVU_STEP(waitFor(QStringLiteral("push button"), ui("choose"), 30s, &choose));
  if (!m_desktop.click(choose)) return QStringLiteral("cannot click Choose");
  // The saved file matters beyond this walk: logIn() and unlock() take the PINs from it through
  // pinOf().
  if (!waitUntil([&] { return QFile::exists(staffList(app)); }, 30s))
    return QStringLiteral("the staff list was not saved; the window shows:\n") + shown();
  KELVU_STEP(pressButton(ui("allDone")));
  // Either screen is a good end, and the caller is not told which one came; backToTheSale()
  // handles both.
  const auto askedOrSelling = [&] {
    const auto nodes = m_desktop.nodes();
    return DesktopSession::hasText(nodes, ui("selectAProfile")) || showsTheSale(nodes);
  };
  if (!waitUntil(askedOrSelling, 60s))
    return QStringLiteral("neither the cashier login nor the sale after the first download; "
                          "the window shows:\n") +
           shown();
  return {};
}

bool TerminalRig::showsTheSale() const { return showsTheSale(m_desktop.nodes()); }

// Any one of the three signs is enough, so the sale is recognised with an empty cart as well as
// with a filled one. Taking the nodes as an argument lets a caller test for several screens on one
// reading.
bool TerminalRig::showsTheSale(const QList<DesktopNode>& nodes) {
  return DesktopSession::hasText(nodes, ui("cartIsEmpty")) ||
         DesktopSession::hasText(nodes, ui("totalPrice")) ||
         DesktopSession::find(nodes, QStringLiteral("push button"), ui("submitOrder")).has_value();
}

// Cart lines are labels with a number before the name. "1. Milk" matches Milk, while "1. Oat Milk"
// does not, because the dot and space must stand right before the name.
QString TerminalRig::waitForCartLine(const QString& name) {
  const auto shownLine = [&] {
    for (const auto& node : m_desktop.nodes())
      if (node.showing && node.role == QStringLiteral("label") &&
          node.name.endsWith(QStringLiteral(". ") + name))
        return true;
    return false;
  };
  if (!waitUntil(shownLine, 60s))
    return QStringLiteral("no cart line of %1; the window shows:\n").arg(name) + shown();
  return {};
}

QString TerminalRig::staffList(AppProcess& app) {
  return app.homeDir() + QStringLiteral("/cashiers_list.txt");
}

QString TerminalRig::backToTheSale(AppProcess& app, const QString& username) {
  // The lock hides the sale beneath it from the tree: it is one of the three answers.
  enum class Came { nothing, login, lock, sale };
  // Login is looked for first, then the lock, then the sale, so a sale sign in the same tree does
  // not hide a question that has to be answered first.
  const auto came = [this] {
    const auto nodes = m_desktop.nodes();
    if (DesktopSession::hasText(nodes, ui("selectAProfile"))) return Came::login;
    if (DesktopSession::hasText(nodes, ui("enterPinCode"))) return Came::lock;
    return showsTheSale(nodes) ? Came::sale : Came::nothing;
  };
  Came answer = Came::nothing;
  if (!waitUntil([&] { return (answer = came()) != Came::nothing; }, 60s))
    return QStringLiteral("neither the sale, the lock nor the cashier login came:\n") + shown();
  // Both ways need the staff list saved by an earlier sign-in with the same home folder, since the
  // PIN is read from it.
  if (answer == Came::login) return logIn(app, username);
  if (answer == Came::lock) return unlock(app, username);
  return {};
}

QString TerminalRig::pinOf(AppProcess& app, const QString& username, QString* pin) {
  QFile list(staffList(app));
  if (!list.open(QIODevice::ReadOnly)) return QStringLiteral("no staff list in the working folder");
  // An entry is matched over three lines: one holding the username in brackets, any one line, then
  // the PIN. For ann, a line ending in "(ann)" and, two lines below, "Pinkod: 4821" give 4821. The
  // username is escaped, so a dot in it matches only a dot.
  const auto found = QRegularExpression(QStringLiteral("\\(%1\\)[^\\n]*\\n[^\\n]*\\nPinkod: (\\d{4})")
                                            .arg(QRegularExpression::escape(username)))
                         .match(QString::fromUtf8(list.readAll()));
  if (!found.hasMatch()) return QStringLiteral("no PIN of %1 in the staff list").arg(username);
  *pin = found.captured(1);
  return {};
}

QString TerminalRig::typePin(const QString& digits) {
  // The pad shows a dot per digit taken. A digit typed before the pad holds the keyboard is
  // lost, so each of the first three is typed again until its dot shows; the fourth sends it.
  const auto dots = [&] {
    // Counts the dots over the whole window, so a showing node elsewhere named with just that sign
    // would be counted too.
    int n = 0;
    for (const auto& node : m_desktop.nodes())
      if (node.showing && node.name == QStringLiteral("\u2022")) ++n;
    return n;
  };
  for (int i = 0; i < digits.size(); ++i) {
    // The last digit counts as taken from the start: it sends the PIN, after which the dots may be
    // gone, so it is typed once and not checked.
    bool taken = i == digits.size() - 1;
    for (int attempt = 0; attempt < 3; ++attempt) {
      if (!typeText(digits.mid(i, 1))) return QStringLiteral("cannot type the PIN");
      // For digit i there must be more than i dots: the second digit (i = 1) waits for two. Each
      // try has 5 seconds, and after three without the dot the walk fails.
      if (taken || (taken = waitUntil([&] { return dots() > i; }, 5s))) break;
    }
    if (!taken) return QStringLiteral("the PIN pad takes no digit; the window shows:\n") + shown();
  }
  return {};
}

// The profile is picked by its username with an @ before it, which tells apart two cashiers with
// the same name. The sale has to show before it returns, so a refused PIN ends in a failure here.
QString TerminalRig::logIn(AppProcess& app, const QString& username) {
  QString pin;
  KELVU_STEP(pinOf(app, username, &pin));
  KELVU_STEP(pressHolding(QLatin1Char('@') + username));
  KELVU_STEP(typePin(pin));
  if (!waitUntil([&] { return showsTheSale(); }, 60s))
    return QStringLiteral("the sale did not open after the PIN; the window shows:\n") + shown();
  return {};
}

QString TerminalRig::unlock(AppProcess& app, const QString& username) {
  QString pin;
  KELVU_STEP(pinOf(app, username, &pin));
  // Success below is the prompt's absence, so the prompt must be seen first; otherwise a lock that
  // had not appeared yet would pass as opened.
  KELVU_STEP(waitFor(QStringLiteral("label"), ui("enterPinCode")));
  KELVU_STEP(typePin(pin));
  if (!waitUntil([&] { return !m_desktop.hasText(ui("enterPinCode")); }, 60s))
    return QStringLiteral("the lock stayed after the PIN; the window shows:\n") + shown();
  return {};
}

// Reports only whether the keys could be typed. What the program made of the scan is for the
// caller to check, for instance with waitForCartLine().
QString TerminalRig::scan(const QString& code, const QString& suffix, bool keypadDigits) {
  if (!typeLine(code, suffix, keypadDigits)) return QStringLiteral("cannot type the scan ") + code;
  return {};
}

// Types a code with a set time between keys, for tests of how fast input must come to count as a
// scan. The times are drawn anew on each run, so `stampedGaps` is the way to learn what really
// happened.
QString TerminalRig::scanAtPace(const QString& code, XKeyboard::Keys keys, double paceMs,
                                unsigned endKeysym, QList<qint64>* stampedGaps) {
  XKeyboard keyboard;
  if (!keyboard.error().isEmpty()) return keyboard.error();
  std::mt19937 random(std::random_device{}());
  std::uniform_real_distribution<double> jitter(-3, 3);
  // A pause before the scan: keys closer than 100 ms would join it.
  QList<double> gaps{200};
  // One gap per character after the opening pause, so a code of 13 characters has 14 gaps. A pace
  // of 30 gives 27 to 33 ms; a pace of 48 gives 45 to 49, because the upper bound cuts it off.
  for (qsizetype i = 0; i < code.size(); ++i) gaps << std::clamp(paceMs + jitter(random), 1.0, 49.0);
  keyboard.type(XKeyboard::scanOf(code, keys, gaps, endKeysym));
  const QString error = keyboard.finish();
  if (stampedGaps) {
    // Old contents go first, and the gaps are filled in even when typing failed. Stamps of 1000,
    // 1030 and 1062 give 30 and 32; fewer than two stamps leave the list empty.
    stampedGaps->clear();
    const QList<qint64> stamps = keyboard.stamps();
    for (qsizetype i = 1; i < stamps.size(); ++i) stampedGaps->append(stamps[i] - stamps[i - 1]);
  }
  return error.isEmpty() ? QString() : QStringLiteral("cannot type the scan ") + code + ": " + error;
}

}  // namespace kelvu::test
