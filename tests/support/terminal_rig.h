#pragma once
// Everything around the real program for a run from outside: the fake back office on its own
// thread, a time server, a print scheduler with one raw queue whose bytes arrive here, and the
// desktop the window is driven through. The steps a cashier and an admin take are here too, so
// that the end-to-end test and the start-up and memory figures walk the same way.
//
// Steps return an empty text when they succeeded, or what went wrong with what the window
// showed at the time.

#include <QPointer>
#include <QProcess>
#include <QString>
#include <QWindow>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

#include "support/app_process.h"
#include "support/cups_scheduler.h"
#include "support/desktop_session.h"
#include "support/fake_server/fake_back_office_thread.h"
#include "support/ntp_responder.h"
#include "support/printer_socket.h"
#include "support/x_keyboard.h"

namespace kelvu::test {

class TerminalRig {
 public:
  static inline const QString kUser = QStringLiteral("owner");
  static inline const QString kPassword = QStringLiteral("owner-pass-1");
  static inline const QString kQueue = QStringLiteral("Receipts");

  // Why the rig cannot run on this machine, or an empty text.
  static QString missingTools();
  // The program's own text of `key` in English.
  static QString en(const char* key);
  // The language the walks switch the program to first: "en" (unless set), "ru" or "uz".
  static void setLanguage(const QString& code);
  // The program's own text of `key` in that language.
  static QString ui(const char* key);

  TerminalRig();
  // Serves `org` under the rig's account, starts the scheduler and the desktop. With
  // `accountUserId` the account is that user of the organisation's staff (an admin, a cashier or
  // both, as its staff record says); else it is none of its staff.
  QString start(FakeOrganization org, qint64 accountUserId = 0);

  // Starts the program as `make run` does, with its configuration in the environment, and
  // gives its window the keyboard.
  QString launch(AppProcess& app);
  // Starts the program again on the home (data, settings, caches) of an earlier one, as after
  // a kill or a power cut.
  QString relaunch(AppProcess& app, AppProcess& earlier);
  // The programs launched from now on count minutes of their synchronisation period in this
  // length instead of a real minute.
  void setSyncMinute(std::chrono::milliseconds minute) { m_syncMinute = minute; }
  // The programs launched from now on count seconds of their auto-lock delay in this length.
  void setLockSecond(std::chrono::milliseconds second) { m_lockSecond = second; }
  // Another window takes the keyboard, as when the cashier turns to another program: the
  // program leaves the foreground. lookBack() gives the program's window the keyboard again.
  QString lookAway();
  QString lookBack();
  // With KELVU_SHOT_DIR set, saves what the program's window shows there as `name`.png; else
  // nothing.
  void shoot(const QString& name) const;
  // Gives the program's window this size and waits until its frame has it.
  QString resize(int width, int height);
  // From the sign-in page of a fresh home to the cashier login page, or straight to the sale
  // when the account is itself a cashier: English, sign in, the organisation and its terminal,
  // the first download, the staff list saved one level above the documents folder the folder
  // picker opens in (staffList()).
  // `downloaded` runs when the first download has finished; `passwordTyped` when the password
  // is in its field, before it is sent (a failure it returns ends the walk).
  QString signInAndDownload(AppProcess& app, const QString& organization, const QString& terminal,
                            const std::function<void()>& downloaded = {},
                            const std::function<QString()>& passwordTyped = {});
  // The same walk from the sign-in page that the program already shows, as after a session
  // the back office ended.
  QString signInAgain(AppProcess& app, const QString& organization, const QString& terminal);
  // Where signInAndDownload() saves the staff list with the PINs.
  static QString staffList(AppProcess& app);
  // Logs the cashier in with the PIN the saved staff list gives them; ends on the empty sale.
  // After a restart the session may have outlived the program: backToTheSale() waits for the
  // sale, the passcode lock over it or the cashier login, and unlocks with the cashier's PIN or
  // logs the cashier in on the latter two.
  QString backToTheSale(AppProcess& app, const QString& username);
  QString logIn(AppProcess& app, const QString& username);
  // The PIN the saved staff list gives the cashier.
  QString pinOf(AppProcess& app, const QString& username, QString* pin);
  // Types the digits on the keyboard into the PIN pad that has it.
  QString typePin(const QString& digits);
  // Types the cashier's PIN into the passcode lock; ends when the lock is gone.
  QString unlock(AppProcess& app, const QString& username);
  // A scanner types its code and its last key (xdotool's "Return", "KP_Enter", "Tab", "space",
  // or none when empty), its digits from the numeric keypad when `keypadDigits` is set.
  QString scan(const QString& code, const QString& suffix = QStringLiteral("Return"),
               bool keypadDigits = false);
  // A scanner that types its characters with `keys` and a key every `paceMs` (a few ms either
  // way, never past the key gate's interval), then the end key (an X keysym), from a keyboard
  // of its own that keeps its pace however busy the program is.
  // `stampedGaps`: the gaps between its keys as the X server stamped them.
  QString scanAtPace(const QString& code, XKeyboard::Keys keys, double paceMs, unsigned endKeysym,
                     QList<qint64>* stampedGaps = nullptr);
  // The sale's cart shows: the empty-cart notice of the cart panel or its submit button, or the
  // total of the plain cart that stands in for it.
  bool showsTheSale() const;
  static bool showsTheSale(const QList<DesktopNode>& nodes);  // on a tree read once
  // The showing line of the cart panel for the product of this name.
  QString waitForCartLine(const QString& name);

