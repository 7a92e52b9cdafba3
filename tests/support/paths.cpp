#include "support/paths.h"

#include <QDir>

namespace kelvu::test {
QString screenshotDir() {
  const QString dir = binaryDir() + QStringLiteral("/screenshots");
  QDir().mkpath(dir);
  return dir;
}
}  // namespace kelvu::test
