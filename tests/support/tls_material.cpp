/*
 * Fills a temporary directory by running a bash script from the source tree, then reads files from
 * it by name for the rest of the process.
 */
#include "support/tls_material.h"

#include <QFile>
#include <QProcess>
#include <stdexcept>

#include "support/paths.h"

namespace kelvu::test {

TlsMaterial::TlsMaterial() : m_dir(std::make_unique<QTemporaryDir>()) {
  QProcess p;
  p.start(QStringLiteral("bash"),
          {sourceDir() + QStringLiteral("/tests/support/make-test-certs.sh"), m_dir->path()});
  if (!p.waitForFinished(60000) || p.exitCode() != 0)
    throw std::runtime_error("make-test-certs.sh failed: " +
                             p.readAllStandardError().toStdString());
}

const TlsMaterial& TlsMaterial::get() {
  // If the constructor throws, the static stays unset and the next call runs the script again.
  static TlsMaterial material;
  return material;
}

QByteArray TlsMaterial::read(const QString& file) const {
  QFile f(path(file));
  if (!f.open(QIODevice::ReadOnly)) throw std::runtime_error("missing " + file.toStdString());
  return f.readAll();
}

}  // namespace kelvu::test
