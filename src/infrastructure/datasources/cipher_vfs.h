#pragma once
// Page encryption as an SQLite VFS over the system's SQLite and OpenSSL libcrypto.
//
// Files written through it are SQLCipher 4 files with the default settings: a 16-byte random
// salt at the start of the file, PBKDF2-HMAC-SHA512 with 256000 iterations for the key and 2
// iterations over the salt XOR 0x3a for the HMAC key, AES-256-CBC per 4096-byte page with a
// fresh random IV on every write, and HMAC-SHA512 over each page's ciphertext, IV and page
// number in the page's last 80 bytes. The rollback journal's page images are encrypted the
// same way, so no plaintext page reaches the disk.
//
// A connection opened through the VFS takes its settings as pragmas, in this order:
//   PRAGMA cipher = 'sqlcipher';  PRAGMA legacy = 4;  PRAGMA key = '<passphrase>';
// Other values of cipher or legacy are refused. Without a key the file is read and written as
// plain SQLite. With a key, a page whose HMAC does not match is never handed to SQLite: page 1
// gives "file is not a database" (a wrong key, or not this format), any other page a
// corruption error. "PRAGMA kdf_iter = <n>" before the key derives it in n rounds instead of
// kKeyDerivationRounds; such a file opens only with the same n.

struct sqlite3;

namespace kelvu::db::cipher {

inline constexpr const char* kVfsName = "kelvu-cipher";
inline constexpr int kKeyDerivationRounds = 256000;
extern const char* const kPageCachePragma;

// Registers the VFS (not as the default one); safe to call from any thread, any number of times.
void registerVfs();

// Run after the key pragma: gives a new file its 80 reserved bytes per page, keeps temporary
// files in memory and enlarges the page cache (kPageCachePragma). Does nothing for a connection
// without a key.
void prepareConnection(sqlite3* db);

// True when the connection's main file has a key set.
bool isKeyed(sqlite3* db);

}  // namespace kelvu::db::cipher
