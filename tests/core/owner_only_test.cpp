/*
 * Runs the owner-only helpers on a real temporary folder and reads the modes back from disk: 0700
 * for folders and 0600 for files, whether just created or found wider. Success is std::nullopt,
 * while a refused folder yields an error text. The fixture fixes the umask and captures the log,
 * so a test can match what changed on disk with what was reported.
 */
#include "core/utils/owner_only.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "core/logging.h"
#include "support/paths.h"

using namespace kelvu;

namespace {

using test::fileMode;

class OwnerOnly : public ::testing::Test {
 protected:
  // With 022 a plain create would give 0755 and 0644, so the narrower modes expected below cannot
  // come from a strict umask of the caller's shell.
  void SetUp() override { previousMask = ::umask(022); }
  void TearDown() override { ::umask(previousMask); }
  QString at(const QString& name) const { return dir.filePath(name); }
  QTemporaryDir dir;
  mode_t previousMask = 0;
  LogCapture log;
};

TEST_F(OwnerOnly, NewFoldersAndFilesAreTheOwnersOnly) {
  EXPECT_EQ(ensureOwnerOnlyFolder(at("a/b/KELVU")), std::nullopt);
  EXPECT_EQ(fileMode(at("a/b/KELVU")), 0700u);
  EXPECT_EQ(createOwnerOnlyFile(at("a/b/KELVU/data.enc")), std::nullopt);
  EXPECT_EQ(fileMode(at("a/b/KELVU/data.enc")), 0600u);
  // A missing path counts as success and must not be created by the call.
  EXPECT_EQ(narrowToOwner(at("missing")), std::nullopt);
  EXPECT_FALSE(QFile::exists(at("missing")));
  EXPECT_TRUE(log.lines().isEmpty()) << "nothing was narrowed";
}

TEST_F(OwnerOnly, WiderModesAreNarrowedOnceWithOneLogLineAndTheContentKept) {
  QDir().mkpath(at("KELVU"));
  ::chmod(QFile::encodeName(at("KELVU")).constData(), 0755);
  QFile file(at("KELVU/data.enc"));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("pages");
  file.close();
  ::chmod(QFile::encodeName(file.fileName()).constData(), 0644);

  // The second pass finds 0700 and 0600 already in place, so the log must still hold two lines,
  // one per path.
  for (int start = 0; start < 2; ++start) {
    EXPECT_EQ(ensureOwnerOnlyFolder(at("KELVU")), std::nullopt);
    EXPECT_EQ(createOwnerOnlyFile(file.fileName()), std::nullopt);
    EXPECT_EQ(narrowToOwner(file.fileName()), std::nullopt);
  }
  EXPECT_EQ(fileMode(at("KELVU")), 0700u);
  EXPECT_EQ(fileMode(file.fileName()), 0600u);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_EQ(file.readAll(), "pages");
  EXPECT_EQ(log.lines().size(), 2) << log.text().toStdString();
  EXPECT_TRUE(log.contains("Narrowed " + at("KELVU") + " to its owner (mode 0755 to 0700)"));
  EXPECT_TRUE(log.contains("Narrowed " + file.fileName() + " to its owner (mode 0644 to 0600)"));
}

TEST_F(OwnerOnly, AFolderThatIsNotThisAccountsOwnIsRefused) {
  QFile blocker(at("receipts"));
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  blocker.close();
  EXPECT_EQ(ensureOwnerOnlyFolder(at("receipts")), at("receipts") + " is not a folder");

  // A link of this account is followed, and its target narrowed.
  QDir().mkpath(at("elsewhere"));
  ::chmod(QFile::encodeName(at("elsewhere")).constData(), 0777);
  ASSERT_TRUE(QFile::link(at("elsewhere"), at("data")));
  EXPECT_EQ(ensureOwnerOnlyFolder(at("data")), std::nullopt);
  EXPECT_EQ(fileMode(at("elsewhere")), 0700u);

  if (::geteuid() != 0) GTEST_SKIP() << "only root can make things of another account";
  const uid_t nobody = 65534;
  QDir().mkpath(at("theirs"));
  ASSERT_EQ(::chown(QFile::encodeName(at("theirs")).constData(), nobody, nobody), 0);
  ASSERT_TRUE(QFile::link(at("elsewhere"), at("planted")));
  // lchown changes the link itself. Its target still belongs to this account, so the refusal has
  // to come from the link's owner.
  ASSERT_EQ(::lchown(QFile::encodeName(at("planted")).constData(), nobody, nobody), 0);
  for (const QString name : {"theirs", "planted"}) {
    EXPECT_EQ(ensureOwnerOnlyFolder(at(name)), at(name) + " belongs to another account");
  }
}

}  // namespace
