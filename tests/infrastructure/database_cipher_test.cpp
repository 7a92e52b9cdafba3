// The encrypted file format: reading a file written by another implementation, refusing a
// wrong key or a changed byte, and writing files that an independent tool can decrypt.
// ctest-label: integration
#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include "infrastructure/datasources/cipher_vfs.h"
#include "infrastructure/datasources/database.h"
#include "infrastructure/datasources/sqlite_connection.h"
#include "support/async.h"
#include "support/paths.h"

using namespace kelvu;
using namespace kelvu::db;
using kelvu::test::await;

namespace {

constexpr int kPage = 4096;
const QString kPassphrase = QStringLiteral("tulip-harbor-77");

// `rounds`: the value of a kdf_iter pragma before the key; none keeps the format's count.
std::unique_ptr<Database> openEncrypted(const QString& path, const QString& passphrase,
                                        const QString& rounds = {}) {
  DatabaseOptions o;
  o.locate = [path] { return path; };
  o.setUp = [passphrase, rounds](SqliteConnection& c) {
    c.execute("PRAGMA cipher = 'sqlcipher';");
    c.execute("PRAGMA legacy = 4;");
    if (!rounds.isEmpty()) c.execute("PRAGMA kdf_iter = " + rounds + ";");
    c.execute("PRAGMA key = '" + QString(passphrase).replace("'", "''") + "';");
  };
  return std::make_unique<Database>(o);
}

QString failureOf(Database& db, const QString& sql) {
  try {
    await(db.run([sql](Connection& c) { c.select(sql); }));
  } catch (const LocalFailureException& e) {
    return e.message();
  }
  return QString();
}

// A file that cannot be opened reads as empty, so callers check the size before they index into
// the result.
QByteArray readAll(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeAll(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  // A failed ASSERT in a helper returns from the helper only; the test is marked as failed but its
  // caller goes on.
  ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
  f.write(bytes);
}

class CipherTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    sample = dir.filePath("sample.enc");
    ASSERT_TRUE(QFile::copy(test::fixturesDir() + "/sqlcipher4-sample.enc", sample));
    // QFile::copy takes over the permissions of the source, so a read-only fixture would give a
    // copy that the tests could not change.
    QFile::setPermissions(sample, QFile::ReadOwner | QFile::WriteOwner);
  }
  QTemporaryDir dir;
  QString sample;
};

TEST_F(CipherTest, ReadsEveryRowOfAFileWrittenElsewhere) {
  auto db = openEncrypted(sample, kPassphrase);
  const auto [version, rows, only, check] = await(db->run([](Connection& c) {
    return std::tuple(c.selectOne("PRAGMA user_version")->first().toInt(),
                      c.select("SELECT id, name FROM t ORDER BY id"),
                      c.select("SELECT id, note FROM u"),
                      c.selectOne("PRAGMA integrity_check")->first().toString());
  }));
  EXPECT_EQ(version, 13);
  EXPECT_EQ(check, "ok");
  ASSERT_EQ(rows.size(), 1000);
  for (int i = 0; i < rows.size(); ++i) {
    // Ids start at 1 and the names carry the same number, so row 0 must be id 1 with a name ending
    // in 1. The non-ASCII prefix also checks the text encoding.
    ASSERT_EQ(rows[i].value("id").toInt(), i + 1);
    ASSERT_EQ(rows[i].value("name").toString(), QStringLiteral("Привет%1").arg(i + 1));
  }
  ASSERT_EQ(only.size(), 1);
  EXPECT_EQ(only[0].value("note").toString(), "only row");

  // Writing keeps it readable: a change survives a new opening.
  await(
      db->run([](Connection& c) { c.execute("UPDATE u SET note = ? WHERE id = 1", {"changed"}); }));
  // The first Database goes away before the second opens, so the changed note has to come from the
  // file.
  db.reset();
  auto again = openEncrypted(sample, kPassphrase);
  EXPECT_EQ(await(again->run([](Connection& c) {
              return c.selectOne("SELECT note FROM u")->first().toString();
            })),
            "changed");
}

