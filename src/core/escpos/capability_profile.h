#pragma once
// What a receipt printer model understands: here, which ESC t number selects each code table.
// Only the profile "default" exists; it follows the code-table numbering that most ESC/POS
// printers share.

#include <QList>
#include <QString>
#include <stdexcept>

namespace kelvu::escpos {

// A fault in what the builder was asked to produce: an unknown profile or code table, or a row
// whose columns do not fill the line. The text is shown to the cashier as it is.
class EscPosError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class CapabilityProfile {
 public:
  struct CodePage {
    int id = 0;
    QString name;
  };

  // Loaded once and kept for the process. Throws EscPosError
  // "The CapabilityProfile '<name>' does not exist".
  static const CapabilityProfile& load(const QString& name = QStringLiteral("default"));

  const QString& name() const { return m_name; }
  const QList<CodePage>& codePages() const { return m_codePages; }
  // The ESC t number of a code table, by its exact name; throws EscPosError
  // "Code Page '<name>' isn't defined for this profile".
  int codePageId(const QString& codePageName) const;

 private:
  CapabilityProfile(QString name, QList<CodePage> codePages);
  QString m_name;
  QList<CodePage> m_codePages;
};

}  // namespace kelvu::escpos
