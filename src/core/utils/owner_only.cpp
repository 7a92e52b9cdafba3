/*
 * Restricts files and folders to the current account and answers with text: an empty optional
 * means success, a string says what failed. On POSIX systems, paths that already exist pass
 * through narrow(), which judges a stat result and strips the group and other bits. On Windows
 * only the creation is done and no modes are changed.
 */
#include "core/utils/owner_only.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "core/logging.h"

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#endif

namespace kelvu {

#ifdef _WIN32

std::optional<QString> ensureOwnerOnlyFolder(const QString& path) {
  if (!QDir().mkpath(path)) return QStringLiteral("cannot create the folder ") + path;
  return std::nullopt;
}
std::optional<QString> narrowToOwner(const QString&) { return std::nullopt; }
std::optional<QString> createOwnerOnlyFile(const QString& path) {
  QFile file(path);
  // An existing file is not opened, since WriteOnly would empty it.
  if (file.exists() || file.open(QIODevice::WriteOnly)) return std::nullopt;
  return QStringLiteral("cannot create ") + path;
}

#else

namespace {

// Reads errno itself, so it has to be called before anything else can change errno. The single
// arg() call fills all three places in one pass, so a "%3" inside a path stays as it is.
QString systemError(const QString& what, const QString& path) {
  return QStringLiteral("%1 %2: %3").arg(what, path, QString::fromLocal8Bit(std::strerror(errno)));
}

// The mask drops the file type bits: 0100644 gives "0644".
QString octal(mode_t mode) {
  return QStringLiteral("0%1").arg(mode & 07777, 3, 8, QLatin1Char('0'));
}

// Takes group and other bits off a file or folder of this account.
std::optional<QString> narrow(const QString& path, const struct stat& st) {
  // Ownership comes first, so another account's path is refused even when its mode is already
  // narrow.
  if (st.st_uid != ::geteuid()) return QStringLiteral("%1 belongs to another account").arg(path);
  if ((st.st_mode & 077) == 0) return std::nullopt;
  // Keeps the owner's bits and the special bits: 0755 becomes 0700, 0644 becomes 0600.
  const mode_t narrowed = st.st_mode & 07700;
  if (::chmod(QFile::encodeName(path).constData(), narrowed) != 0)
    return systemError(QStringLiteral("cannot restrict"), path);
  devLog(QStringLiteral("Narrowed %1 to its owner (mode %2 to %3)")
             .arg(path, octal(st.st_mode), octal(narrowed)));
  return std::nullopt;
}

}  // namespace

std::optional<QString> ensureOwnerOnlyFolder(const QString& path) {
  const QByteArray native = QFile::encodeName(path);
  struct stat st {};
  // lstat describes a link itself, which the S_ISLNK check below depends on.
  if (::lstat(native.constData(), &st) != 0) {
    if (errno != ENOENT) return systemError(QStringLiteral("cannot examine"), path);
    const QString parent = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(parent)) return QStringLiteral("cannot create the folder ") + parent;
    // Created owner-only: there is no moment at which others could enter it.
    if (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST)
      return systemError(QStringLiteral("cannot create the folder"), path);
    // After EEXIST something else created the path in the meantime, so it goes through the same
    // checks as one found at the start.
    if (::lstat(native.constData(), &st) != 0)
      return systemError(QStringLiteral("cannot examine"), path);
  }
  if (S_ISLNK(st.st_mode)) {
    // A link of this account (a data folder moved to another disk) is followed; one that
    // another account placed, as it can in a shared temporary folder, is not.
    if (st.st_uid != ::geteuid()) return QStringLiteral("%1 belongs to another account").arg(path);
    // From here st describes the link's target, so the type, owner and mode checks apply to that.
    if (::stat(native.constData(), &st) != 0)
      return systemError(QStringLiteral("cannot examine"), path);
  }
  if (!S_ISDIR(st.st_mode)) return QStringLiteral("%1 is not a folder").arg(path);
  return narrow(path, st);
}

std::optional<QString> narrowToOwner(const QString& path) {
  struct stat st {};
  if (::stat(QFile::encodeName(path).constData(), &st) != 0) {
    if (errno == ENOENT) return std::nullopt;
    return systemError(QStringLiteral("cannot examine"), path);
  }
  return narrow(path, st);
}

std::optional<QString> createOwnerOnlyFile(const QString& path) {
  // O_EXCL makes an existing path fail with EEXIST, so its content is never touched; it is only
  // narrowed.
  const int fd =
      ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd >= 0) {
    ::close(fd);
    return std::nullopt;
  }
  if (errno == EEXIST) return narrowToOwner(path);
  return systemError(QStringLiteral("cannot create"), path);
}

#endif

}  // namespace kelvu