TEST_F(CipherTest, AWrongKeyOrAChangedByteIsAnErrorNeverData) {
  const QByteArray original = readAll(sample);
  // Four pages at least keep the offsets for pages 2 and 3 inside the file and make the last page
  // a different one from those.
  ASSERT_GE(original.size(), 4 * kPage);
  struct Case {
    const char* what;
    QString passphrase;
    qsizetype offset;  // -1: no byte changed
    const char* message;
  };
  // Start of the last page. Each page ends in 80 reserved bytes, a 16-byte IV and then a 64-byte
  // HMAC, so 3 * 4096 - 80 is the first IV byte of page 3 and last + 4096 - 64 the first HMAC byte
  // of the last page. Damage to page 1 or its salt looks like a wrong key, hence the other
  // message.
  const qsizetype last = original.size() - kPage;
  const Case cases[] = {
      {"wrong passphrase", "tulip-harbor-78", -1, "file is not a database"},
      {"no plaintext fallback", "", -1, "file is not a database"},
      {"salt", kPassphrase, 3, "file is not a database"},
      {"page 1 ciphertext", kPassphrase, 100, "file is not a database"},
      {"page 1 hmac", kPassphrase, kPage - 1, "file is not a database"},
      {"page 2 ciphertext", kPassphrase, kPage + 10, "malformed"},
      {"page 3 iv", kPassphrase, 3 * kPage - 80, "malformed"},
      {"last page hmac", kPassphrase, last + kPage - 64, "malformed"},
  };
  for (const auto& tc : cases) {
    QByteArray bytes = original;
    // Flips a single bit. The write detaches bytes from original, so each case starts from the
    // undamaged file.
    if (tc.offset >= 0) bytes[tc.offset] = char(bytes[tc.offset] ^ 0x01);
    writeAll(sample, bytes);
    std::unique_ptr<Database> db;
    if (tc.passphrase.isEmpty()) {
      // Without any key the file must not read as plain SQLite either.
      DatabaseOptions o;
      o.locate = [this] { return sample; };
      db = std::make_unique<Database>(o);
    } else {
      db = openEncrypted(sample, tc.passphrase);
    }
    // Concatenating the names and notes makes SQLite read the rows of both tables, so damage
    // beyond page 1 is met too.
    const QString error = failureOf(
        *db, "SELECT (SELECT group_concat(name) FROM t), (SELECT group_concat(note) FROM u)");
    // A query that succeeds gives an empty error, which contains no message and therefore fails
    // here as well.
    EXPECT_TRUE(error.contains(tc.message)) << tc.what << ": " << error.toStdString();
  }
}

// Runs the openssl command line; its output, or empty when it failed.
QByteArray openssl(const QStringList& args, const QByteArray& input = {}) {
  QProcess p;
  p.start("openssl", args);
  if (!p.waitForStarted()) return {};
  p.write(input);
  // Closing the channel marks the end of the input; mac and enc read standard input until then.
  p.closeWriteChannel();
  if (!p.waitForFinished(60000) || p.exitCode() != 0) return {};
  return p.readAllStandardOutput();
}

// Derives 32 bytes with PBKDF2 and returns them as 64 hex digits, after removing the colons and
// the line end that openssl prints. The password carries its own prefix, pass: for text or
// hexpass: for hex digits. The result is empty if openssl fails.
QString pbkdf2(const QString& password, const QByteArray& salt, int iterations) {
  return QString::fromLatin1(openssl({"kdf", "-keylen", "32", "-kdfopt", "digest:SHA512", "-kdfopt",
                                      password, "-kdfopt", "hexsalt:" + salt.toHex(), "-kdfopt",
                                      QStringLiteral("iter:%1").arg(iterations), "PBKDF2"}))
      .remove(':')
      .trimmed();
}

// A file shorter than one page gives the defaults, empty plain and no match, so it cannot pass as
// a good page.
struct Page1 {
  QByteArray plain;  // bytes 16..4016 decrypted
  bool hmacMatches = false;
};

// Checks and decrypts page 1 with the openssl command line, not with our code.
Page1 page1ByOpenssl(const QString& path, const QString& passphrase, int rounds = 256000) {
  const QByteArray file = readAll(path);
  if (file.size() < kPage) return {};
  const QByteArray salt = file.left(16);
  const QString key = pbkdf2("pass:" + passphrase, salt, rounds);
  QByteArray hmacSalt = salt;
  // The HMAC key has its own salt, the file's salt with each byte XORed with 0x3a, and is derived
  // from the encryption key in 2 rounds.
  for (auto& b : hmacSalt) b = char(b ^ 0x3a);
  const QString hmacKey = pbkdf2("hexpass:" + key, hmacSalt, 2);
  const QByteArray iv = file.mid(4016, 16);
  Page1 page;
  // The HMAC covers ciphertext, IV and the page number as four little-endian bytes. The explicit
  // length 4 keeps the zero bytes, which a plain C string would cut off.
  const QByteArray mac =
      openssl({"mac", "-digest", "SHA512", "-macopt", "hexkey:" + hmacKey, "HMAC"},
              file.mid(16, 4000) + iv + QByteArray("\x01\0\0\0", 4));
  page.hmacMatches = !mac.isEmpty() && QByteArray::fromHex(mac.trimmed()) == file.mid(4032, 64);
  // 4000 bytes are exactly 250 AES blocks, so there is no padding to strip.
  page.plain = openssl(
      {"enc", "-d", "-aes-256-cbc", "-nopad", "-K", key, "-iv", QString::fromLatin1(iv.toHex())},
      file.mid(16, 4000));
  return page;
}

