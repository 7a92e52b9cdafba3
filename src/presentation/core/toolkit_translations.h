#pragma once
// The UI toolkit's own texts (standard dialog buttons and the like) in the application's
// language. Languages without a toolkit catalogue keep the toolkit's English.

#include <QString>
#include <QTranslator>
#include <memory>

namespace kelvu {

class ToolkitTranslations {
 public:
  ~ToolkitTranslations();
  // Installs the catalogue of the language in place of the previous one; false when the
  // toolkit has none for it.
  bool apply(const QString& languageCode);

 private:
  std::unique_ptr<QTranslator> m_translator;
};

}  // namespace kelvu
