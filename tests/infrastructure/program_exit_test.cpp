// A program exits while one of its threads is still ending (its last part runs after QThread's
// wait has returned): what the crypto library holds for that thread and the library's own
// clean-up at exit must not meet. When they met, both freed the same records and a process whose
// work was done crashed on its way out, now and then under load.
// ctest-label: integration
#include <gtest/gtest.h>
#include <dlfcn.h>

#include <QCoreApplication>
#include <QProcess>
#include <cstdlib>

#include "support/paths.h"
#include "support/temp_app_database.h"

using namespace kelvu;

namespace {

const char* const kExitChildVariable = "KELVU_EXIT_CHILD";

// The child: writes to an encrypted database, whose worker takes up the library's state for its
// thread, lets the database go and exits while the worker's end is held (the preloaded
// support/crypto_thread_end_hold.c lets it go on only once the library cleans up at exit). It
// runs before main() when the test starts it, so it never shows up among the tests.
const bool g_exitChild = [] {
  if (!qEnvironmentVariableIsSet(kExitChildVariable)) return false;
  int argc = 1;
  char name[] = "program-exit-child";
  char* argv[] = {name, nullptr};
  {
    QCoreApplication app(argc, argv);
    test::TempAppDatabase data;
    data.exec("CREATE TABLE notes (text TEXT NOT NULL)");
    data.exec("INSERT INTO notes (text) VALUES ('written')");
  }
  const auto waitForHeldThreadEnd =
      reinterpret_cast<void (*)()>(dlsym(RTLD_DEFAULT, "kelvuWaitForHeldThreadEnd"));
  if (!waitForHeldThreadEnd) std::_Exit(3);
  waitForHeldThreadEnd();
  std::exit(0);
}();

TEST(ProgramExit, AThreadStillEndingMeetsNoCleanUpOfTheCryptoLibrary) {
  QProcess child;
  auto env = QProcessEnvironment::systemEnvironment();
  env.insert(kExitChildVariable, QStringLiteral("1"));
  env.insert(QStringLiteral("LD_PRELOAD"),
             test::binaryDir() + QStringLiteral("/lib/libkelvu_test_crypto_thread_end_hold.so"));
  child.setProcessEnvironment(env);
  child.start(QCoreApplication::applicationFilePath(), {});
  ASSERT_TRUE(child.waitForFinished(60000));
  const std::string errors = child.readAllStandardError().toStdString();
  EXPECT_EQ(child.exitStatus(), QProcess::NormalExit) << errors;
  EXPECT_EQ(child.exitCode(), 0) << errors;
}

}  // namespace
