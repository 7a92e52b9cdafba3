#pragma once
// Reading one page of a paged list from its body, on a worker thread.

#include <QByteArray>
#include <QJsonDocument>
#include <exception>
#include <optional>

#include "infrastructure/core/http/json_direct.h"
#include "infrastructure/core/http/rest_api_request_capability.h"

namespace kelvu::page_reading {

// Any well-formed JSON, through a document tree; none when the body is not a page of the list.
template <typename Dto>
std::optional<http::DomainOf<Dto>> throughDocument(const QByteArray& bytes) {
  try {
    QJsonParseError error;
    auto document = QJsonDocument::fromJson(bytes, &error);
    // Malformed UTF-8 reads as replacement characters, as any text of the server does.
    if (error.error == QJsonParseError::IllegalUTF8String)
      document = QJsonDocument::fromJson(QString::fromUtf8(bytes).toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) return std::nullopt;
    return Dto::fromJson(document.object()).toDomain();
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

// A page as the server writes it is read straight into its records; anything out of the
// ordinary goes through the document, so it reads exactly as it always has.
template <typename Dto>
std::optional<http::DomainOf<Dto>> read(const QByteArray& bytes) {
  if (auto direct = http::readJsonRecordDirect<Dto>(bytes)) return direct->toDomain();
  return throughDocument<Dto>(bytes);
}

}  // namespace kelvu::page_reading
