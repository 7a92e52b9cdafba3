// The PIN change against the real staff store: the current PIN is checked against the session
// cashier's own, and only a verified change of four digits typed twice reaches the store.
// ctest-label: integration

#include "application/local_auth/create_passcode_form/create_passcode_form_bloc.h"

#include <gtest/gtest.h>

#include "core/l10n/message_lookup.h"
#include "core/logging.h"
#include "domain/core/local_failure_exception.h"
#include "generated/messages.h"
#include "infrastructure/staff/staff_repository.h"
#include "support/async.h"
#include "support/in_memory_secure_store.h"
#include "support/qt_gtest_printers.h"
#include "support/temp_app_database.h"

using namespace kelvu;
using namespace create_passcode_form_event;
using test::await;
using test::waitUntil;

namespace {

// The real store, whose PIN writes can be made to fail.
class FailingWrites : public StaffRepository {
 public:
  using StaffRepository::StaffRepository;
  // Throws before the base method is called, so a failed write leaves the stored PIN as it was.
  // With the flag off it is the real write.
  QCoro::Task<> updateStaffPasscode(qint64 staffId, QString pin) override {
    if (fail) throw LocalFailureException(QStringLiteral("disk I/O error"));
    co_await StaffRepository::updateStaffPasscode(staffId, pin);
  }
  bool fail = false;
};

class CreatePasscodeForm : public ::testing::Test {
 protected:
  // Staff member 1 gets user 10 and PIN 4821, member 2 gets user 20 and PIN 7777. The user goes in
  // first because the staff row refers to it. English is loaded since a test below compares a
  // message literally.
  CreatePasscodeForm() {
    S::load(QStringLiteral("en"));
    for (const auto& [id, pin] : {std::pair{1, "4821"}, std::pair{2, "7777"}}) {
      tdb.exec(QStringLiteral("INSERT INTO users (id, username, first_name, last_name, "
                              "phone_number) VALUES (?, ?, 'First', 'Last', '+998')"),
               {id * 10, QStringLiteral("user%1").arg(id)});
      tdb.exec(QStringLiteral("INSERT INTO staff_members (id, user_id, cashier_external_id, "
                              "is_salesman, password) VALUES (?, ?, ?, 1, ?)"),
               {id, id * 10, id * 100, pin});
    }
  }
  // The settings are kept in the fixture because the bloc works with their helper. A further call
  // replaces them, so a test should be done with its earlier bloc by then.
  std::shared_ptr<CreatePasscodeFormBloc> makeBloc(QHash<QString, QString> settings) {
    stored = test::makeTestSettings(std::move(settings));
    return std::make_shared<CreatePasscodeFormBloc>(staff, stored.helper);
  }
  // Reads the column directly, so the result does not depend on the repository under test.
  QString pin(qint64 id) {
    return tdb.scalar(QStringLiteral("SELECT password FROM staff_members WHERE id = ?"), {id})
        .toString();
  }
  // Types the current PIN and waits until the check has ended, however long the store takes;
  // "success", "error" or "" for no callback. Both callbacks, or one twice, is a fault.
  QString check(CreatePasscodeFormBloc& bloc, const QString& typed) {
    QStringList outcomes;
    bloc.add(CurrentPasscodeChanged{typed, PasscodeCallback([&] { outcomes << "success"; }),
                                    PasscodeCallback([&] { outcomes << "error"; })});
    // Waits for idleness and not for a callback, because no callback at all is a valid outcome.
    // For that case value(0) on the empty list gives an empty string instead of failing.
    EXPECT_TRUE(test::waitIdle());
    EXPECT_LE(outcomes.size(), 1) << outcomes.join(", ").toStdString();
    return outcomes.value(0);
  }
  // Types all three fields without callbacks and waits for the confirmation, the last one sent. A
  // failed ASSERT here leaves only this helper, not the test that called it.
  void fill(CreatePasscodeFormBloc& bloc, const QString& current, const QString& next,
            const QString& confirm) {
    bloc.add(CurrentPasscodeChanged{current, {}, {}});
    bloc.add(PasscodeChanged{next});
    bloc.add(ConfirmPasscodeChanged{confirm});
    ASSERT_TRUE(waitUntil([&] { return bloc.state().confirmPasscode == confirm; }));
  }