  QString waitFor(const QString& role, const QString& name,
                  std::chrono::milliseconds timeout = std::chrono::seconds(60),
                  DesktopNode* found = nullptr);
  // A control that carries its text in its children (a list row, a card button).
  QString waitForHolding(const QString& text,
                         std::chrono::milliseconds timeout = std::chrono::seconds(60),
                         DesktopNode* found = nullptr);
  // Moves the keyboard focus to the control and presses it with `key`, as a keyboard user does
  // after tabbing there.
  QString press(const DesktopNode& node, const QString& key = QStringLiteral("space"));
  // press() for a control that says on the bus when it holds the focus: the key waits for it, so
  // that on a slow machine it cannot land on the control focused before.
  QString pressOnceFocused(const DesktopNode& node, const QString& key = QStringLiteral("space"));
  // waitFor() or waitForHolding(), then press().
  QString pressButton(const QString& name,
                      std::chrono::milliseconds timeout = std::chrono::seconds(60));
  QString pressHolding(const QString& text, const QString& key = QStringLiteral("space"));
  // The answer of the question on top: the last showing button of this name. A dialog is drawn
  // after the page under it, whose control that opened it may carry the same words.
  QString waitForAnswer(const QString& name,
                        std::chrono::milliseconds timeout = std::chrono::seconds(60),
                        DesktopNode* found = nullptr);
  QString pressAnswer(const QString& name);
  // The tab of this name (a screen reader meets it as a tab, not a button).
  QString pressTab(const QString& name);
  // The buyers bar's profile button of the staff member of this first name opens the settings.
  // A press the window lost while a dialog over the sale was closing is made again.
  QString openTheSettings(const QString& firstName);
  // Says yes to the question a receipt's refund asks, and waits until the receipt marks the
  // order refunded and offers no refund any more.
  QString confirmTheRefund();
  // Two presses of the button in quick succession, as a double tap.
  QString doubleTap(const QString& name);
  // Ends the session where the program offers it (the lock, the settings): the way to end it,
  // then Yes to the question.
  QString endTheSession();
  // The showing named nodes and the showing controls, one a line, and which are checked; for a
  // window whose tree is empty, why it may be: the program has ended, or runs but answers nothing.
  QString shown() const;

  FakeBackOfficeThread& server() { return m_server; }
  DesktopSession& desktop() { return m_desktop; }
  PrinterSocket& printer() { return m_printer; }

 private:
  QString signInFromTheForm(AppProcess& app, const QString& organization, const QString& terminal,
                            const std::function<void()>& downloaded,
                            const std::function<QString()>& passwordTyped);
  QString silence() const;

  FakeBackOfficeThread m_server;
  NtpResponder m_ntp;
  CupsScheduler m_cups;
  PrinterSocket m_printer;
  DesktopSession m_desktop;
  std::optional<std::chrono::milliseconds> m_syncMinute;
  std::optional<std::chrono::milliseconds> m_lockSecond;
  std::unique_ptr<QWindow> m_elsewhere;
  QPointer<QProcess> m_program;  // the one launch() started last
};

}  // namespace kelvu::test
