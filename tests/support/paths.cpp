#include "support/paths.h"

#include <sys/stat.h>

#include <QDir>
#include <QFile>

namespace kelvu::test {
QString sourceDir() { return QStringLiteral(KELVU_SOURCE_DIR); }
QString binaryDir() { return QStringLiteral(KELVU_BINARY_DIR); }
QString pythonProgram() { return QStringLiteral(KELVU_PYTHON); }

QString screenshotDir() {
  // Where the pictures are wanted, when someone said so; else beside the build.
  QString dir = qEnvironmentVariable("KELVU_SHOT_DIR");
  if (dir.isEmpty()) dir = binaryDir() + QStringLiteral("/screenshots");
  QDir().mkpath(dir);
  return dir;
}

unsigned fileMode(const QString& path) {
  struct stat st {};
  if (::stat(QFile::encodeName(path).constData(), &st) != 0) return 0;
  return st.st_mode & 07777;
}
}  // namespace kelvu::test