  test::TempAppDatabase tdb;
  std::shared_ptr<FailingWrites> staff = std::make_shared<FailingWrites>(tdb.db);
  test::TestSettings stored;
  // Names staff member 1 as the session cashier, so 4821 is the PIN that counts.
  const QHash<QString, QString> signedIn{{QStringLiteral("sessionUserId"), QStringLiteral("1")}};
};

TEST_F(CreatePasscodeForm, TheCurrentPinIsCheckedAgainstTheSessionCashiersOwn) {
  auto bloc = makeBloc(signedIn);
  EXPECT_EQ(check(*bloc, "482"), "") << "three digits are only recorded";
  EXPECT_EQ(bloc->state().currentPasscode, "482");
  EXPECT_EQ(check(*bloc, "4821"), "success");
  EXPECT_FALSE(bloc->showError());
  // 7777 is a valid PIN, but of member 2; the check must look at the session cashier's row and not
  // search all staff.
  EXPECT_EQ(check(*bloc, "7777"), "error") << "another cashier's PIN";
  EXPECT_TRUE(bloc->showError());
  bloc->add(CurrentPasscodeChanged{"7", {}, {}});
  EXPECT_TRUE(waitUntil([&] { return !bloc->showError(); })) << "the next digit clears it";

  struct Case {
    const char* name;
    QHash<QString, QString> settings;
    const char* outcome;
  };
  // Without a usable session id ("one" is no number) there is nobody to check against, and neither
  // callback runs. An id that reads well but has no row, such as 9, counts as a wrong PIN.
  for (const auto& c : {Case{"no session cashier", {}, ""},
                        Case{"session cashier's row gone", {{"sessionUserId", "9"}}, "error"},
                        Case{"session id unreadable", {{"sessionUserId", "one"}}, ""}}) {
    SCOPED_TRACE(c.name);
    auto other = makeBloc(c.settings);
    EXPECT_EQ(check(*other, "4821"), c.outcome);
  }
}

TEST_F(CreatePasscodeForm, AVerifiedChangeWritesOnlyThePin) {
  auto bloc = makeBloc(signedIn);
  const auto before = tdb.rows(QStringLiteral("SELECT * FROM staff_members WHERE id = 1"));
  // The leading zeros matter: a PIN handled as a number would come back as 42.
  fill(*bloc, "4821", "0042", "0042");
  bloc->add(SavedPassword{1});
  ASSERT_TRUE(waitUntil([&] { return bloc->isSubmitSuccess(); }));
  EXPECT_FALSE(bloc->isSubmitting());
  EXPECT_EQ(pin(1), "0042");
  EXPECT_EQ(pin(2), "7777");
  auto after = tdb.rows(QStringLiteral("SELECT * FROM staff_members WHERE id = 1"));
  // Puts the old PIN back into the new row, so that one comparison covers all the other columns.
  after.first().insert(QStringLiteral("password"),
                       before.first().value(QStringLiteral("password")));
  EXPECT_EQ(after, before) << "every other column stays";
}

TEST_F(CreatePasscodeForm, AnUnverifiedOrMalformedChangeIsRefused) {
  struct Case {
    const char* name;
    QString current, next, confirm;
    qint64 staffId;
    QString message;
  };
  const S& s = S::current();
  // The malformed PINs come with the right current PIN, so the message has to be about the new
  // one. For member 2 the typed 7777 is that member's real PIN, yet it is refused because the
  // session belongs to member 1. The Arabic-Indic digits are digits to Unicode, so a general digit
  // test would let them through; the rule wants 0 to 9.
  const QList<Case> cases{
      {"wrong current PIN", "1111", "0042", "0042", 1, s.incorrectPincode()},
      {"current PIN never typed", "", "0042", "0042", 1, s.incorrectPincode()},
      {"another member than the session cashier", "7777", "0042", "0042", 2, s.incorrectPincode()},
      {"three digits", "4821", "004", "004", 1, s.pincodeMustBeFourDigits()},
      {"five digits", "4821", "00421", "00421", 1, s.pincodeMustBeFourDigits()},
      {"a letter", "4821", "00a2", "00a2", 1, s.pincodeMustBeFourDigits()},
      {"other digits than ASCII", "4821", QStringLiteral("٠٠٤٢"), QStringLiteral("٠٠٤٢"), 1,
       s.pincodeMustBeFourDigits()},
      {"a blank", "4821", " 042", " 042", 1, s.pincodeMustBeFourDigits()},
      {"confirmation differs", "4821", "0042", "0043", 1, s.pincodesDoNotMatch()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh bloc for each case keeps an earlier message from ending the wait below too soon.
    auto bloc = makeBloc(signedIn);
    fill(*bloc, c.current, c.next, c.confirm);
    bloc->add(SavedPassword{c.staffId});
    ASSERT_TRUE(waitUntil([&] { return !bloc->errorMessage().isEmpty(); }));
    EXPECT_TRUE(bloc->showError());
    EXPECT_FALSE(bloc->isSubmitting());
    EXPECT_FALSE(bloc->isSubmitSuccess());
    EXPECT_EQ(bloc->errorMessage(), c.message);
    // Both PINs are checked, since a refused change must not reach the other member's row either.
    EXPECT_EQ(pin(1), "4821");
    EXPECT_EQ(pin(2), "7777");
  }
}

TEST_F(CreatePasscodeForm, AFailedWriteIsShownAndCanBeTriedAgain) {
  auto bloc = makeBloc(signedIn);
  // Starts before the typing, so whatever is logged while the PINs are entered is searched too.
  LogCapture log;
  fill(*bloc, "4821", "0042", "0042");
  staff->fail = true;
  bloc->add(SavedPassword{1});
  ASSERT_TRUE(waitUntil([&] { return bloc->showError(); }));
  EXPECT_FALSE(bloc->isSubmitting());
  EXPECT_FALSE(bloc->isSubmitSuccess());
  // The user sees a readable sentence, not the "disk I/O error" that was thrown.
  EXPECT_EQ(bloc->errorMessage(), "Something went wrong (a disk read or write failed)");
  EXPECT_EQ(pin(1), "4821");

  staff->fail = false;
  // Nothing is typed again: the three fields must survive the failure for this press to succeed.
  bloc->add(SavedPassword{1});
  ASSERT_TRUE(waitUntil([&] { return bloc->isSubmitSuccess(); }));
  EXPECT_EQ(pin(1), "0042");
  // Neither PIN reaches the log or the text forms.
  const QString texts =
      bloc->state().toString() + CurrentPasscodeChanged{"4821", {}, {}}.toString() +
      PasscodeChanged{"0042"}.toString() + ConfirmPasscodeChanged{"0042"}.toString();
  for (const char* secret : {"4821", "0042"}) {
    EXPECT_FALSE(log.contains(QString::fromLatin1(secret))) << secret;
    EXPECT_FALSE(texts.contains(QString::fromLatin1(secret))) << texts.toStdString();
  }
}

}  // namespace
