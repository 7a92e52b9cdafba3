// ctest-label: integration
// Apart from the other Secret Service tests: a locked keyring stays locked for the whole process.
#include <gtest/gtest.h>

#include "core/storage/secure_storage_service.h"
#include "infrastructure/core/secure_storage/libsecret_secure_store.h"
#include "support/async.h"
#include "support/secret_service_daemon.h"

using namespace kelvu;

namespace {

TEST(LibsecretSecureStore, ALockedKeyringFailsTheLoadInsteadOfLookingEmpty) {
  auto& daemon = test::SecretServiceDaemon::shared();
  if (!daemon.isRunning()) GTEST_SKIP() << "no Secret Service: " << daemon.error().toStdString();
  auto store = std::make_shared<LibsecretSecureStore>();
  test::await(store->write("accessToken", "eyJ.a.b"));
  ASSERT_TRUE(daemon.lockAll());
  SecureStorageService service(store);
  try {
    test::await(service.initialize());
    FAIL() << "a locked keyring loaded";
  } catch (const SecureStoreError& e) {
    EXPECT_STREQ(e.what(), "the secret store is locked");
  }
}

}  // namespace
