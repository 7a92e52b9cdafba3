#include "infrastructure/datasources/cipher_vfs.h"

#include <openssl/core_names.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <openssl/sha.h>
#include <sqlite3.h>

#include <array>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

namespace kelvu::db::cipher {

namespace {

constexpr int kPageSize = 4096;
constexpr int kSaltSize = 16;
constexpr int kKeySize = 32;
constexpr int kIvSize = 16;
constexpr int kHmacSize = 64;
constexpr int kReserve = kIvSize + kHmacSize;  // 80
constexpr int kHmacKdfIterations = 2;
constexpr unsigned char kHmacSaltMask = 0x3a;
constexpr char kSqliteHeader[] = "SQLite format 3";  // 15 characters and the terminating zero

using Page = std::array<unsigned char, kPageSize>;

// At the program's exit the crypto library would free its records (from an atexit handler),
// taking it that no other thread is in the library any more. A thread that ends just before the
// exit is still running the library's clean-up of that thread at that moment: waiting for a
// QThread does not wait for that last part. The database workers, the toolkit's network threads
// and its thread pool all end that way, and with both freeing the same records a process whose
// work was done crashed on its way out ("double free", a segmentation fault). The library is
// started without that handler when this layer is loaded, before anything can start it with
// one; the system takes the process's memory back at exit all the same.
const bool g_libraryStartedWithoutExitCleanup =
    OPENSSL_init_crypto(OPENSSL_INIT_NO_ATEXIT, nullptr) == 1;

// PBKDF2-HMAC-SHA512 for one output block (up to 64 bytes), as PKCS5_PBKDF2_HMAC computes it.
// The library's version sets a keyed HMAC up again at every one of the 256000 rounds, and a
// derivation took 1.6 times as long: here the states after the key's inner and outer pads are
// made once and each round copies them, leaving the two compressions a round needs.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
bool pbkdf2Sha512(std::string_view passphrase, const unsigned char* salt, int saltSize,
                  int iterations, unsigned char* out, int outSize) {
  constexpr int kBlock = SHA512_CBLOCK;  // 128
  constexpr int kDigest = SHA512_DIGEST_LENGTH;
  if (outSize > kDigest || iterations < 1) return false;
  std::array<unsigned char, kBlock> key{};
  if (passphrase.size() > size_t(kBlock)) {
    SHA512(reinterpret_cast<const unsigned char*>(passphrase.data()), passphrase.size(),
           key.data());
  } else {
    std::memcpy(key.data(), passphrase.data(), passphrase.size());
  }
  std::array<unsigned char, kBlock> pad;
  SHA512_CTX inner;
  SHA512_CTX outer;
  SHA512_CTX round;
  for (int i = 0; i < kBlock; ++i) pad[i] = key[i] ^ 0x36;
  SHA512_Init(&inner);
  SHA512_Update(&inner, pad.data(), kBlock);
  for (int i = 0; i < kBlock; ++i) pad[i] = key[i] ^ 0x5c;
  SHA512_Init(&outer);
  SHA512_Update(&outer, pad.data(), kBlock);
  unsigned char u[kDigest];
  unsigned char sum[kDigest];
  const unsigned char blockNumber[4] = {0, 0, 0, 1};
  round = inner;
  SHA512_Update(&round, salt, size_t(saltSize));
  SHA512_Update(&round, blockNumber, sizeof blockNumber);
  SHA512_Final(u, &round);
  round = outer;
  SHA512_Update(&round, u, kDigest);
  SHA512_Final(u, &round);
  std::memcpy(sum, u, kDigest);
  for (int n = 1; n < iterations; ++n) {
    round = inner;
    SHA512_Update(&round, u, kDigest);
    SHA512_Final(u, &round);
    round = outer;
    SHA512_Update(&round, u, kDigest);
    SHA512_Final(u, &round);
    for (int i = 0; i < kDigest; ++i) sum[i] ^= u[i];
  }
  std::memcpy(out, sum, size_t(outSize));
  OPENSSL_cleanse(key.data(), key.size());
  OPENSSL_cleanse(pad.data(), pad.size());
  OPENSSL_cleanse(&inner, sizeof inner);
  OPENSSL_cleanse(&outer, sizeof outer);
  OPENSSL_cleanse(&round, sizeof round);
  OPENSSL_cleanse(u, sizeof u);
  OPENSSL_cleanse(sum, sizeof sum);
  return true;
}
#pragma GCC diagnostic pop

// Keys and cipher contexts of one open database file; its journal borrows them.
class PageCipher {
 public:
  PageCipher() : m_enc(EVP_CIPHER_CTX_new()), m_dec(EVP_CIPHER_CTX_new()) {
    m_mac = EVP_MAC_fetch(nullptr, "HMAC", nullptr);
    m_macCtx = m_mac ? EVP_MAC_CTX_new(m_mac) : nullptr;
  }
  ~PageCipher() {
    OPENSSL_cleanse(m_key.data(), m_key.size());
    OPENSSL_cleanse(m_hmacKey.data(), m_hmacKey.size());
    EVP_CIPHER_CTX_free(m_enc);
    EVP_CIPHER_CTX_free(m_dec);
    EVP_MAC_CTX_free(m_macCtx);
    EVP_MAC_free(m_mac);
  }
  PageCipher(const PageCipher&) = delete;
  PageCipher& operator=(const PageCipher&) = delete;

