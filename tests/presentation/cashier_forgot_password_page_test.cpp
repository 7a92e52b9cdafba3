// The forgot-password page on its own, in the real root view over a test database and the fake
// back office: the account that set the terminal up signs in again and saves the cashiers' PINs.
// ctest-label: ui

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QQuickItem>
#include <QTemporaryDir>
#include <QTest>

#include "core/folder_picker.h"
#include "core/logging.h"
#include "infrastructure/core/http/api_config.h"
#include "presentation/widgets/notification_queue.h"
#include "support/accessibility_audit.h"
#include "support/async.h"
#include "support/controls_gallery.h"
#include "support/fake_server/fake_back_office.h"
#include "support/paths.h"
#include "support/qt_gtest_printers.h"
#include "support/screenshots.h"
#include "support/shell_window.h"
#include "support/still.h"
#include "support/temp_app_database.h"
#include "support/window_keys.h"

using namespace kelvu;
using namespace std::chrono_literals;
using test::waitUntil;

namespace {

// The object name the page is found by; the tests take its absence from the window as the page
// being closed.
const QString kPage = QStringLiteral("page_CashierForgotPasswordRoute");

// Stands in for the system's folder dialog. A call is counted, then waits if a gate is set, then
// throws or answers, so a test can stop it while it is "open" and still choose how it ends.
class HeldFolderPicker : public FolderPicker {
 public:
  QCoro::Task<std::optional<QString>> pickFolder() override {
    // Counted before the wait, so a test can see that the picker was reached while the gate is
    // still shut.
    ++calls;
    if (hold) co_await hold->wait();
    // The text of this exception reaches the user: the export test expects it at the end of the
    // notice about a failed save.
    if (fail) throw std::runtime_error("no picker here");
    co_return std::optional<QString>(answer);  // a copy: co_return moves from what it is given
  }
  // No value stands for a user who cancelled the dialog, and this is also the state before a test
  // sets a folder.
  std::optional<QString> answer;
  bool fail = false;
  // Not owned: the gate is a local of the test, so it has to outlive the wait and be unset before
  // a later call could reach it.
  test::Gate* hold = nullptr;
  int calls = 0;
};

// Holds the fake server, the secure store, the database and the picker for one test, while open()
// builds a new window over them. What a test changes in the store or the database therefore
// carries over to its next open().
class ForgotPasswordPage : public ::testing::Test {
 public:
  ForgotPasswordPage() {
    server.addAccount(QStringLiteral("admin"), QStringLiteral("s3cret"));
    // A second account that can sign in properly, so its refusal comes from the comparison with
    // the stored account and not from a wrong password.
    server.addAccount(QStringLiteral("other"), QStringLiteral("other-pass"));
    stored = server.issueTokens(1h, server.accountClaims(QStringLiteral("admin")));
    // The organization and the passcode flag are there to show afterwards that signing in on this
    // page leaves them alone.
    fakes.secureStore->entries = {{QStringLiteral("accessToken"), stored.access},
                                  {QStringLiteral("refreshToken"), stored.refresh},
                                  {QStringLiteral("selectedOrganizationId"), QStringLiteral("7")},
                                  {QStringLiteral("passcodeSaved"), QStringLiteral("true")}};
    // Two cashiers (one without a phone) around an administrator who is not one.
    addStaff(1, 10, 100, "anna", "Anna", "Berg", "+998 90 123 45 67", "4821");
    // No cashier id, so this person must be missing from the list; sitting between two cashiers,
    // the row also shows that numbering closes the gap.
    addStaff(2, 20, std::nullopt, "admin", "Dilnoza", "Karimova", "+998 91 000 00 00", "");
    // The PIN is text with a leading zero, which a conversion to a number would lose, and the
    // empty phone leaves the list without a "Tel." line.
    addStaff(3, 30, 300, "boris", "Boris", "Chen", "", "0937");
    http::ApiConfig::current().apiEndpoint = server.baseUrl();
  }
  ~ForgotPasswordPage() override {
    // The window goes first, so the page is closed before the shared notice queue is emptied and
    // the endpoint it used is put back.
    window.reset();
    NotificationQueue::instance().clear();
    http::ApiConfig::current() = savedConfig;
  }

