// ctest-label: integration
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonObject>
#include <QTemporaryDir>

#include "domain/authentication/i_auth_remote_repository.h"
#include "generated/messages.h"
#include "infrastructure/auth/file_download_service.h"
#include "support/api_calls.h"
#include "support/api_harness.h"

using namespace kelvu;
using namespace kelvu::test;
using namespace std::chrono_literals;

namespace {

// Drives the remote sign-in repository against a fake back office and checks what reaches the
// server, what comes back and what is stored. A test prepares accounts, replies or faults on the
// harness's server, calls the repository obtained from the injector, waits for the coroutine to
// end, then inspects the recorded requests, the secret store or the disk. The first fixture covers
// sign-in and token refresh, and the one derived from it adds a temporary folder for downloading a
// database file. Replies and faults must be registered before the call they are meant to shape.
class AuthRepositoryTest : public ::testing::Test {
 protected:
  // The name is only spaces and the password holds a bar and an inner space, so trimming or
  // splitting either one on the way would make the sign-in fail.
  void SetUp() override { api.server.addAccount("   ", "pa|ss w0rd"); }
  NetworkResult<Tokens> signIn(const QString& user, const QString& password) {
    return await(
        appInjector().get<IAuthRemoteRepository>()->signIn(Username(user), Password(password)));
  }
  ApiHarness api;
};

TEST(SignInValues, OnlyTheEmptyTextIsRefused) {
  EXPECT_FALSE(Username("").isValid());
  // The failure carries the refused text itself, here the empty one.
  EXPECT_EQ(Username("").value().error(), ValueFailure<QString>(FieldIsEmpty<QString>{""}));
  EXPECT_FALSE(Password("").isValid());
  EXPECT_TRUE(Username("   ").isValid());
  EXPECT_EQ(Username("   ").getOrCrash(), "   ");
  EXPECT_THROW(Password("").getOrCrash(), UnexpectedValueError);
  // The text form of a password must not show its characters, since such text can end up in a log.
  EXPECT_FALSE(Password("hunter2").toString().contains("hunter2"));
}

TEST_F(AuthRepositoryTest, SignInSendsTheFieldsAsTypedAndReturnsThePair) {
  const auto result = signIn("   ", "pa|ss w0rd");

  ASSERT_TRUE(result.isOk());
  EXPECT_TRUE(api.server.acceptsAccessToken(result->access));
  EXPECT_TRUE(api.server.acceptsRefreshToken(result->refresh));
  const auto sent = api.server.requestsTo(FakeBackOffice::kLoginPath).last();
  EXPECT_EQ(sent.method, "POST");
  EXPECT_EQ(sent.json().toObject(), QJsonObject({{"username", "   "}, {"password", "pa|ss w0rd"}}));
  EXPECT_FALSE(api.peek("accessToken").has_value()) << "signing in stores nothing";
}

// A refused sign-in says what to check, then the server's own words, marked as its.
TEST_F(AuthRepositoryTest, ARefusedSignInSaysWhatToCheck) {
  const auto result = signIn("   ", "wrong");
  ASSERT_TRUE(result.hasError());
  // The repository gives a 401 on sign-in its own failure type, so a caller can tell wrong
  // credentials from other refusals.
  EXPECT_EQ(result.error().typeName(), "CredentialsRefusedException");
  EXPECT_EQ(result.error().message(),
            S().checkUserNameAndPassword() + " " +
                S().serverSaid("No active account found with the given credentials"));
}

// An empty field throws out of the call instead of coming back as a failed result, so a caller has
// to validate before signing in.
TEST_F(AuthRepositoryTest, InvalidFieldsNeverReachTheServer) {
  EXPECT_THROW(signIn("", "x"), UnexpectedValueError);
  EXPECT_THROW(signIn("x", ""), UnexpectedValueError);
  EXPECT_EQ(api.server.countOf(FakeBackOffice::kLoginPath), 0);
}

// Any JSON object whose token fields are text, null or absent counts as readable, and what is
// missing becomes an empty text. For example, {"user":1} succeeds with two empty tokens, while
// {"access":5} fails because a number is not converted.
TEST_F(AuthRepositoryTest, TokenReplyShapes) {
  const QByteArray kJson = "application/json";
  struct Case {
    const char* name;
    FakeReply reply;
    std::optional<Tokens> tokens;  // none: the answer could not be read
  } cases[] = {
      {"refresh null", FakeReply::text(R"({"access":"a","refresh":null})", kJson), Tokens{"", "a"}},
      {"neither key", FakeReply::text(R"({"user":1})", kJson), Tokens{"", ""}},
      {"a list", FakeReply::text(R"([{"access":"a"}])", kJson), std::nullopt},
      {"no body", FakeReply::text("", kJson), std::nullopt},
      {"text body", FakeReply::text("ok", "text/plain"), std::nullopt},
      // Something before the back office (a proxy, a network's sign-in portal) answers with a
      // page of its own: the network worked, the answer is no sign-in's.
      {"a web page", FakeReply::text("<html><body>Welcome</body></html>", "text/html"),
       std::nullopt},
      {"a web page said to be JSON", FakeReply::text("<html></html>", kJson), std::nullopt},
      {"access as a number", FakeReply::text(R"({"access":5})", kJson), std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Drops the fault of the previous case so that the login meets only this case's reply.
    api.server.clearFaults();
    api.server.addFault(FakeBackOffice::kLoginPath, FakeFault{c.reply});
    const auto result = signIn("   ", "pa|ss w0rd");
    if (c.tokens) {
      ASSERT_TRUE(result.isOk());
      EXPECT_EQ(result.value(), *c.tokens);
    } else {
      ASSERT_TRUE(result.hasError());
      EXPECT_EQ(result.error().typeName(), "UnreadableAnswerException");
      EXPECT_EQ(result.error().message(), S().serverAnswerUnreadable());
    }
  }
}

TEST_F(AuthRepositoryTest, RefreshTokensUsesTheStoredTokenAndStoresNothing) {
  auto repository = appInjector().get<IAuthRemoteRepository>();
  // With nothing stored the call fails locally, before any request is sent.
  const auto none = await(repository->refreshTokens());
  ASSERT_TRUE(none.hasError());
  EXPECT_EQ(none.error(), NetworkFailure(CustomMessageException("No refresh token found")));
  EXPECT_EQ(api.server.countOf(FakeBackOffice::kRefreshPath), 0);

  const auto pair = api.signIn();
  // The harness's sign-in writes the pair to the store itself, so the record is emptied to leave
  // only writes made by the refresh.
  api.secrets->writtenKeys.clear();
  const auto renewed = await(repository->refreshTokens());
  ASSERT_TRUE(renewed.isOk());
  EXPECT_TRUE(api.server.acceptsAccessToken(renewed->access));
  EXPECT_EQ(api.server.requestsTo(FakeBackOffice::kRefreshPath).last().json().toObject(),
            QJsonObject({{"refresh", pair.refresh}}));
  EXPECT_TRUE(api.secrets->writtenKeys.isEmpty());
}

class PreparedDatabaseTest : public AuthRepositoryTest {
 protected:
  void serve(FakeReply reply) {
    // The handler keeps its own copy of the reply because it runs after this method has returned.
    api.server.route(
        "GET", QRegularExpression("^/files/db\\.sqlite$"),
        [reply](const FakeRequest&) { return reply; }, false);
  }
  // Downloads to "tempDB.sqlite"; the progress reports it received, or the failure.
  std::optional<QString> download(QList<QPair<qint64, qint64>>& progress) {
    auto repository = appInjector().get<IAuthRemoteRepository>();
    // Turns an exception into its text, so no value means success. The coroutine uses locals by
    // reference, which holds because await runs it to its end before this method returns.
    auto task = [&]() -> QCoro::Task<std::optional<QString>> {
      try {
        co_await repository->downloadPreparedDatabase(target(), [&](qint64 r, qint64 t) {
          progress.append({r, t});
        });
      } catch (const std::exception& e) {
        co_return QString::fromUtf8(e.what());
      }
      co_return std::nullopt;
    };
    return await(task());
  }
  QString target() const { return dir.filePath("tempDB.sqlite"); }
  QByteArray contents() const {
    QFile f(target());
    // The marker tells a missing file apart from an empty one.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<absent>");
  }
  QTemporaryDir dir;
};

TEST_F(PreparedDatabaseTest, FileArrivesWholeWithoutAnyToken) {
  api.signIn();  // a token is stored, and the link lies on the API's own host here
  const QByteArray file(300 * 1024, 'x');
  serve(FakeReply::text(file, "application/octet-stream"));
  QList<QPair<qint64, qint64>> progress;

  EXPECT_FALSE(download(progress).has_value());

  EXPECT_EQ(contents(), file);
  ASSERT_FALSE(progress.isEmpty());
  // Only the last report is fixed, at 307200 of 307200 bytes; how many come before it depends on
  // how the data arrives.
  EXPECT_EQ(progress.last(), qMakePair(qint64(file.size()), qint64(file.size())));
  const auto sent = api.server.requestsTo("/files/db.sqlite").last();
  EXPECT_FALSE(sent.header("Authorization").has_value());
  // Exactly one file may remain, so a partial file under another name would fail here.
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"tempDB.sqlite"});
}