  bool derive(std::string_view passphrase, const unsigned char* salt, int rounds) {
    if (!m_enc || !m_dec || !m_macCtx) return false;
    std::memcpy(m_salt.data(), salt, kSaltSize);
    if (!pbkdf2Sha512(passphrase, m_salt.data(), kSaltSize, rounds, m_key.data(), kKeySize))
      return false;
    std::array<unsigned char, kSaltSize> hmacSalt;
    for (int i = 0; i < kSaltSize; ++i) hmacSalt[i] = m_salt[i] ^ kHmacSaltMask;
    if (PKCS5_PBKDF2_HMAC(reinterpret_cast<const char*>(m_key.data()), kKeySize, hmacSalt.data(),
                          kSaltSize, kHmacKdfIterations, EVP_sha512(), kKeySize,
                          m_hmacKey.data()) != 1)
      return false;
    if (EVP_EncryptInit_ex(m_enc, EVP_aes_256_cbc(), nullptr, m_key.data(), nullptr) != 1 ||
        EVP_DecryptInit_ex(m_dec, EVP_aes_256_cbc(), nullptr, m_key.data(), nullptr) != 1)
      return false;
    EVP_CIPHER_CTX_set_padding(m_enc, 0);
    EVP_CIPHER_CTX_set_padding(m_dec, 0);
    m_ready = true;
    return true;
  }
  bool ready() const { return m_ready; }
  const unsigned char* salt() const { return m_salt.data(); }

  // plain -> stored form of page `pgno`.
  bool encrypt(unsigned pgno, const unsigned char* plain, unsigned char* out) {
    const int start = pgno == 1 ? kSaltSize : 0;
    const int length = kPageSize - kReserve - start;
    unsigned char* iv = out + kPageSize - kReserve;
    if (RAND_bytes(iv, kIvSize) != 1) return false;
    if (!crypt(m_enc, iv, plain + start, length, out + start, true)) return false;
    if (pgno == 1) std::memcpy(out, m_salt.data(), kSaltSize);
    return mac(pgno, out + start, length, iv, out + kPageSize - kHmacSize);
  }

  // stored -> plain form; false when the page's HMAC does not match.
  bool decrypt(unsigned pgno, const unsigned char* stored, unsigned char* out) {
    const int start = pgno == 1 ? kSaltSize : 0;
    const int length = kPageSize - kReserve - start;
    const unsigned char* iv = stored + kPageSize - kReserve;
    unsigned char expected[kHmacSize];
    if (!mac(pgno, stored + start, length, iv, expected)) return false;
    if (CRYPTO_memcmp(expected, stored + kPageSize - kHmacSize, kHmacSize) != 0) return false;
    if (!crypt(m_dec, iv, stored + start, length, out + start, false)) return false;
    if (pgno == 1) std::memcpy(out, kSqliteHeader, sizeof kSqliteHeader);
    std::memcpy(out + kPageSize - kReserve, stored + kPageSize - kReserve, kReserve);
    return true;
  }