  // Writes a user and the staff row that points to it. Without a cashier id an invalid QVariant is
  // bound, which is stored as NULL and marks someone who is not a cashier.
  void addStaff(qint64 id, qint64 userId, std::optional<qint64> cashierId, const char* username,
                const char* first, const char* last, const char* phone, const char* pin) {
    tdb.exec(QStringLiteral("INSERT INTO users (id, username, first_name, last_name, "
                            "phone_number) VALUES (?, ?, ?, ?, ?)"),
             {userId, username, first, last, phone});
    tdb.exec(QStringLiteral("INSERT INTO staff_members (id, user_id, cashier_external_id, "
                            "password) VALUES (?, ?, ?, ?)"),
             {id, userId, cashierId ? QVariant(*cashierId) : QVariant(), pin});
  }

  // The page over a stand-in of the page it was opened from.
  void open() {
    // Destroys the old window before the new one is built; assigning alone would construct the
    // second while the first still exists.
    window.reset();
    window = std::make_unique<test::ShellWindow>(fakes);
    appInjector().registerSingleton<AppDatabase>(tdb.db);
    // The pointer is shared with the fixture, so a test can go on changing the picker after the
    // page is open.
    appInjector().registerSingleton<FolderPicker>(std::static_pointer_cast<FolderPicker>(picker));
    ASSERT_TRUE(window->load());
    // Pushed above the splash page, which is where closing the page leads back to.
    window->app().router()->push(CashierForgotPasswordRoute());
    // In place once the page has slid in, with the stored user name read.
    ASSERT_TRUE(waitUntil([&] {
      auto* page = window->find(kPage);
      // The order of these checks matters: input() goes through item(), which records a test
      // failure for a missing item, so it must not run before the page has been found.
      return page && page->mapToScene({0, 0}).x() == 0 && test::inPlace(page) &&
             input("passwordField")->hasActiveFocus();
    }));
  }

  // A missing item fails the test but does not stop it, and null is returned. Where absence is a
  // proper answer, as in pageShown(), the window is asked directly instead.
  QQuickItem* item(const char* name) const {
    auto* found = window->find(QString::fromLatin1(name));
    if (!found) ADD_FAILURE() << "no item " << name;
    return found;
  }
  // The named control wraps the real text input and hands it out as its "field" property. Focus,
  // text and readOnly are read from that inner item, errorText from the control around it.
  QQuickItem* input(const char* field) const {
    return qvariant_cast<QQuickItem*>(item(field)->property("field"));
  }
  // The keys go to the window, not to a field, so the field must have the focus first.
  void type(const char* field, const QString& text) {
    QQuickItem* target = input(field);
    target->forceActiveFocus();
    test::typeAsAPerson(window->window(), text);
  }
  // Returns right after the click; the outcome arrives later, so callers wait for a notice, for
  // the picker or for the page to close.
  void signIn(const QString& password) {
    type("passwordField", password);
    window->click(item("signInButton"));
  }
  bool pageShown() const { return window->find(kPage) != nullptr; }
  QStringList notices() const {
    QStringList out;
    for (const auto& n : NotificationQueue::instance().notices()) out << n.message;
    return out;
  }
  bool noticeShown(const QString& message) const { return notices().contains(message); }
  // A file that is absent or cannot be opened gives an empty string, which lets a test poll this
  // until the list has been written.
  QString savedList() const {
    QFile file(folder.filePath(QStringLiteral("cashiers_list.txt")));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
  }

