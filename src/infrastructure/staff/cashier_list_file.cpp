#include "infrastructure/staff/cashier_list_file.h"

#include <QDir>
#include <QSaveFile>
#include <stdexcept>

#include "core/utils/saved_file.h"

namespace kelvu {

QString CashierListFile::text(const QList<StaffUser>& staff) {
  QString out;
  int number = 0;
  for (const auto& member : staff) {
    out += QString::number(++number) + QStringLiteral(".\n");
    out += QStringLiteral("F.I.Sh: ") + member.lastName + QLatin1Char(' ') + member.firstName +
           QStringLiteral(" (") + member.username + QStringLiteral(")\n");
    if (member.phoneNumber && !member.phoneNumber->isEmpty())
      out += QStringLiteral("Tel.: ") + *member.phoneNumber + QLatin1Char('\n');
    out += QStringLiteral("Pinkod: ") + member.password + QLatin1Char('\n');
    out += QString(50, QLatin1Char('-')) + QLatin1Char('\n');
  }
  return out;
}

QString CashierListFile::write(const QString& folder, const QString& text) {
  if (folder.isEmpty()) throw std::runtime_error("no folder was chosen");
  const QString path = QDir(folder).filePath(QString::fromLatin1(kFileName));
  const auto fail = [&](const QSaveFile& file) { return FileNotSaved(path, file.errorString()); };
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly)) throw fail(file);
  // Before the first PIN is written: the temporary file would otherwise take the permissions of
  // an older list or the user's default.
  const QByteArray bytes = text.toUtf8();
  if (!file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner) ||
      file.write(bytes) != bytes.size()) {
    const auto error = fail(file);
    file.cancelWriting();  // the temporary file goes, an older list stays
    throw error;
  }
  if (!file.commit()) throw fail(file);
  return path;
}

}  // namespace kelvu