 private:
  static bool crypt(EVP_CIPHER_CTX* ctx, const unsigned char* iv, const unsigned char* in,
                    int length, unsigned char* out, bool encrypting) {
    int done = 0;
    int last = 0;
    if (encrypting) {
      return EVP_EncryptInit_ex(ctx, nullptr, nullptr, nullptr, iv) == 1 &&
             EVP_EncryptUpdate(ctx, out, &done, in, length) == 1 &&
             EVP_EncryptFinal_ex(ctx, out + done, &last) == 1 && done + last == length;
    }
    return EVP_DecryptInit_ex(ctx, nullptr, nullptr, nullptr, iv) == 1 &&
           EVP_DecryptUpdate(ctx, out, &done, in, length) == 1 &&
           EVP_DecryptFinal_ex(ctx, out + done, &last) == 1 && done + last == length;
  }

  bool mac(unsigned pgno, const unsigned char* data, int length, const unsigned char* iv,
           unsigned char* out) {
    char digest[] = "SHA512";
    OSSL_PARAM params[] = {OSSL_PARAM_construct_utf8_string(OSSL_MAC_PARAM_DIGEST, digest, 0),
                           OSSL_PARAM_construct_end()};
    const unsigned char number[4] = {static_cast<unsigned char>(pgno & 0xff),
                                     static_cast<unsigned char>((pgno >> 8) & 0xff),
                                     static_cast<unsigned char>((pgno >> 16) & 0xff),
                                     static_cast<unsigned char>((pgno >> 24) & 0xff)};
    size_t written = 0;
    return EVP_MAC_init(m_macCtx, m_hmacKey.data(), kKeySize, params) == 1 &&
           EVP_MAC_update(m_macCtx, data, size_t(length)) == 1 &&
           EVP_MAC_update(m_macCtx, iv, kIvSize) == 1 &&
           EVP_MAC_update(m_macCtx, number, sizeof number) == 1 &&
           EVP_MAC_final(m_macCtx, out, &written, kHmacSize) == 1 && written == kHmacSize;
  }

