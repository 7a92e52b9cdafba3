/*
 * Runs LoginBloc against a fake sign-in repository and checks what it publishes: the field errors,
 * the outcome of a submission, and the texts it leaves behind. The fake records the credentials it
 * gets, can hold the request on a gate, and then returns a preset answer. Events take effect some
 * time after add, so the tests wait for a state before they look at it. Holding the gate keeps a
 * submission running for as long as a test needs.
 */
#include "application/login_form/login_bloc.h"

#include <gtest/gtest.h>

#include "core/logging.h"
#include "support/async.h"
#include "support/qt_gtest_printers.h"

using namespace kelvu;
using namespace login_event;
using namespace std::chrono_literals;
using test::waitUntil;

namespace {

class FakeAuthRepository : public IAuthRemoteRepository {
 public:
  QCoro::Task<NetworkResult<Tokens>> signIn(Username username, Password password) override {
    // Recorded before the wait below, so a test can see that a request has arrived while it is
    // still held.
    calls.append({username.getOrCrash(), password.getOrCrash()});
    if (hold) co_await hold->wait();
    // A copy: a task's co_return moves from what it is given.
    co_return NetworkResult<Tokens>(answer);
  }
  QCoro::Task<NetworkResult<Tokens>> refreshTokens() override {
    co_return NetworkResult<Tokens>(answer);
  }
  QCoro::Task<> downloadPreparedDatabase(QString, std::function<void(qint64, qint64)>) override {
    co_return;
  }

  NetworkResult<Tokens> answer = Tokens{QStringLiteral("r"), QStringLiteral("a")};
  QList<QPair<QString, QString>> calls;
  // Not owned. Null lets signIn answer at once; a gate set here must outlive the call that waits
  // on it.
  test::Gate* hold = nullptr;
};

struct Fixture {
  std::shared_ptr<FakeAuthRepository> repository = std::make_shared<FakeAuthRepository>();
  std::shared_ptr<LoginBloc> bloc = std::make_shared<LoginBloc>(repository);
  const LoginState& state() const { return bloc->state(); }
  bool idle() const { return !state().isSubmitting; }
};

TEST(LoginBloc, EmptyFieldsMakeNoRequestAndShowTheirErrors) {
  Fixture f;
  f.bloc->add(Submitted{});
  ASSERT_TRUE(waitUntil([&] { return f.state().showError; }));
  EXPECT_TRUE(f.repository->calls.isEmpty());
  EXPECT_FALSE(f.state().failureOrSuccess.has_value());
  EXPECT_TRUE(f.bloc->usernameIsEmpty());
  EXPECT_TRUE(f.bloc->passwordIsEmpty());

  f.bloc->add(UsernameChanged{QStringLiteral(" ")});  // a blank is a user name: not trimmed
  ASSERT_TRUE(waitUntil([&] { return !f.bloc->usernameIsEmpty(); }));
  EXPECT_TRUE(f.bloc->passwordIsEmpty());
  // Typing in one field does not take the error display away, so the password, still empty, goes
  // on showing its error.
  EXPECT_TRUE(f.state().showError);
}

TEST(LoginBloc, EachSubmissionEndsWithItsOutcomeAndTypingClearsIt) {
  Fixture f;
  f.bloc->add(UsernameChanged{QStringLiteral("admin")});
  f.bloc->add(PasswordChanged{QStringLiteral("s3cret")});
  f.repository->answer = failure(CustomMessageException(QStringLiteral("Wrong password")));
  // Lets the typing settle before states are recorded, so that the first one seen in a round comes
  // from the submission.
  ASSERT_TRUE(waitUntil([&] { return !f.bloc->passwordIsEmpty(); }));
  QList<LoginState> seen;
  QObject::connect(f.bloc.get(), &BlocBase::stateChanged, [&] { seen << f.state(); });
  for (int round = 0; round < 2; ++round) {
    seen.clear();
    f.bloc->add(Submitted{});
    // Idle alone would hold before the submission is even handled. A recorded state proves that it
    // has begun.
    ASSERT_TRUE(waitUntil([&] { return !seen.isEmpty() && f.idle(); }));
    // The result goes away at the start of every submission, so the same failure twice is
    // still two outcomes for the page.
    EXPECT_TRUE(seen.first().isSubmitting);
    EXPECT_FALSE(seen.first().failureOrSuccess.has_value());
    ASSERT_TRUE(f.state().failureOrSuccess.has_value());
    EXPECT_EQ(f.state().failureOrSuccess->error().message(), "Wrong password");
  }
  EXPECT_EQ(f.repository->calls,
            (QList<QPair<QString, QString>>{{"admin", "s3cret"}, {"admin", "s3cret"}}));

  f.repository->answer = Tokens{QStringLiteral("refresh"), QStringLiteral("access")};
  f.bloc->add(Submitted{});
  // The failure of the last round is still in the state, so waiting for just any outcome could end
  // on the old one.
  ASSERT_TRUE(
      waitUntil([&] { return f.state().failureOrSuccess && f.state().failureOrSuccess->isOk(); }));
  EXPECT_EQ(f.state().failureOrSuccess->value().access, "access");
  f.bloc->add(PasswordChanged{QStringLiteral("s3cret!")});
  EXPECT_TRUE(waitUntil([&] { return !f.state().failureOrSuccess.has_value(); }));
}

TEST(LoginBloc, ASecondSubmissionWhileOneRunsIsIgnored) {
  Fixture f;
  test::Gate gate;
  f.repository->hold = &gate;
  f.bloc->add(UsernameChanged{QStringLiteral("admin")});
  f.bloc->add(PasswordChanged{QStringLiteral("s3cret")});
  f.bloc->add(Submitted{});
  // Once the call is recorded the first request is held at the gate, so the next submission surely
  // arrives while it runs.
  ASSERT_TRUE(waitUntil([&] { return f.repository->calls.size() == 1; }));
  EXPECT_TRUE(f.bloc->isSubmitting());
  f.bloc->add(Submitted{});
  // The second event must be handled before the gate opens. Handled later, it would be a new
  // submission and make a second call.
  ASSERT_TRUE(test::waitIdle());
  gate.open();
  ASSERT_TRUE(waitUntil([&] { return f.idle() && f.state().failureOrSuccess.has_value(); }));
  EXPECT_EQ(f.repository->calls.size(), 1);
}

TEST(LoginBloc, ThePasswordShowsInNoTextForm) {
  Fixture f;
  // Set up before the first event, so that what the typing logs is captured as well.
  LogCapture log;
  f.bloc->add(UsernameChanged{QStringLiteral("admin")});
  f.bloc->add(PasswordChanged{QStringLiteral("s3cret")});
  f.bloc->add(Submitted{});
  ASSERT_TRUE(waitUntil([&] { return f.state().failureOrSuccess.has_value(); }));
  const QString texts = f.state().toString() + PasswordChanged{QStringLiteral("s3cret")}.toString();
  // Finding the user name shows that the text really lists the fields; an empty text would pass
  // the password check for nothing.
  EXPECT_TRUE(texts.contains(QStringLiteral("admin"))) << texts.toStdString();
  EXPECT_FALSE(texts.contains(QStringLiteral("s3cret"))) << texts.toStdString();
  EXPECT_FALSE(log.contains(QStringLiteral("s3cret")));
}

}  // namespace
