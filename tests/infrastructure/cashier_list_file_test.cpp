// The cashier list file: its text, and a write that keeps the PINs from other users of the
// machine and never leaves half a list.

#include "infrastructure/staff/cashier_list_file.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "core/utils/saved_file.h"
#include "support/qt_gtest_printers.h"

using namespace kelvu;

namespace {

StaffUser staff(const char* username, const char* first, const char* last,
                std::optional<QString> phone, const char* pin) {
  StaffUser s;
  s.username = QString::fromUtf8(username);
  s.firstName = QString::fromUtf8(first);
  s.lastName = QString::fromUtf8(last);
  s.phoneNumber = std::move(phone);
  s.password = QString::fromUtf8(pin);
  return s;
}

QString read(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

constexpr auto kGroupOrOther = QFileDevice::ReadGroup | QFileDevice::WriteGroup |
                               QFileDevice::ExeGroup | QFileDevice::ReadOther |
                               QFileDevice::WriteOther | QFileDevice::ExeOther;

TEST(CashierListFile, OneNumberedBlockPerStaffMember) {
  const QString dashes(50, QLatin1Char('-'));
  EXPECT_EQ(CashierListFile::text({}), QString());
  // A phone stored empty or not at all gives no phone line; a non-cashier's empty PIN still
  // gets its line.
  EXPECT_EQ(
      CashierListFile::text({staff("anna", "Anna", "Berg", "+998 90 123 45 67", "4821"),
                             staff("dilya", "Дилноза", "", QString(), ""),
                             staff("boris", "Boris", "Chen", std::nullopt, "0937")}),
      QStringLiteral("1.\nF.I.Sh: Berg Anna (anna)\nTel.: +998 90 123 45 67\nPinkod: 4821\n") +
          dashes + QStringLiteral("\n2.\nF.I.Sh:  Дилноза (dilya)\nPinkod: \n") + dashes +
          QStringLiteral("\n3.\nF.I.Sh: Chen Boris (boris)\nPinkod: 0937\n") + dashes +
          QLatin1Char('\n'));
}

TEST(CashierListFile, ReplacesAnOlderListReadableByItsOwnerOnly) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("cashiers_list.txt"));
  {
    QFile old(path);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("an older, longer list that must not survive in part\n");
  }
  ASSERT_TRUE(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                              QFileDevice::ReadGroup | QFileDevice::ReadOther));

  const QString text = QStringLiteral("1.\nPinkod: 1234\n");
  EXPECT_EQ(CashierListFile::write(dir.path(), text), path);
  EXPECT_EQ(read(path).toUtf8(), text.toUtf8());
  EXPECT_EQ(QFile::permissions(path) & kGroupOrOther, 0);
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"cashiers_list.txt"});
}

TEST(CashierListFile, AFailedWriteRaisesAndKeepsTheOlderList) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("cashiers_list.txt"));
  CashierListFile::write(dir.path(), QStringLiteral("old\n"));
  EXPECT_THROW(CashierListFile::write(QString(), QStringLiteral("new\n")), std::runtime_error);
  // The file it could not write, and the system's words for why.
  try {
    CashierListFile::write(dir.filePath(QStringLiteral("missing")), QStringLiteral("new\n"));
    ADD_FAILURE() << "written into a missing folder";
  } catch (const FileNotSaved& e) {
    EXPECT_EQ(e.path(), dir.filePath(QStringLiteral("missing/cashiers_list.txt")));
    EXPECT_FALSE(e.systemWords().isEmpty());
  }
  // A folder the list cannot be created in (unless the tests run as a user who may write
  // anywhere).
  ASSERT_TRUE(QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner));
  QFile probe(dir.filePath(QStringLiteral("probe")));
  if (!probe.open(QIODevice::WriteOnly)) {
    try {
      CashierListFile::write(dir.path(), QStringLiteral("new\n"));
      ADD_FAILURE() << "written into a read-only folder";
    } catch (const std::runtime_error& e) {
      EXPECT_TRUE(QString::fromUtf8(e.what()).contains(QStringLiteral("cashiers_list.txt")))
          << e.what();
    }
  }
  QFile::setPermissions(dir.path(),
                        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  probe.remove();
  EXPECT_EQ(read(path), QStringLiteral("old\n"));
}

}  // namespace
