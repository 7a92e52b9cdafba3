// The cashier list after the first download, over the real staff store of a test database: the
// text built once, whether a session cashier is there, and saving it into a picked folder.
// ctest-label: integration

#include "application/sync_success_page_bloc/sync_success_page_bloc.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "core/folder_picker.h"
#include "core/l10n/message_lookup.h"
#include "core/logging.h"
#include "generated/messages.h"
#include "infrastructure/staff/staff_repository.h"
#include "support/async.h"
#include "support/in_memory_secure_store.h"
#include "support/qt_gtest_printers.h"
#include "support/temp_app_database.h"

using namespace kelvu;
namespace st = sync_success_page_state;
using namespace std::chrono_literals;
using test::waitUntil;

namespace {

// Takes the place of the system's folder dialog. It answers with `answer`, where an empty optional
// means the user cancelled, and counts the requests so that a test can prove no further picker was
// opened.
class FakeFolderPicker : public FolderPicker {
 public:
  QCoro::Task<std::optional<QString>> pickFolder() override {
    ++calls;
    // The call is counted before this wait, so `calls` is already 1 while the picker is still
    // open. Without a gate the answer comes at once.
    if (hold) co_await hold->wait();
    co_return std::optional<QString>(answer);  // a copy: co_return moves from what it is given
  }
  std::optional<QString> answer;
  // Not owned: the gate must outlive the save that waits on it.
  test::Gate* hold = nullptr;
  int calls = 0;
};

// Each test gets its own database, folder and picker with the same two staff members. The bloc
// reports through a callback that holds `this`, so its work has to be over before the fixture
// goes.
class SyncSuccessPage : public ::testing::Test {
 protected:
  SyncSuccessPage() {
    // The notices are compared word for word in English. The labels in the list itself, such as
    // Pinkod, are expected unchanged under this language.
    S::load(QStringLiteral("en"));
    // A cashier with a phone, and an administrator who is no cashier and has no PIN.
    addStaff(1, 10, "anna", "Anna", "Berg", "+998 90 123 45 67", "4821");
    addStaff(2, 20, "boss", "Dilnoza", "Karimova", "", "");
    picker->answer = folder.path();
  }
  // A staff member takes two rows: name and phone in users, PIN in staff_members.password. The two
  // ids differ on purpose (1 and 10 for Anna), so code that mixes them up fails the session test.
  void addStaff(qint64 id, qint64 userId, const char* username, const char* first, const char* last,
                const char* phone, const char* pin) {
    tdb.exec(QStringLiteral("INSERT INTO users (id, username, first_name, last_name, "
                            "phone_number) VALUES (?, ?, ?, ?, ?)"),
             {userId, username, first, last, phone});
    tdb.exec(QStringLiteral("INSERT INTO staff_members (id, user_id, password) VALUES (?, ?, ?)"),
             {id, userId, pin});
  }
  // Each call replaces `settings`, so a test that looks into settings.store sees the store of the
  // bloc made last.
  std::shared_ptr<SyncSuccessPageBloc> makeBloc(QHash<QString, QString> stored = {}) {
    settings = test::makeTestSettings(std::move(stored));
    return std::make_shared<SyncSuccessPageBloc>(
        std::make_shared<StaffRepository>(tdb.db), settings.helper, picker,
        [this](bool error, const QString& message) { (error ? failures : told) << message; });
  }
  // Builds the list and waits for its outcome.
  std::shared_ptr<SyncSuccessPageBloc> built(QHash<QString, QString> stored = {}) {
    auto bloc = makeBloc(std::move(stored));
    bloc->createStaffPinCodeList();
    // Waiting for either outcome lets a failed build return promptly, and the caller checks which
    // one it was. ASSERT_TRUE cannot be used here because it needs a function that returns void.
    EXPECT_TRUE(
        waitUntil([&] { return bloc->status() == "success" || bloc->status() == "failed"; }));
    return bloc;
  }
  // Gives an empty text both for a file that cannot be opened and for an empty one, so a test that
  // expects no content must check separately that the file exists.
  QString savedFile() const {
    QFile file(folder.filePath(QStringLiteral("cashiers_list.txt")));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
  }

