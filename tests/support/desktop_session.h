#pragma once
// A desktop for driving the real application from outside, the way a screen reader and a
// keyboard reach it: a private session bus with the accessibility bus (AT-SPI) beside it, whose
// tree of the application's controls is read over D-Bus, and keys typed through the X server's
// test extension (xdotool) into the window that has the focus.

#include <QDBusConnection>
#include <QDBusMessage>
#include <QObject>
#include <QStringList>
#include <QElapsedTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRect>
#include <QString>
#include <QTemporaryDir>
#include <memory>
#include <optional>

namespace kelvu::test {

// The program's "a node's state changed" events, as a screen reader hears them.
class StateRecorder : public QObject {
  Q_OBJECT
 public:
  struct Told {
    QString service;
    QString path;
    QString state;  // "showing", "enabled", …
    bool on;
  };
  QList<Told> told;
 public slots:
  void stateChanged(const QDBusMessage& message);
};

struct DesktopNode {
  QString service;
  QString path;
  QString role;  // the role's name as the bus gives it: "push button", "text", "label", …
  QString name;
  int depth = 0;
  bool showing = false;
  bool focused = false;
  bool enabled = false;
  bool checked = false;
};

class DesktopSession {
 public:
  // dbus-daemon, the accessibility bus launcher and xdotool are all on this machine.
  static bool isInstalled();

  DesktopSession();
  ~DesktopSession();
  DesktopSession(const DesktopSession&) = delete;
  DesktopSession& operator=(const DesktopSession&) = delete;

  // Starts the session bus and the accessibility bus and connects to the latter.
  bool start();
  QString error() const { return m_error; }
  // What a program needs to show its window's controls on the accessibility bus.
  void prepare(QProcessEnvironment& env) const;

  // Every node under the application of this name, depth first. Hidden ones are there too: a
  // control scrolled out of view can be reported as hidden.
  QList<DesktopNode> nodes(const QString& application = QStringLiteral("Kelvu")) const;
  // The first showing node with this role and exact name, else the first one that is not (a
  // control scrolled out of view, which a key still reaches once it has the focus).
  std::optional<DesktopNode> find(const QString& role, const QString& name) const;
  // Likewise a node of one of `roles` whose subtree holds a node named `text` (a button or a
  // list row that carries its text in its children).
  std::optional<DesktopNode> findHolding(const QStringList& roles, const QString& text) const;
  bool hasText(const QString& text) const;  // a showing node of any role with this exact name
  // The same questions of a tree read once (nodes()), for a check that asks several things of
  // one moment: each reading makes the program walk its tree on its UI thread.
  static std::optional<DesktopNode> find(const QList<DesktopNode>& nodes, const QString& role,
                                         const QString& name);
  static std::optional<DesktopNode> findHolding(const QList<DesktopNode>& nodes,
                                                const QStringList& roles, const QString& text);
  static bool hasText(const QList<DesktopNode>& nodes, const QString& text);
  bool focus(const DesktopNode& node) const;
  // Whether the node says it holds the keyboard focus; false when it is gone. One question to
  // the program, where nodes() would ask four about every node of the window.
  bool holdsFocus(const DesktopNode& node) const;
  // A mouse click in the middle of the node, for the toolkit's folder dialog, whose rows and
  // buttons the keyboard reaches but cannot choose; or `times` clicks `gapMs` apart, as a double
  // click.
  bool click(const DesktopNode& node, int times = 1, int gapMs = 0) const;
  // Where the node lies on the screen; an empty rectangle when the bus does not say.
  QRect extents(const DesktopNode& node) const;
  QString text(const DesktopNode& node) const;  // what an editable field holds
  // The actions the node offers a reader ("Press", "Toggle", "SetFocus", …), as a reader asks.
  QStringList actions(const DesktopNode& node) const;
  // Does the node's action at `index` of what it offered, as a reader's "activate" does; false
  // when the program refused it.
  bool doAction(const DesktopNode& node, int index) const;
  // Sets an editable node's whole text, as a reader's "set value" does; false when refused.
  bool setText(const DesktopNode& node, const QString& text) const;

  // Asks the program, as a screen reader does, to tell when a node turns up shown (the event a
  // reader presents a notification on); from then on those nodes are kept, read as they are
  // when turnedUpShown() is called (a node gone since is left out).
  bool listenForShowing();
  QList<DesktopNode> turnedUpShown() const;
  // Asks the program, as a screen reader does, to tell each change of a node's states; from
  // then on, what it told of one state of the node, in order (true: it came on).
  bool listenForStates();
  QList<bool> toldStates(const DesktopNode& node, const QString& state) const;

 private:
  QTemporaryDir m_dir;
  QProcess m_bus;
  QProcess m_launcher;
  QString m_sessionAddress;
  QDBusConnection m_a11y{QString()};
  QString m_error;
  // Starts listening to the program's state changes, registered for `event`.
  bool listen(const QString& event);
  std::unique_ptr<StateRecorder> m_states;
  bool m_listening = false;
  static constexpr qint64 kWalkSpacingMs = 100;
  mutable QElapsedTimer m_lastWalk;
};

// Keys through the X server's test extension, to the window with the focus.
// xdotool spends half of `delayMs` after each press and half after each release, so the keys
// come delayMs / 2 apart: 15 would be a scanner's burst (a key every 8 ms or so), whose keys
// the program keeps from its controls when a Tab or Enter follows; 150 is a quick person (a key
// every 76 ms, inside the 100 ms in which keys and Enter also make a code for the sale).
bool typeText(const QString& text, int delayMs = 150);
// Types the text and presses the scanner's last key (in xdotool's names: "Return", the keypad's
// "KP_Enter", "Tab", "space", or none when empty) in one go, as a barcode scanner does: the keys
// come a moment apart, and the first a pause after any key typed before. The text is printable
// ASCII; its digits come from the numeric keypad when `keypadDigits` is set.
bool typeLine(const QString& text, const QString& suffix = QStringLiteral("Return"),
              bool keypadDigits = false);
// One chord in xdotool's names: "Return", "shift+Return", "ctrl+Return", "Tab".
bool pressKeys(const QString& chord);
// The chord `times` times, `gapMs` apart: a double tap is two presses within a quarter second.
bool pressKeys(const QString& chord, int times, int gapMs);
// Gives the keyboard focus to an X window (Xvfb runs no window manager that would).
bool focusWindow(quint64 window);
// Gives an X window this size, as a person dragging its corner does.
bool resizeWindow(quint64 window, int width, int height);

}  // namespace kelvu::test
