#pragma once
// Holds an HTTP client for streaming work; it offers nothing yet.

#include <memory>

#include "infrastructure/core/http/http_client.h"

namespace kelvu {

class DioStreamingService {
 public:
  explicit DioStreamingService(std::shared_ptr<http::HttpClient> client)
      : m_client(std::move(client)) {}
  const std::shared_ptr<http::HttpClient>& client() const { return m_client; }

 private:
  std::shared_ptr<http::HttpClient> m_client;
};

}  // namespace kelvu
