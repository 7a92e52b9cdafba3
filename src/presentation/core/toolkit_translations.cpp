/*
 * Holds at most one installed Qt translator, swapped by `apply`; the object owns it, since
 * QCoreApplication does not.
 */
#include "presentation/core/toolkit_translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>

namespace kelvu {

ToolkitTranslations::~ToolkitTranslations() {
  if (m_translator) QCoreApplication::removeTranslator(m_translator.get());
}

bool ToolkitTranslations::apply(const QString& languageCode) {
  if (m_translator) {
    QCoreApplication::removeTranslator(m_translator.get());
    m_translator.reset();
  }
  // The part before the underscore counts: "ru_RU" gives "ru" and loads qt_ru. The old translator
  // is already gone, so an early return leaves none installed here.
  const QString language = languageCode.section(QLatin1Char('_'), 0, 0).toLower();
  if (language.isEmpty() || language == QStringLiteral("en")) return false;
  auto translator = std::make_unique<QTranslator>();
  if (!translator->load(QStringLiteral("qt_") + language,
                        QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
    return false;
  QCoreApplication::installTranslator(translator.get());
  m_translator = std::move(translator);
  return true;
}

}  // namespace kelvu
