/*
 * Drives the logging service through its method channel, as a host would: a test creates the
 * service, sends calls by name with a QVariant argument and reads the awaited Result. A handled
 * call gives ok with an invalid QVariant, a refused one a PlatformException whose code tells the
 * cause.
 */
#include "infrastructure/core/native_logging/native_logging_service.h"

#include <gtest/gtest.h>

#include "core/logging.h"
#include "support/async.h"
#include "support/qt_gtest_printers.h"

using namespace kelvu;

namespace {

const QString kChannel = NativeLoggingService::kChannel;

Result<QVariant, PlatformException> call(const QString& method, const QVariant& argument) {
  return test::await(MethodChannel::handleCall(kChannel, MethodCall{method, argument}));
}

TEST(NativeLoggingService, AnswersTheHostsCallsOnceCreated) {
  // Checked before the service exists: a handler already registered would make the next assertion
  // pass for nothing.
  EXPECT_FALSE(MethodChannel::hasHandler(kChannel)) << "nothing creates the service by itself";
  NativeLoggingService service;
  ASSERT_TRUE(MethodChannel::hasHandler(kChannel));

  LogCapture log;
  auto error = call("onError", QString("disk full"));
  ASSERT_TRUE(error.isOk());
  EXPECT_FALSE(error.value().isValid());
  EXPECT_TRUE(log.contains("Native logging error: disk full"));

  // Drops the line logged by onError, so that the emptiness check below speaks for the state
  // change alone.
  log.clear();
  auto state = call("onLoggingStateChanged", true);
  ASSERT_TRUE(state.isOk());
  EXPECT_FALSE(state.value().isValid());
  EXPECT_TRUE(log.lines().isEmpty());

  auto unknown = call("flush", QVariant());
  ASSERT_TRUE(unknown.hasError());
  EXPECT_EQ(unknown.error(), (PlatformException{"Unimplemented", "Method flush not implemented"}));
}

TEST(NativeLoggingService, RefusesArgumentsOfTheWrongType) {
  NativeLoggingService service;
  // Arguments are not converted: the text "true" is not taken for a boolean, nor 42 for a text.
  for (const auto& [method, argument] : std::vector<std::pair<QString, QVariant>>{
           {"onLoggingStateChanged", QString("true")},
           {"onLoggingStateChanged", QVariant()},
           {"onError", 42},
       }) {
    SCOPED_TRACE(method.toStdString());
    const auto answer = call(method, argument);
    ASSERT_TRUE(answer.hasError());
    EXPECT_EQ(answer.error().code, "error");
  }
}

}  // namespace
