#pragma once
// Puts the stored access token ("authorization") and the interface language
// ("accept-language") on every request. The token goes only to the API's own origin.

#include <memory>

#include "infrastructure/core/http/api_settings_store.h"
#include "infrastructure/core/http/interceptor.h"

namespace kelvu::http {

class TokenAndLangInterceptor : public Interceptor {
 public:
  explicit TokenAndLangInterceptor(std::shared_ptr<ApiSettingsStore> store)
      : m_store(std::move(store)) {}
  QCoro::Task<HttpRequest> onRequest(HttpRequest request) override;

 private:
  std::shared_ptr<ApiSettingsStore> m_store;
};

}  // namespace kelvu::http
