#pragma once
// Runs one call through a client and tells how it ended: the reply, or the NetworkException
// that the chain's end chose.

#include <variant>

#include "infrastructure/core/http/http_client.h"
#include "support/async.h"

namespace kelvu::test {

using CallOutcome = std::variant<http::HttpResponse, NetworkFailure>;

inline CallOutcome outcomeOf(QCoro::Task<http::HttpResponse> call,
                             std::chrono::milliseconds timeout = std::chrono::seconds(20)) {
  auto wrapped = [](QCoro::Task<http::HttpResponse> c) -> QCoro::Task<CallOutcome> {
    try {
      co_return co_await std::move(c);
    } catch (const http::HttpException& e) {
      if (e.error().failure) co_return *e.error().failure;
      co_return NetworkFailure(std::make_shared<CustomMessageException>(
          QStringLiteral("no failure chosen: ") + QString::fromUtf8(e.what())));
    }
  };
  return await(wrapped(std::move(call)), timeout);
}

inline const NetworkFailure* failureIn(const CallOutcome& outcome) {
  return std::get_if<NetworkFailure>(&outcome);
}
inline const http::HttpResponse* replyIn(const CallOutcome& outcome) {
  return std::get_if<http::HttpResponse>(&outcome);
}

}  // namespace kelvu::test
