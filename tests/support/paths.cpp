#include "support/paths.h"

#include <sys/stat.h>

#include <QDir>
#include <QFile>

namespace kelvu::test {
QString sourceDir() { return QStringLiteral(KELVU_SOURCE_DIR); }
QString binaryDir() { return QStringLiteral(KELVU_BINARY_DIR); }

QString screenshotDir() {
  const QString dir = binaryDir() + QStringLiteral("/screenshots");
  QDir().mkpath(dir);
  return dir;
}

unsigned fileMode(const QString& path) {
  struct stat st {};
  if (::stat(QFile::encodeName(path).constData(), &st) != 0) return 0;
  return st.st_mode & 07777;
}
}  // namespace kelvu::test