  test::TempAppDatabase tdb;
  test::TestSettings settings;
  std::shared_ptr<FakeFolderPicker> picker = std::make_shared<FakeFolderPicker>();
  QTemporaryDir folder;
  QStringList failures;
  QStringList told;  // what a save that went well says
};

const QString kDashes(50, QLatin1Char('-'));

TEST_F(SyncSuccessPage, BuildsEveryStaffMembersBlockAndReadsTheSessionCashier) {
  struct Case {
    const char* name;
    std::optional<QString> sessionUserId;
    bool started;
  };
  // "1x" is not a whole number, "9" is one but has no row, and "1" is Anna's staff id rather than
  // her user id 10. Only the last may count as a started session.
  for (const Case& c :
       {Case{"no session", std::nullopt, false}, Case{"not a number", QStringLiteral("1x"), false},
        Case{"a staff member no longer stored", QStringLiteral("9"), false},
        Case{"the stored cashier", QStringLiteral("1"), true}}) {
    SCOPED_TRACE(c.name);
    QHash<QString, QString> stored;
    if (c.sessionUserId) stored.insert(QStringLiteral("sessionUserId"), *c.sessionUserId);
    auto bloc = built(stored);
    ASSERT_EQ(bloc->status(), "success");
    const auto& list = std::get<st::CreatingStaffListSuccess>(bloc->state());
    EXPECT_EQ(list.isSessionStarted, c.started);
    EXPECT_FALSE(list.isFileSaved);
    // QString::count also counts overlapping matches: a line of 51 dashes would count twice and
    // one of 49 not at all, so 2 pins both the number of blocks and the length of their closing
    // lines.
    EXPECT_EQ(list.stringBuffer.count(kDashes), 2);
    EXPECT_TRUE(
        list.stringBuffer.contains(QStringLiteral("2.\nF.I.Sh: Karimova Dilnoza (boss)\n"
                                                  "Pinkod: \n")))
        << "no phone line, an empty PIN";
    // The state holds the PINs in stringBuffer, but its printed form must leave them out.
    EXPECT_FALSE(list.toString().contains(QStringLiteral("4821"))) << list.toString().toStdString();
  }
}

TEST_F(SyncSuccessPage, SavingWritesTheListOnceAndRemembersIt) {
  // An older list in the folder is replaced whole.
  {
    QFile old(folder.filePath(QStringLiteral("cashiers_list.txt")));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    // Longer than the new list, so a write that did not truncate would leave x's at the end and
    // fail the exact comparison below. The scope closes the file before the bloc writes to it.
    old.write(QByteArray(4000, 'x'));
  }
  LogCapture log;
  auto bloc = built();
  bloc->fileSaved();
  ASSERT_TRUE(waitUntil([&] { return bloc->isFileSaved(); }));
  // The family name comes before the first name. An empty phone drops its whole line, while an
  // empty PIN keeps its label.
  EXPECT_EQ(savedFile(), QStringLiteral("1.\nF.I.Sh: Berg Anna (anna)\nTel.: +998 90 123 45 67\n"
                                        "Pinkod: 4821\n") +
                             kDashes +
                             QStringLiteral("\n2.\nF.I.Sh: Karimova Dilnoza (boss)\nPinkod: \n") +
                             kDashes + QLatin1Char('\n'));
  // The file holds PINs in plain text, so group and others may neither read nor write it. The
  // owner's bits are masked out and not compared.
  EXPECT_EQ(QFile::permissions(folder.filePath(QStringLiteral("cashiers_list.txt"))) &
                (QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ReadOther |
                 QFileDevice::WriteOther),
            0);
  // Waited for on its own, since the file being saved does not yet mean the flag has reached the
  // settings store.
  ASSERT_TRUE(waitUntil([&] { return settings.store->entries.value("passcodeSaved") == "true"; }));
  EXPECT_FALSE(log.contains(QStringLiteral("4821")));
  EXPECT_EQ(told, QStringList{QStringLiteral("cashiers_list.txt saved in \"") +
                              QDir::toNativeSeparators(folder.path()) + QStringLiteral("\"")})
      << "the notice names the folder the list went to";

  // Saved is final: a further press opens no picker.
  bloc->fileSaved();
  // Nothing should happen here, so the test lets pending work run out first; a picker opened by
  // mistake would be counted by then.
  ASSERT_TRUE(test::waitIdle());
  EXPECT_EQ(picker->calls, 1);
  EXPECT_TRUE(failures.isEmpty());
}

TEST_F(SyncSuccessPage, ACancelledOrFailedSaveLeavesTheListUnsavedToTryAgain) {
  auto bloc = built();
  picker->answer.reset();
  bloc->fileSaved();
  // isSaving() alone could be false before the save has begun; the call count shows that the
  // picker was really asked.
  ASSERT_TRUE(waitUntil([&] { return picker->calls == 1 && !bloc->isSaving(); }));
  EXPECT_TRUE(failures.isEmpty() && told.isEmpty()) << "a cancelled picker shows nothing";

  // The parent folder does not exist, so opening the file fails without relying on access rights.
  picker->answer = folder.filePath(QStringLiteral("missing/folder"));
  bloc->fileSaved();
  ASSERT_TRUE(waitUntil([&] { return failures.size() == 1; }));
  // The folder, the system's words marked as its, and what to do.
  EXPECT_TRUE(failures[0].startsWith(QStringLiteral("cashiers_list.txt could not be saved in \"") +
                                     QDir::toNativeSeparators(picker->answer.value()) +
                                     QStringLiteral("\" (the system says: \"")))
      << failures[0].toStdString();
  EXPECT_TRUE(failures[0].endsWith(QStringLiteral("\"). Choose another folder and save again.")))
      << failures[0].toStdString();
  EXPECT_FALSE(bloc->isFileSaved());
  EXPECT_FALSE(settings.store->entries.contains("passcodeSaved"));
  EXPECT_FALSE(failures[0].contains(QStringLiteral("4821")));

  // The same bloc must accept another press after a cancel and a failure, which also shows that
  // neither left it marked as saving.
  picker->answer = folder.path();
  bloc->fileSaved();
  ASSERT_TRUE(waitUntil([&] { return bloc->isFileSaved(); }));
  EXPECT_TRUE(savedFile().startsWith(QStringLiteral("1.\n")));
}

TEST_F(SyncSuccessPage, OnePickerAtATimeAndNothingBeforeTheListIsBuilt) {
  auto early = makeBloc();
  early->fileSaved();
  ASSERT_TRUE(test::waitIdle());
  EXPECT_EQ(picker->calls, 0) << "no list yet";

  auto bloc = built();
  test::Gate gate;
  // With the gate shut the first save stays inside the picker, so the second press surely falls
  // while a save is running.
  picker->hold = &gate;
  bloc->fileSaved();
  ASSERT_TRUE(waitUntil([&] { return bloc->isSaving(); }));
  bloc->fileSaved();
  ASSERT_TRUE(test::waitIdle());
  gate.open();
  // Also waits for isSaving() to end, so that the save is over before the local gate is destroyed.
  ASSERT_TRUE(waitUntil([&] { return bloc->isFileSaved() && !bloc->isSaving(); }));
  EXPECT_EQ(picker->calls, 1);
}

TEST_F(SyncSuccessPage, AnUnreadableStaffListFailsAndCanBeBuiltAgain) {
  // Renaming makes the staff query fail but keeps the rows, so the table can be put back for the
  // second attempt.
  tdb.exec(QStringLiteral("ALTER TABLE staff_members RENAME TO staff_aside"));
  auto bloc = built();
  ASSERT_EQ(bloc->status(), "failed");
  EXPECT_TRUE(bloc->errorMessage().contains(QStringLiteral("staff_members")))
      << bloc->errorMessage().toStdString();

  tdb.exec(QStringLiteral("ALTER TABLE staff_aside RENAME TO staff_members"));
  bloc->createStaffPinCodeList();
  ASSERT_TRUE(waitUntil([&] { return bloc->status() == "success"; }));
}

TEST_F(SyncSuccessPage, NoStaffMembersGiveAnEmptyFile) {
  tdb.exec(QStringLiteral("DELETE FROM staff_members"));
  auto bloc = built();
  bloc->fileSaved();
  ASSERT_TRUE(waitUntil([&] { return bloc->isFileSaved(); }));
  // savedFile() would be empty for a missing file too, so this check is what proves that an empty
  // list is still written.
  EXPECT_TRUE(QFile::exists(folder.filePath(QStringLiteral("cashiers_list.txt"))));
  EXPECT_EQ(savedFile(), QString());
}

}  // namespace
