/*
 * Appends one line to the start-up log, opening the file per call; a failed open goes to the
 * development log.
 */
#include "core/startup_log.h"

#include <QFile>

#include "core/logging.h"

namespace kelvu {

void StartupLog::append(const QString& line) const {
  QFile file(m_path);
  if (!file.open(QIODevice::Append | QIODevice::WriteOnly)) {
    devLogError(QStringLiteral("cannot write the start-up log: ") + file.errorString());
    return;
  }
  file.write(line.toUtf8() + '\n');
}

}  // namespace kelvu
