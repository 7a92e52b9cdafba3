// The SNTP client against a tiny NTP responder on 127.0.0.1.
// ctest-label: integration

#include <gtest/gtest.h>

#include <QElapsedTimer>

#include "infrastructure/core/network_time/sntp_client.h"
#include "support/async.h"
#include "support/ntp_responder.h"
#include "support/qt_gtest_printers.h"

using namespace kelvu;
using kelvu::test::await;
using kelvu::test::NtpResponder;
using namespace std::chrono_literals;

namespace {

// The client takes a function that yields the server, not the address itself. The lambda keeps its
// own copy of the text, because the client outlives this call.
SntpClient clientFor(const QString& server,
                     std::chrono::milliseconds timeout = SntpClient::kTimeout) {
  return SntpClient([server] { return TimeServer::parse(server); }, timeout);
}

qint64 msFromNow(const QDateTime& t) { return QDateTime::currentDateTime().msecsTo(t); }

TEST(SntpClientTest, GivesTheServersTime) {
  NtpResponder server;
  for (const auto offset : {0ms, std::chrono::milliseconds(3600 * 1000), -90000ms}) {
    server.offset = offset;
    auto client = clientFor(server.address());
    const QDateTime t = await(client.now());
    EXPECT_EQ(t.timeSpec(), Qt::LocalTime);
    // One second of tolerance covers the round trip and the time that passes before the clock is
    // read again.
    EXPECT_NEAR(msFromNow(t), offset.count(), 1000);
  }
}

TEST(SntpClientTest, UnusableAnswersAreIgnoredUntilTheTimeRunsOut) {
  NtpResponder server;
  server.offset = 7200s;
  using A = NtpResponder::Answer;
  for (const A bad :
       {A::Silent, A::KissOfDeath, A::Unsynchronised, A::WrongOrigin, A::Short, A::ClientMode}) {
    SCOPED_TRACE(int(bad));
    server.answer = bad;
    auto client = clientFor(server.address(), 300ms);
    try {
      // A bad answer is dropped, not reported, so the client waits on until the 300 ms are over;
      // hence one message fits every kind.
      await(client.now());
      ADD_FAILURE() << "an unusable answer was taken";
    } catch (const NetworkTimeException& e) {
      EXPECT_EQ(e.message(), QStringLiteral("No answer from the time server ") + server.address() +
                                 QStringLiteral(" within 300 ms"));
    }
  }
  // Impostors first, then the server's real answer: the real one counts.
  server.before = {A::WrongOrigin, A::KissOfDeath, A::Short};
  server.answer = A::Correct;
  auto client = clientFor(server.address(), 2s);
  EXPECT_NEAR(msFromNow(await(client.now())), 7200 * 1000, 1000);
}

TEST(SntpClientTest, AServerThatNeverAnswersFailsAfterFiveSeconds) {
  NtpResponder server;
  server.answer = NtpResponder::Answer::Silent;
  auto client = clientFor(server.address());
  QElapsedTimer timer;
  timer.start();
  EXPECT_THROW(await(client.now()), NetworkTimeException);
  // Slightly less than five seconds, to allow for a timer that fires a little early.
  EXPECT_GE(timer.elapsed(), 4900);
  // The client asks once and does not repeat the request while it waits.
  EXPECT_EQ(server.requests, 1);
}

TEST(SntpClientTest, UnreachableServersFailWithTheirName) {
  // Names under .invalid never resolve, so the first address fails at the lookup and the second
  // only at the port.
  for (const QString& address : {QStringLiteral("time.invalid"), QStringLiteral("127.0.0.1:9")}) {
    auto client = clientFor(address, 1s);
    try {
      await(client.now());
      ADD_FAILURE() << address.toStdString();
    } catch (const NetworkTimeException& e) {
      EXPECT_TRUE(e.message().contains(TimeServer::parse(address).toString()))
          << e.message().toStdString();
    }
  }
}

TEST(SntpClientTest, TheTimeServerSetting) {
  // An empty host falls back to the pool and an unusable port, such as 0 or "http", to 123. A bare
  // "::1" is all host; only brackets let a port follow it.
  const struct {
    QString text;
    TimeServer server;
  } cases[] = {
      {"", {"pool.ntp.org", 123}},
      {"  ", {"pool.ntp.org", 123}},
      {"time.example", {"time.example", 123}},
      {"time.example:1234", {"time.example", 1234}},
      {"time.example:0", {"time.example", 123}},
      {"time.example:http", {"time.example", 123}},
      {"[::1]:1230", {"::1", 1230}},
      {"[::1]", {"::1", 123}},
      {"::1", {"::1", 123}},
      {":99", {"pool.ntp.org", 123}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(TimeServer::parse(c.text), c.server) << c.text.toStdString();
  // Brackets go back around the host, or its colons would run into the port's.
  EXPECT_EQ(TimeServer({"::1", 5}).toString(), QStringLiteral("[::1]:5"));
}

TEST(SntpClientTest, TimestampsRoundTripAcrossTheEraChange) {
  // NTP counts 32-bit seconds from 1900 and wraps in 2036, at 4294967296 - 2208988800 = 2085978496
  // seconds after 1970. The values lie before, on and beyond that point; the binary fraction may
  // cost a millisecond.
  for (const qint64 ms : {qint64(0), qint64(1700000000123), qint64(2085978496000) - 1,
                          qint64(2085978496000), qint64(2208988800500)}) {
    EXPECT_NEAR(SntpClient::fromNtp(SntpClient::toNtp(ms)), ms, 1) << ms;
  }
}

}  // namespace
