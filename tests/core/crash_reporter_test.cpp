/*
 * Checks that the shared crash reporter derives a store URL only from a well-formed endpoint, and
 * that scrubbing strips credentials from report text.
 */
#include <gtest/gtest.h>

#include "core/crash_reporter.h"

using namespace kelvu;

TEST(CrashReporter, EndpointDecidesWhetherReportsAreSent) {
  struct Case {
    QString endpoint;
    QString store;  // empty: reporting off
  };
  // Plain http or a short key leaves reporting off; the accepted endpoint's 42 moves into
  // /api/42/store/ and its key is left out.
  const std::vector<Case> cases{
      {"", ""},
      {"not a url", ""},
      {"http://4e7d1c90b2f5a3e8d6c0b9a7f1e2d3c4@reports.example/42", ""},
      {"https://short@reports.example/42", ""},
      {"https://4e7d1c90b2f5a3e8d6c0b9a7f1e2d3c4@reports.example/42",
       "https://reports.example/api/42/store/"},
  };
  for (const auto& c : cases) {
    int runs = 0;
    CrashReporter::instance().init({c.endpoint}, [&] { ++runs; });
    EXPECT_EQ(runs, 1) << "the runner always runs";
    EXPECT_EQ(CrashReporter::instance().storeUrl().toString(), c.store) << c.endpoint.toStdString();
  }
  // The instance outlives this test, so an empty endpoint replaces the last case's.
  CrashReporter::instance().init({}, {});
}

TEST(CrashReporter, ReportsNeverCarrySecrets) {
  const QString text = CrashReporter::scrub(
      "POST /login {\"username\":\"anna\",\"password\":\"hunter2\",\"pin\":\"1234\"} "
      "Authorization: Bearer abc.def.ghi refresh_token=r3fr35h "
      "token eyJhbGciOiJIUzI1NiJ9.eyJzdWIiOiIxIn0.c2ln");
  for (const char* secret : {"hunter2", "1234", "abc.def.ghi", "r3fr35h", "eyJhbGci"})
    EXPECT_FALSE(text.contains(secret)) << secret << " in " << text.toStdString();
  // Scrubbing is selective: the username in the same JSON survives.
  EXPECT_TRUE(text.contains("anna"));
}