TEST_F(PreparedDatabaseTest, UnknownLengthReportsNoProgress) {
  auto reply = FakeReply::text("SQLite format 3", "application/octet-stream");
  // Without a declared length there is no total to report against, so the callback must stay
  // silent although the file arrives whole.
  reply.withoutLength = true;
  serve(reply);
  QList<QPair<qint64, qint64>> progress;

  EXPECT_FALSE(download(progress).has_value());

  EXPECT_EQ(contents(), "SQLite format 3");
  EXPECT_TRUE(progress.isEmpty());
  // A total of zero or less gives 0 instead of a division; 50 of 200 gives 25.
  EXPECT_EQ(FileDownloadService::percentOf(5, 0), 0.0);
  EXPECT_EQ(FileDownloadService::percentOf(5, -1), 0.0);
  EXPECT_EQ(FileDownloadService::percentOf(50, 200), 25.0);
}

TEST_F(PreparedDatabaseTest, FailedDownloadLeavesTheOldFileAndNoPartialOne) {
  {
    // The enclosing block closes the file, which flushes "old" to disk before the first download.
    QFile old(target());
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old");
  }
  struct Case {
    const char* name;
    FakeFault fault;
  } cases[] = {
      {"404", FakeFault{FakeReply::detail(404, "gone")}},
      {"connection closed", FakeFault{std::nullopt, 0ms, true}},
  };
  // The route itself would deliver a good file of 4096 bytes, so only the fault makes each
  // download fail.
  serve(FakeReply::text(QByteArray(4096, 'n'), "application/octet-stream"));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    api.server.clearFaults();
    api.server.addFault("/files/", c.fault);
    QList<QPair<qint64, qint64>> progress;
    EXPECT_TRUE(download(progress).has_value());
    EXPECT_EQ(contents(), "old");
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"tempDB.sqlite"});
  }
}

}  // namespace