TEST_F(CipherTest, FilesWeWriteDecryptWithAnIndependentTool) {
  // A passphrase longer than a SHA-512 block (128 bytes) keys the HMAC through its hash.
  for (const QString& passphrase : {QStringLiteral("it's a \"secret\""), QString(128, 'k'),
                                    QString(129, 'k') + QStringLiteral("-long")}) {
    SCOPED_TRACE(passphrase.size());
    // The three passphrases have 15, 128 and 134 characters, so the length alone gives each its
    // own file.
    const QString path = dir.filePath(QStringLiteral("ours-%1.enc").arg(passphrase.size()));
    {
      auto db = openEncrypted(path, passphrase);
      await(db->run([](Connection& c) {
        c.execute("CREATE TABLE notes (id INTEGER PRIMARY KEY, body TEXT)");
        c.transaction([&] {
          for (int i = 0; i < 500; ++i)
            c.execute("INSERT INTO notes (body) VALUES (?)", {QStringLiteral("needle-%1").arg(i)});
        });
      }));
    }
    const QByteArray stored = readAll(path);
    ASSERT_EQ(stored.size() % kPage, 0);
    EXPECT_FALSE(stored.contains("needle-"));
    // A plain SQLite file begins with this text; here the salt takes those 16 bytes.
    EXPECT_FALSE(stored.contains("SQLite format 3"));

    // Page 1 after its salt: the rest of the database header.
    const Page1 page = page1ByOpenssl(path, passphrase);
    EXPECT_TRUE(page.hmacMatches);
    const QByteArray& plain = page.plain;
    ASSERT_EQ(plain.size(), 4000);
    // Plain index 0 is file offset 16, where the SQLite header keeps the page size in big-endian
    // order: 0x10 0x00 is 4096. Index 4 is offset 20, the reserved bytes per page, 16 + 64 = 80.
    EXPECT_EQ((quint8(plain[0]) << 8) | quint8(plain[1]), kPage);  // page size
    EXPECT_EQ(quint8(plain[4]), 80);                               // reserved bytes
    EXPECT_TRUE(plain.contains("CREATE TABLE notes"));             // the schema lives on page 1
  }
}

TEST_F(CipherTest, AnotherRoundCountDerivesTheKeyInThatManyRounds) {
  const QString path = dir.filePath("rounds.enc");
  {
    auto db = openEncrypted(path, kPassphrase, "3");
    await(db->run([](Connection& c) { c.execute("CREATE TABLE notes (body TEXT)"); }));
  }
  EXPECT_TRUE(page1ByOpenssl(path, kPassphrase, 3).hmacMatches);
  EXPECT_EQ(failureOf(*openEncrypted(path, kPassphrase, "3"), "SELECT * FROM notes"), QString());
  // The default count derives another key from the same passphrase, so the file looks like no
  // database at all.
  EXPECT_TRUE(failureOf(*openEncrypted(path, kPassphrase), "SELECT * FROM notes")
                  .contains("file is not a database"));
  for (const char* refused : {"0", "'3x'"}) {
    EXPECT_TRUE(failureOf(*openEncrypted(path, kPassphrase, refused), "SELECT * FROM notes")
                    .contains("invalid kdf_iter"))
        << refused;
  }
}

TEST_F(CipherTest, TheJournalHoldsNoPlaintextPage) {
  const QString path = dir.filePath("journal.enc");
  auto db = openEncrypted(path, kPassphrase);
  const QByteArray journal = await(db->run([path](Connection& c) {
    c.execute("CREATE TABLE notes (id INTEGER PRIMARY KEY, body TEXT)");
    for (int i = 0; i < 300; ++i)
      c.execute("INSERT INTO notes (body) VALUES (?)", {QStringLiteral("needle-%1").arg(i)});
    QByteArray seen;
    c.transaction([&] {
      // Every page of notes goes to the journal before it changes.
      c.execute("UPDATE notes SET body = 'x'");
      c.execute("DELETE FROM notes WHERE id > 10");
      // Read while the transaction is still open, because after the commit the journal no longer
      // has to keep these pages.
      seen = readAll(path + "-journal");
    });
    return seen;
  }));
  // Without enough journal content, the two checks for missing plaintext would pass for nothing.
  ASSERT_GT(journal.size(), 4 * kPage);
  EXPECT_FALSE(journal.contains("needle-"));
  EXPECT_FALSE(journal.contains("CREATE TABLE"));

  // A rolled-back transaction restores the pages from the encrypted journal.
  EXPECT_ANY_THROW(await(db->run([](Connection& c) {
    // The exception has to leave the transaction for it to roll back. The earlier DELETE kept ids
    // 1 to 10, so a count of 10 shows that the pages came back.
    c.transaction([&] {
      c.execute("DELETE FROM notes");
      throw std::runtime_error("undo");
    });
  })));
  EXPECT_EQ(await(db->run([](Connection& c) {
              return c.selectOne("SELECT count(*) FROM notes")->first().toInt();
            })),
            10);
}

}  // namespace
