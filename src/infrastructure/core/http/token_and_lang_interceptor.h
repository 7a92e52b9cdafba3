#pragma once
// Puts the stored access token ("authorization") and the interface language
// ("accept-language") on every request. The token goes only to the API's own origin, and does
// not replace a caller's own other token that has not run out.

#include <memory>

#include "core/storage/storage_helper.h"
#include "infrastructure/core/http/interceptor.h"

namespace kelvu::http {

class TokenAndLangInterceptor : public Interceptor {
 public:
  explicit TokenAndLangInterceptor(std::shared_ptr<StorageHelper> store)
      : m_store(std::move(store)) {}
  QCoro::Task<HttpRequest> onRequest(HttpRequest request) override;

 private:
  std::shared_ptr<StorageHelper> m_store;
};

}  // namespace kelvu::http
