#pragma once
// A language the settings offer: its code and its title in that language.

#include <QHash>
#include <QList>
#include <QString>

#include "core/value_text.h"

namespace kelvu {

struct CustomLocale {
  QString languageCode;
  QString language;

  bool operator==(const CustomLocale&) const = default;
  KELVU_VALUE_TEXT("CustomLocale", languageCode, language)

  // In the order the language settings list them.
  static QList<CustomLocale> supported() {
    return {{QStringLiteral("ru"), QStringLiteral("Русский")},
            {QStringLiteral("uz"), QStringLiteral("Oʻzbek tili")},
            {QStringLiteral("en"), QStringLiteral("English")}};
  }
};

inline size_t qHash(const CustomLocale& l, size_t seed = 0) {
  return qHashMulti(seed, QStringLiteral("CustomLocale"), l.languageCode, l.language);
}

}  // namespace kelvu

template <>
struct std::hash<kelvu::CustomLocale> {
  size_t operator()(const kelvu::CustomLocale& l) const noexcept { return kelvu::qHash(l); }
};
