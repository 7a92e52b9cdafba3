#pragma once
// TLS certificates made at test time by tests/support/make-test-certs.sh.

#include <QString>
#include <QTemporaryDir>
#include <memory>

namespace kelvu::test {

class TlsMaterial {
 public:
  // Makes the material once per process; throws when openssl fails.
  static const TlsMaterial& get();
  QString path(const QString& file) const { return m_dir->filePath(file); }
  QByteArray read(const QString& file) const;

 private:
  TlsMaterial();
  std::unique_ptr<QTemporaryDir> m_dir;
};

}  // namespace kelvu::test
