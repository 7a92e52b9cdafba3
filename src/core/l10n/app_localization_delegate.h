#pragma once
// How the application loads S for a locale: the supported locales are the application's, and a
// locale of another language is refused rather than loaded.

#include <QLocale>
#include <QStringList>

#include "generated/messages.h"

namespace kelvu {

struct AppLocalizationDelegate {
  static QStringList supportedLocales() { return S::supportedLocales(); }
  bool isSupported(const QLocale& locale) const { return S::isSupported(locale); }
  const S& load(const QLocale& locale) const { return S::load(locale); }
  bool shouldReload(const AppLocalizationDelegate&) const { return false; }
};

}  // namespace kelvu