  test::FakeBackOffice server;
  // Copied while the members are initialised, hence before the constructor's body points the
  // shared configuration at the fake server.
  http::ApiConfig savedConfig = http::ApiConfig::current();
  test::TokenPair stored;
  test::ShellFakes fakes;
  test::TempAppDatabase tdb;
  std::shared_ptr<HeldFolderPicker> picker = std::make_shared<HeldFolderPicker>();
  QTemporaryDir folder;
  // Declared last and so destroyed first among the members, while the fakes and the database it
  // was built over still exist.
  std::unique_ptr<test::ShellWindow> window;
};

TEST_F(ForgotPasswordPage, TheSetUpAccountSavesTheCashiersPinsAndGoesBack) {
  picker->answer = folder.path();
  // Starts before the page opens, so the search for secrets at the end covers the whole visit.
  LogCapture log;
  open();
  // The name is taken from the stored token's claims, and since it is known the field is
  // read-only.
  ASSERT_TRUE(
      waitUntil([&] { return input("usernameField")->property("text").toString() == "admin"; }));
  EXPECT_TRUE(input("usernameField")->property("readOnly").toBool());

  signIn(QStringLiteral("s3cret"));
  ASSERT_TRUE(waitUntil([&] { return !pageShown(); }));
  EXPECT_EQ(window->app().router()->currentNames(), QStringList{"SplashRoute"});
  EXPECT_TRUE(noticeShown(QStringLiteral("Файл cashiers_list.txt сохранён в папку «") +
                          QDir::toNativeSeparators(folder.path()) + QStringLiteral("»")))
      << notices().join(" | ").toStdString();
  EXPECT_EQ(picker->calls, 1);

  // Cashiers only, in the store's order, numbered without gaps.
  const QString dashes(50, QLatin1Char('-'));
  // Last name first, then first name and user name. Boris is the third staff row but number 2
  // here, because the administrator between the two is left out.
  EXPECT_EQ(savedList(), QStringLiteral("1.\nF.I.Sh: Berg Anna (anna)\nTel.: +998 90 123 45 67\n"
                                        "Pinkod: 4821\n") +
                             dashes +
                             QStringLiteral("\n2.\nF.I.Sh: Chen Boris (boris)\n"
                                            "Pinkod: 0937\n") +
                             dashes + QLatin1Char('\n'));
  // Masks out the owner's bits and requires the group and other read and write bits to be zero,
  // since the file holds PINs in plain text.
  EXPECT_EQ(QFile::permissions(folder.filePath(QStringLiteral("cashiers_list.txt"))) &
                (QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ReadOther |
                 QFileDevice::WriteOther),
            0)
      << "readable by its owner only";

  // The sign-in stored nothing and changed nothing.
  const auto login = server.requestsTo(QStringLiteral("/account/login/"));
  // Asserted, not just expected, because first() below needs a request to be there.
  ASSERT_EQ(login.size(), 1);
  EXPECT_EQ(login.first().json()[QLatin1String("username")].toString(), "admin");
  EXPECT_EQ(fakes.secureStore->entries.value("accessToken"), stored.access);
  EXPECT_EQ(fakes.secureStore->entries.value("refreshToken"), stored.refresh);
  EXPECT_EQ(fakes.secureStore->entries.value("selectedOrganizationId"), "7");
  EXPECT_EQ(fakes.secureStore->entries.value("passcodeSaved"), "true");
  for (const char* secret : {"s3cret", "4821", "0937"})
    EXPECT_FALSE(log.contains(QString::fromLatin1(secret))) << secret;
}

TEST_F(ForgotPasswordPage, ARefusedSignInShowsTheServersMessageAndStays) {
  open();
  window->click(item("signInButton"));  // nothing typed: no request, the field's message
  ASSERT_TRUE(waitUntil(
      [&] { return item("passwordField")->property("errorText").toString() != QString(); }));
  EXPECT_EQ(item("usernameField")->property("errorText").toString(), QString());
  // The empty password is caught before anything is sent; the user name came from the stored
  // token, so that field shows no error.
  EXPECT_EQ(server.countOf(QStringLiteral("/account/login/")), 0);
  // Every control named and every text, the field's message too, in the language shown.
  EXPECT_EQ(test::badlyNamedControlsInEveryLanguage(*window), "");

  signIn(QStringLiteral("wrong"));
  // What to check, in the page's words, the server's own marked as its.
  ASSERT_TRUE(waitUntil([&] {
    return noticeShown(
        S::current().checkUserNameAndPassword() + " " +
        S::current().serverSaid("No active account found with the given credentials"));
  })) << notices().join(" | ").toStdString();
  // The message from the empty attempt is gone, and the server's refusal appears as a notice, not
  // under the field.
  EXPECT_EQ(item("passwordField")->property("errorText").toString(), QString());
  EXPECT_TRUE(pageShown());
  EXPECT_EQ(picker->calls, 0);
}

// The PINs are for the account that set the terminal up, whatever the field says: a stored
// token that names no user leaves the field open to another account, and no stored token at all
// names nobody to compare with.
TEST_F(ForgotPasswordPage, AnotherAccountIsRefusedAndNothingIsWritten) {
  // A usable folder is set on purpose: if the check let the account through, the file would be
  // written and the test would notice.
  picker->answer = folder.path();
  struct Case {
    const char* name;
    std::optional<QString> storedToken;
    const char* username;
    const char* password;
  };
  const QJsonObject idOnly{{QStringLiteral("user_id"), 1}};
  // The second case uses the right account and password and is still refused, because there is no
  // stored token to compare it with.
  for (const Case& c : {
           Case{"another account", server.issueTokens(1h, idOnly).access, "other", "other-pass"},
           Case{"no stored token", std::nullopt, "admin", "s3cret"},
       }) {
    SCOPED_TRACE(c.name);
    // Both cases wait for the same message, so one left over from the first would end the second
    // wait at once.
    NotificationQueue::instance().clear();
    if (c.storedToken)
      fakes.secureStore->entries.insert(QStringLiteral("accessToken"), *c.storedToken);
    else
      fakes.secureStore->entries.remove(QStringLiteral("accessToken"));
    open();
    EXPECT_FALSE(input("usernameField")->property("readOnly").toBool());
    type("usernameField", QString::fromLatin1(c.username));
    signIn(QString::fromLatin1(c.password));
    ASSERT_TRUE(waitUntil([&] {
      return noticeShown(
          QStringLiteral("Войдите с учётной записью, с которой был настроен "
                         "этот терминал"));
    }));
    EXPECT_TRUE(pageShown());
    EXPECT_EQ(picker->calls, 0);
    EXPECT_FALSE(QFile::exists(folder.filePath(QStringLiteral("cashiers_list.txt"))));
    // For the removed token both sides are empty strings, which shows that the sign-in did not
    // store a new one.
    EXPECT_EQ(fakes.secureStore->entries.value("accessToken"), c.storedToken.value_or(QString()));
  }
}

TEST_F(ForgotPasswordPage, EveryOutcomeOfTheExportIsShown) {
  struct Case {
    const char* name;
    // Runs after the picker's answer and count are set back and before the page opens, so it can
    // override them.
    std::function<void(ForgotPasswordPage&)> arrange;
    QString notice;
    bool leaves;
    bool written;
  };
  // A folder inside the temporary one that is not created, so writing into it fails.
  const QString dropped = folder.filePath(QStringLiteral("gone"));
  // Each case leaves its change to the data for the next.
  const QList<Case> cases{
      {"picker cancelled", [](auto& t) { t.picker->answer.reset(); },
       QStringLiteral("Сохранение отменено пользователем"), true, false},
      {"no picker to show", [](auto& t) { t.picker->fail = true; },
       QStringLiteral("Ошибка при сохранении файла: no picker here"), true, false},
      // The folder named, the system's words marked as the system's, and what to do.
      {"folder unwritable",
       [dropped](auto& t) {
         // The failure flag from the case before is not reset by the loop, so it is cleared here;
         // otherwise the picker would throw before a folder was chosen.
         t.picker->fail = false;
         t.picker->answer = dropped;
       },
       QStringLiteral("Файл cashiers_list.txt не удалось сохранить в папку «") +
           QDir::toNativeSeparators(dropped) + QStringLiteral("» (сообщение системы: «"),
       true, false},
      {"no cashiers",
       [](auto& t) { t.tdb.exec("UPDATE staff_members SET cashier_external_id = NULL"); },
       QStringLiteral("Сотрудники не найдены"), true, false},
      {"staff unreadable", [](auto& t) { t.tdb.exec("DROP TABLE staff_members"); },
       QStringLiteral("Ошибка загрузки сотрудников: "), false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    NotificationQueue::instance().clear();
    picker->answer = folder.path();
    picker->calls = 0;
    c.arrange(*this);
    open();
    signIn(QStringLiteral("s3cret"));
    ASSERT_TRUE(waitUntil([&] {
      const QStringList shown = notices();
      // Compares beginnings, because some notices end in words from the system or the database
      // that the test does not fix.
      return std::any_of(shown.begin(), shown.end(),
                         [&](const QString& n) { return n.startsWith(c.notice); });
    })) << notices().join(" | ").toStdString();
    // A page that is to close gets time to do so; for the unreadable staff table, where it stays,
    // the condition holds from the first look.
    EXPECT_TRUE(waitUntil([&] { return pageShown() != c.leaves; }));
    EXPECT_EQ(QFile::exists(folder.filePath(QStringLiteral("cashiers_list.txt"))), c.written);
  }
}

TEST_F(ForgotPasswordPage, ClosedWhileThePickerIsOpenStillSavesButShowsNothing) {
  test::Gate gate;
  picker->hold = &gate;
  picker->answer = folder.path();
  open();
  signIn(QStringLiteral("s3cret"));
  // The sign-in has gone through and the save is now stopped inside the picker, which is the
  // moment the page has to be closed.
  ASSERT_TRUE(waitUntil([&] { return picker->calls == 1; }));
  EXPECT_FALSE(item("signInButton")->isEnabled()) << "the list is being saved";
  window->click(item("closeButton"));
  ASSERT_TRUE(waitUntil([&] { return !pageShown(); }));
  // Lets the picker answer after its page is gone; the save has to finish without it.
  gate.open();
  ASSERT_TRUE(waitUntil([&] { return savedList().startsWith(QStringLiteral("1.\n")); }));
  // The file can be there before a notice would be, so the pending work is let run out before the
  // queue is checked for being empty.
  ASSERT_TRUE(test::waitIdle());
  EXPECT_TRUE(notices().isEmpty()) << notices().join(" | ").toStdString();
}

TEST_F(ForgotPasswordPage, Screenshots) {
  QList<const char*> languages{"en", "ru"};
  if (test::shotsPerScreen() > 1) languages << "uz";
  for (const char* language : languages) {
    fakes.secureStore->entries.insert(QStringLiteral("language"), QString::fromLatin1(language));
    fakes.secureStore->entries.insert(QStringLiteral("accessToken"), stored.access);
    open();
    // Looks up the window on each call, so the same lambda still works after open() has replaced
    // the window.
    const auto setDark = [&](bool dark) {
      dark ? window->app().theme()->setDarkTheme() : window->app().theme()->setLightTheme();
    };
    const QString name = QStringLiteral("forgot_password_%1").arg(language);
    EXPECT_EQ(test::saveScreenshotsAtDeviceSizes(*window->window(), name, setDark).size(),
              test::shotsPerScreen());
    // Without a stored user name, after a submission with both fields empty.
    fakes.secureStore->entries.remove(QStringLiteral("accessToken"));
    open();
    // With no stored token the user name is empty as well, so this one click brings up the errors
    // of both fields.
    window->click(item("signInButton"));
    ASSERT_TRUE(waitUntil(
        [&] { return item("usernameField")->property("errorText").toString() != QString(); }));
    EXPECT_EQ(test::saveScreenshotsAtDeviceSizes(*window->window(),
                                                 name + QStringLiteral("_errors"), setDark)
                  .size(),
              test::shotsPerScreen());
    // Saving, while the folder picker is open.
    test::Gate gate;
    picker->hold = &gate;
    fakes.secureStore->entries.insert(QStringLiteral("accessToken"), stored.access);
    open();
    signIn(QStringLiteral("s3cret"));
    ASSERT_TRUE(waitUntil([&] { return picker->calls > 0; }));
    // Waits for the animations to settle, so the picture does not depend on the moment it is
    // taken.
    test::waitStill(window->window());
    EXPECT_TRUE(test::saveWindowShot(*window->window(), name + QStringLiteral("_busy")));
    // Unset before the gate goes out of scope at the end of this round, so the next language's
    // picker does not wait on a gate that no longer exists.
    picker->hold = nullptr;
    gate.open();
  }
}

}  // namespace