  std::array<unsigned char, kSaltSize> m_salt{};
  std::array<unsigned char, kKeySize> m_key{};
  std::array<unsigned char, kKeySize> m_hmacKey{};
  EVP_CIPHER_CTX* m_enc;
  EVP_CIPHER_CTX* m_dec;
  EVP_MAC* m_mac = nullptr;
  EVP_MAC_CTX* m_macCtx = nullptr;
  bool m_ready = false;
};

enum class Kind { Database, Journal, Other };

struct CipherFile {
  sqlite3_file base;  // first: SQLite sees this
  sqlite3_file* real = nullptr;
  Kind kind = Kind::Other;
  CipherFile* database = nullptr;  // a journal's database file
  std::unique_ptr<PageCipher> cipher;
  int keyRounds = kKeyDerivationRounds;
  // Page 1 is read again at the start of every read transaction; an unchanged stored page
  // is not decrypted again.
  bool page1Cached = false;
  Page page1Stored{};
  Page page1Plain{};
  // A journal record is a 4-byte page number followed by the page: remember the number.
  sqlite3_int64 numberWrittenAt = -1;
  unsigned numberWritten = 0;
  sqlite3_int64 numberReadAt = -1;
  unsigned numberRead = 0;
};

sqlite3_vfs g_vfs;
sqlite3_vfs* g_parent = nullptr;
sqlite3_io_methods g_methods;

CipherFile* self(sqlite3_file* f) { return reinterpret_cast<CipherFile*>(f); }

PageCipher* keyOf(CipherFile* f) {
  CipherFile* owner = f->kind == Kind::Journal ? f->database : f;
  if (!owner || !owner->cipher || !owner->cipher->ready()) return nullptr;
  return owner->cipher.get();
}

bool allZero(const unsigned char* p, int n) {
  for (int i = 0; i < n; ++i)
    if (p[i]) return false;
  return true;
}

unsigned bigEndian32(const void* buf) {
  const auto* p = static_cast<const unsigned char*>(buf);
  return (unsigned(p[0]) << 24) | (unsigned(p[1]) << 16) | (unsigned(p[2]) << 8) | unsigned(p[3]);
}

int xClose(sqlite3_file* f) {
  auto* file = self(f);
  const int rc = file->real->pMethods ? file->real->pMethods->xClose(file->real) : SQLITE_OK;
  OPENSSL_cleanse(file->page1Plain.data(), file->page1Plain.size());
  file->~CipherFile();
  return rc;
}

// Reads the stored page `pgno` of the database file and gives its plaintext.
int readDatabasePage(CipherFile* file, PageCipher* key, unsigned pgno, unsigned char* out) {
  Page stored;
  const sqlite3_int64 offset = sqlite3_int64(pgno - 1) * kPageSize;
  int rc = file->real->pMethods->xRead(file->real, stored.data(), kPageSize, offset);
  if (rc == SQLITE_IOERR_SHORT_READ && allZero(stored.data(), kPageSize)) {
    std::memset(out, 0, kPageSize);
    return SQLITE_IOERR_SHORT_READ;  // beyond the end of the file
  }
  if (rc != SQLITE_OK && rc != SQLITE_IOERR_SHORT_READ) return rc;
  if (pgno == 1 && file->page1Cached && file->page1Stored == stored) {
    std::memcpy(out, file->page1Plain.data(), kPageSize);
    return SQLITE_OK;
  }
  if (rc == SQLITE_IOERR_SHORT_READ || !key->decrypt(pgno, stored.data(), out)) {
    std::memset(out, 0, kPageSize);
    if (pgno == 1) file->page1Cached = false;
    return pgno == 1 ? SQLITE_NOTADB : SQLITE_CORRUPT;
  }
  if (pgno == 1) {
    file->page1Stored = stored;
    std::memcpy(file->page1Plain.data(), out, kPageSize);
    file->page1Cached = true;
  }
  return SQLITE_OK;
}

int xRead(sqlite3_file* f, void* buf, int amount, sqlite3_int64 offset) {
  auto* file = self(f);
  PageCipher* key = keyOf(file);
  if (!key || file->kind == Kind::Other) {
    const int rc = file->real->pMethods->xRead(file->real, buf, amount, offset);
    if (file->kind == Kind::Journal && rc == SQLITE_OK && amount == 4) {
      file->numberReadAt = offset;
      file->numberRead = bigEndian32(buf);
    }
    return rc;
  }
  if (file->kind == Kind::Journal) {
    const int rc = file->real->pMethods->xRead(file->real, buf, amount, offset);
    if (rc != SQLITE_OK) return rc;
    if (amount == 4) {
      file->numberReadAt = offset;
      file->numberRead = bigEndian32(buf);
    } else if (amount == kPageSize && offset == file->numberReadAt + 4 && file->numberRead > 0) {
      Page plain;
      // A page image that does not authenticate is handed on as zeros: its record checksum
      // then fails and SQLite stops the playback there, as for a torn record.
      if (!key->decrypt(file->numberRead, static_cast<unsigned char*>(buf), plain.data()))
        plain.fill(0);
      std::memcpy(buf, plain.data(), kPageSize);
    }
    return SQLITE_OK;
  }
  // The database file: whole pages are decrypted and the asked range copied out.
  auto* out = static_cast<unsigned char*>(buf);
  bool shortRead = false;
  sqlite3_int64 position = offset;
  int left = amount;
  Page plain;
  while (left > 0) {
    const unsigned pgno = unsigned(position / kPageSize) + 1;
    const int within = int(position % kPageSize);
    const int take = std::min(left, kPageSize - within);
    const int rc = readDatabasePage(file, key, pgno, plain.data());
    if (rc == SQLITE_IOERR_SHORT_READ) {
      shortRead = true;
    } else if (rc != SQLITE_OK) {
      return rc;
    }
    std::memcpy(out, plain.data() + within, take);
    out += take;
    position += take;
    left -= take;
  }
  return shortRead ? SQLITE_IOERR_SHORT_READ : SQLITE_OK;
}

int xWrite(sqlite3_file* f, const void* buf, int amount, sqlite3_int64 offset) {
  auto* file = self(f);
  PageCipher* key = keyOf(file);
  if (!key || file->kind == Kind::Other) {
    if (file->kind == Kind::Journal && amount == 4) {
      file->numberWrittenAt = offset;
      file->numberWritten = bigEndian32(buf);
    }
    return file->real->pMethods->xWrite(file->real, buf, amount, offset);
  }
  if (file->kind == Kind::Journal) {
    if (amount == 4) {
      file->numberWrittenAt = offset;
      file->numberWritten = bigEndian32(buf);
    } else if (amount == kPageSize && offset == file->numberWrittenAt + 4 &&
               file->numberWritten > 0) {
      Page stored;
      if (!key->encrypt(file->numberWritten, static_cast<const unsigned char*>(buf), stored.data()))
        return SQLITE_IOERR_WRITE;
      return file->real->pMethods->xWrite(file->real, stored.data(), kPageSize, offset);
    }
    return file->real->pMethods->xWrite(file->real, buf, amount, offset);
  }
  // The database file is only ever written in whole pages.
  if (offset % kPageSize != 0 || amount % kPageSize != 0) return SQLITE_IOERR_WRITE;
  const auto* in = static_cast<const unsigned char*>(buf);
  Page stored;
  for (int done = 0; done < amount; done += kPageSize) {
    const unsigned pgno = unsigned((offset + done) / kPageSize) + 1;
    if (!key->encrypt(pgno, in + done, stored.data())) return SQLITE_IOERR_WRITE;
    const int rc =
        file->real->pMethods->xWrite(file->real, stored.data(), kPageSize, offset + done);
    if (rc != SQLITE_OK) return rc;
    if (pgno == 1) file->page1Cached = false;
  }
  return SQLITE_OK;
}

int xTruncate(sqlite3_file* f, sqlite3_int64 size) {
  auto* file = self(f);
  if (file->kind == Kind::Database) file->page1Cached = false;
  return file->real->pMethods->xTruncate(file->real, size);
}
int xSync(sqlite3_file* f, int flags) {
  return self(f)->real->pMethods->xSync(self(f)->real, flags);
}
int xFileSize(sqlite3_file* f, sqlite3_int64* size) {
  return self(f)->real->pMethods->xFileSize(self(f)->real, size);
}
int xLock(sqlite3_file* f, int level) {
  return self(f)->real->pMethods->xLock(self(f)->real, level);
}
int xUnlock(sqlite3_file* f, int level) {
  return self(f)->real->pMethods->xUnlock(self(f)->real, level);
}
int xCheckReservedLock(sqlite3_file* f, int* out) {
  return self(f)->real->pMethods->xCheckReservedLock(self(f)->real, out);
}
int xSectorSize(sqlite3_file* f) { return self(f)->real->pMethods->xSectorSize(self(f)->real); }
int xDeviceCharacteristics(sqlite3_file* f) {
  return self(f)->real->pMethods->xDeviceCharacteristics(self(f)->real);
}

bool equalsIgnoringCase(const char* a, const char* b) {
  return a && b && sqlite3_stricmp(a, b) == 0;
}

// PRAGMA cipher / legacy / kdf_iter / key. Returns SQLITE_NOTFOUND for every other pragma.
int handlePragma(CipherFile* file, char** args) {
  const char* name = args[1];
  const char* value = args[2];
  auto refuse = [&](const char* message) {
    args[0] = sqlite3_mprintf("%s", message);
    return SQLITE_ERROR;
  };
  if (equalsIgnoringCase(name, "cipher")) {
    if (!equalsIgnoringCase(value, "sqlcipher")) return refuse("unsupported cipher");
    return SQLITE_OK;
  }
  if (equalsIgnoringCase(name, "legacy")) {
    if (!value || std::string_view(value) != "4") return refuse("unsupported legacy version");
    return SQLITE_OK;
  }
  if (equalsIgnoringCase(name, "kdf_iter")) {
    const int rounds = value ? std::atoi(value) : 0;
    if (rounds < 1 || std::to_string(rounds) != value) return refuse("invalid kdf_iter");
    file->keyRounds = rounds;
    return SQLITE_OK;
  }
  if (equalsIgnoringCase(name, "key")) {
    if (!value || !*value) return refuse("an empty key is not accepted");
    std::array<unsigned char, kSaltSize> salt{};
    sqlite3_int64 size = 0;
    if (file->real->pMethods->xFileSize(file->real, &size) != SQLITE_OK) size = 0;
    if (size > 0) {
      // An existing file keeps its salt; a file too short to hold one fails at page 1.
      const int rc = file->real->pMethods->xRead(file->real, salt.data(), kSaltSize, 0);
      if (rc != SQLITE_OK && rc != SQLITE_IOERR_SHORT_READ) return rc;
    } else if (RAND_bytes(salt.data(), kSaltSize) != 1) {
      return refuse("no random salt available");
    }
    auto cipher = std::make_unique<PageCipher>();
    if (!cipher->derive(value, salt.data(), file->keyRounds))
      return refuse("key derivation failed");
    file->cipher = std::move(cipher);
    file->page1Cached = false;
    return SQLITE_OK;
  }
  return SQLITE_NOTFOUND;
}

int xFileControl(sqlite3_file* f, int op, void* arg) {
  auto* file = self(f);
  if (op == SQLITE_FCNTL_PRAGMA && file->kind == Kind::Database) {
    const int rc = handlePragma(file, static_cast<char**>(arg));
    if (rc != SQLITE_NOTFOUND) return rc;
  }
  return file->real->pMethods->xFileControl(file->real, op, arg);
}

int xOpen(sqlite3_vfs* vfs, const char* name, sqlite3_file* f, int flags, int* outFlags) {
  auto* file = new (f) CipherFile;
  file->real = reinterpret_cast<sqlite3_file*>(file + 1);
  if (flags & SQLITE_OPEN_MAIN_DB) {
    file->kind = Kind::Database;
  } else if ((flags & SQLITE_OPEN_MAIN_JOURNAL) && name) {
    file->kind = Kind::Journal;
    sqlite3_file* db = sqlite3_database_file_object(name);
    if (db && db->pMethods == &g_methods) file->database = self(db);
  }
  const int rc = g_parent->xOpen(g_parent, name, file->real, flags, outFlags);
  if (rc != SQLITE_OK || !file->real->pMethods) {
    file->~CipherFile();
    f->pMethods = nullptr;
    return rc == SQLITE_OK ? SQLITE_CANTOPEN : rc;
  }
  f->pMethods = &g_methods;
  return SQLITE_OK;
}

int xDelete(sqlite3_vfs*, const char* name, int syncDir) {
  return g_parent->xDelete(g_parent, name, syncDir);
}
int xAccess(sqlite3_vfs*, const char* name, int flags, int* out) {
  return g_parent->xAccess(g_parent, name, flags, out);
}
int xFullPathname(sqlite3_vfs*, const char* name, int size, char* out) {
  return g_parent->xFullPathname(g_parent, name, size, out);
}
void* xDlOpen(sqlite3_vfs*, const char* name) { return g_parent->xDlOpen(g_parent, name); }
void xDlError(sqlite3_vfs*, int size, char* out) { g_parent->xDlError(g_parent, size, out); }
void (*xDlSym(sqlite3_vfs*, void* handle, const char* symbol))(void) {
  return g_parent->xDlSym(g_parent, handle, symbol);
}
void xDlClose(sqlite3_vfs*, void* handle) { g_parent->xDlClose(g_parent, handle); }
int xRandomness(sqlite3_vfs*, int size, char* out) {
  return g_parent->xRandomness(g_parent, size, out);
}
int xSleep(sqlite3_vfs*, int micros) { return g_parent->xSleep(g_parent, micros); }
int xCurrentTime(sqlite3_vfs*, double* out) { return g_parent->xCurrentTime(g_parent, out); }
int xGetLastError(sqlite3_vfs*, int size, char* out) {
  return g_parent->xGetLastError ? g_parent->xGetLastError(g_parent, size, out) : 0;
}
int xCurrentTimeInt64(sqlite3_vfs*, sqlite3_int64* out) {
  return g_parent->xCurrentTimeInt64(g_parent, out);
}

CipherFile* mainFile(sqlite3* db) {
  sqlite3_file* f = nullptr;
  if (sqlite3_file_control(db, "main", SQLITE_FCNTL_FILE_POINTER, &f) != SQLITE_OK || !f)
    return nullptr;
  return f->pMethods == &g_methods ? self(f) : nullptr;
}

}  // namespace

const char* const kPageCachePragma = "PRAGMA cache_size = -32768";

void registerVfs() {
  static std::once_flag once;
  std::call_once(once, [] {
    g_parent = sqlite3_vfs_find(nullptr);
    g_methods = {};
    // Version 1: no shared memory (so no WAL) and no memory-mapped reads around the cipher.
    g_methods.iVersion = 1;
    g_methods.xClose = xClose;
    g_methods.xRead = xRead;
    g_methods.xWrite = xWrite;
    g_methods.xTruncate = xTruncate;
    g_methods.xSync = xSync;
    g_methods.xFileSize = xFileSize;
    g_methods.xLock = xLock;
    g_methods.xUnlock = xUnlock;
    g_methods.xCheckReservedLock = xCheckReservedLock;
    g_methods.xFileControl = xFileControl;
    g_methods.xSectorSize = xSectorSize;
    g_methods.xDeviceCharacteristics = xDeviceCharacteristics;

    g_vfs = {};
    g_vfs.iVersion = 2;
    g_vfs.szOsFile = int(sizeof(CipherFile)) + g_parent->szOsFile;
    g_vfs.mxPathname = g_parent->mxPathname;
    g_vfs.zName = kVfsName;
    g_vfs.xOpen = xOpen;
    g_vfs.xDelete = xDelete;
    g_vfs.xAccess = xAccess;
    g_vfs.xFullPathname = xFullPathname;
    g_vfs.xDlOpen = xDlOpen;
    g_vfs.xDlError = xDlError;
    g_vfs.xDlSym = xDlSym;
    g_vfs.xDlClose = xDlClose;
    g_vfs.xRandomness = xRandomness;
    g_vfs.xSleep = xSleep;
    g_vfs.xCurrentTime = xCurrentTime;
    g_vfs.xGetLastError = xGetLastError;
    g_vfs.xCurrentTimeInt64 = xCurrentTimeInt64;
    sqlite3_vfs_register(&g_vfs, 0);
  });
}

bool isKeyed(sqlite3* db) {
  CipherFile* file = mainFile(db);
  return file && file->cipher && file->cipher->ready();
}

void prepareConnection(sqlite3* db) {
  if (!isKeyed(db)) return;
  int reserve = kReserve;
  sqlite3_file_control(db, "main", SQLITE_FCNTL_RESERVE_BYTES, &reserve);
  // Sorts, temporary tables and statement journals stay in memory, never in plaintext files.
  sqlite3_exec(db, "PRAGMA temp_store = MEMORY", nullptr, nullptr, nullptr);
  // A page read from the file costs an HMAC and a decryption, so keep more of them decrypted
  // (in KiB: 32 MiB instead of SQLite's 2 MiB).
  sqlite3_exec(db, kPageCachePragma, nullptr, nullptr, nullptr);
}

}  // namespace kelvu::db::cipher
