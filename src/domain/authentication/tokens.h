#pragma once
// The account's pair of JSON Web Tokens: the access token that requests carry and the refresh
// token that buys a new pair. The text form never shows either token.

#include <QHash>
#include <QString>

namespace kelvu {

struct Tokens {
  QString refresh;
  QString access;

  bool operator==(const Tokens&) const = default;
  QString toString() const {
    return QStringLiteral("Tokens(refresh: <%1 chars>, access: <%2 chars>)")
        .arg(refresh.size())
        .arg(access.size());
  }
};

inline size_t qHash(const Tokens& t, size_t seed = 0) {
  return qHashMulti(seed, t.refresh, t.access);
}

}  // namespace kelvu
