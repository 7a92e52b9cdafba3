#pragma once
// What a receipt printer model understands: here, which ESC t number selects each code table.
// Only the profile "default" exists; it follows the code-table numbering that most ESC/POS
// printers share.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <stdexcept>

namespace kelvu::escpos {

// A fault in what the builder was asked to produce: an unknown profile or code table, or a row
// whose columns do not fill the line. The text is a technical detail, in English.
class EscPosError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A code-table name the profile does not list, such as a mistyped custom one.
class UnknownCodeTableError : public EscPosError {
 public:
  UnknownCodeTableError(QString codeTable, const std::string& what)
      : EscPosError(what), m_codeTable(std::move(codeTable)) {}
  const QString& codeTable() const { return m_codeTable; }

 private:
  QString m_codeTable;
};

class CapabilityProfile {
 public:
  struct CodePage {
    int id = 0;
    QString name;
    // Sent after ESC t n where choosing the table alone does not make the printer read the
    // bytes that way: UTF-8 has to be switched on.
    QByteArray encodingCommand;
  };

  // Loaded once and kept for the process. Throws EscPosError
  // "The CapabilityProfile '<name>' does not exist".
  static const CapabilityProfile& load(const QString& name = QStringLiteral("default"));

  const QString& name() const { return m_name; }
  const QList<CodePage>& codePages() const { return m_codePages; }
  // The ESC t number of a code table, by its exact name; throws UnknownCodeTableError
  // "Code Page '<name>' isn't defined for this profile".
  int codePageId(const QString& codePageName) const;
  // The same, with the whole entry.
  const CodePage& codePage(const QString& codePageName) const;
  // The tables the printer settings offer, in their order. "UTF-8" is among them only where
  // the profile can switch the printer to it.
  QStringList offeredCodeTables() const;

 private:
  CapabilityProfile(QString name, QList<CodePage> codePages);
  QString m_name;
  QList<CodePage> m_codePages;
};

}  // namespace kelvu::escpos
