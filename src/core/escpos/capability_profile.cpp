#include "core/escpos/capability_profile.h"

namespace kelvu::escpos {

namespace {
// Every name here is also a charset the code-page converter knows, so a listed table always
// converts. The ten tables of the printer settings come first.
//  - "ASCII" selects table 0 (PC437), whose lower half is ASCII.
//  - "ISO-8859-1" selects 16 (WPC1252), which prints every character Latin-1 has.
//  - "UTF-8" selects 0 as well, so that the ASCII range stays right on a printer that cannot
//    read UTF-8, and then switches the printer to UTF-8 with FS ( C (function 48, m = 2). ESC @
//    returns the printer to one byte a character, so the next receipt in another table prints
//    right.
constexpr char kUtf8Command[] = {0x1c, 0x28, 0x43, 0x02, 0x00, 0x30, 0x02};

const QStringList kOffered = {QStringLiteral("CP866"),      QStringLiteral("CP1251"),
                              QStringLiteral("UTF-8"),      QStringLiteral("ASCII"),
                              QStringLiteral("CP850"),      QStringLiteral("CP852"),
                              QStringLiteral("CP858"),      QStringLiteral("CP1252"),
                              QStringLiteral("ISO-8859-1"), QStringLiteral("ISO-8859-2")};

QList<CapabilityProfile::CodePage> defaultCodePages() {
  return {
      {17, QStringLiteral("CP866")},
      {46, QStringLiteral("CP1251")},
      {0, QStringLiteral("UTF-8"), QByteArray(kUtf8Command, sizeof kUtf8Command)},
      {0, QStringLiteral("ASCII")},
      {2, QStringLiteral("CP850")},
      {18, QStringLiteral("CP852")},
      {19, QStringLiteral("CP858")},
      {16, QStringLiteral("CP1252")},
      {16, QStringLiteral("ISO-8859-1")},
      {39, QStringLiteral("ISO-8859-2")},
      {0, QStringLiteral("CP437")},
      {3, QStringLiteral("CP860")},
      {4, QStringLiteral("CP863")},
      {5, QStringLiteral("CP865")},
      {13, QStringLiteral("CP857")},
      {14, QStringLiteral("CP737")},
      {33, QStringLiteral("CP775")},
      {34, QStringLiteral("CP855")},
      {36, QStringLiteral("CP862")},
      {37, QStringLiteral("CP864")},
      {38, QStringLiteral("CP869")},
      {40, QStringLiteral("ISO-8859-15")},
      {44, QStringLiteral("CP1125")},
      {45, QStringLiteral("CP1250")},
      {47, QStringLiteral("CP1253")},
      {48, QStringLiteral("CP1254")},
      {49, QStringLiteral("CP1255")},
      {50, QStringLiteral("CP1256")},
      {51, QStringLiteral("CP1257")},
      {52, QStringLiteral("CP1258")},
  };
}
}  // namespace

CapabilityProfile::CapabilityProfile(QString name, QList<CodePage> codePages)
    : m_name(std::move(name)), m_codePages(std::move(codePages)) {}

const CapabilityProfile& CapabilityProfile::load(const QString& name) {
  static const CapabilityProfile defaultProfile(QStringLiteral("default"), defaultCodePages());
  if (name == defaultProfile.name()) return defaultProfile;
  throw EscPosError(
      QStringLiteral("The CapabilityProfile '%1' does not exist").arg(name).toStdString());
}

int CapabilityProfile::codePageId(const QString& codePageName) const {
  return codePage(codePageName).id;
}

QStringList CapabilityProfile::offeredCodeTables() const {
  QStringList names;
  for (const auto& name : kOffered)
    for (const auto& page : m_codePages)
      if (page.name == name && (name != QStringLiteral("UTF-8") || !page.encodingCommand.isEmpty()))
        names << name;
  return names;
}

const CapabilityProfile::CodePage& CapabilityProfile::codePage(const QString& codePageName) const {
  for (const auto& page : m_codePages)
    if (page.name == codePageName) return page;
  throw UnknownCodeTableError(codePageName,
                              QStringLiteral("Code Page '%1' isn't defined for this profile")
                                  .arg(codePageName)
                                  .toStdString());
}

}  // namespace kelvu::escpos
