/*
 * Reads staff members together with their users and stores the staff lists in the local database.
 * The lookups share selectStaff, and those that expect one person pass its rows through single.
 * Both list writers first read the known user ids and stored PINs, then let storeStaff choose
 * between insert and update for each row. Neither deletes anything: a staff member missing from
 * the new list stays stored.
 */
#include "infrastructure/staff/staff_repository.h"

#include <QHash>
#include <QSet>

#include "infrastructure/datasources/tables/table_writer.h"
#include "infrastructure/staff/staff_mapper.h"

namespace kelvu {

namespace {

// The inner join leaves out a staff row whose user is missing. `where` is pasted into the SQL, so
// it must be fixed text with a "?" for each value in `params`.
QList<StaffUser> selectStaff(db::Connection& c, const QString& where = {},
                             const QVariantList& params = {}) {
  static const QString head =
      QStringLiteral("SELECT ") +
      selectColumnsAs(db::schema::staffMembers(), QStringLiteral("staff_members")) +
      QStringLiteral(", ") + selectColumnsAs(db::schema::users(), QStringLiteral("users")) +
      QStringLiteral(" FROM staff_members INNER JOIN users ON users.id = staff_members.user_id");
  return c.selectAs(where.isEmpty() ? head : head + QStringLiteral(" WHERE ") + where, params,
                    [](const db::SqlRow& row) { return StaffMapper::toStaffWithUser(row); });
}

// No row is a normal answer and gives nullopt; several rows raise an exception, so that no caller
// gets an arbitrary one of them.
std::optional<StaffUser> single(const QList<StaffUser>& rows) {
  if (rows.size() > 1) throw LocalFailureException(QStringLiteral("Too many elements"));
  if (rows.isEmpty()) return std::nullopt;
  return rows.first();
}

// Writes the lists: users first, so every staff member's user exists; a known staff member
// with a PIN keeps it.
void storeStaff(db::Connection& c, const QList<StaffMembersCompanion>& staff,
                const QList<UsersCompanion>& users, const QSet<qint64>& knownUsers,
                const QHash<qint64, QString>& storedPins) {
  for (const auto& user : users) {
    if (knownUsers.contains(user.id.value()))
      db::update(c, user, QStringLiteral("id = ?"), {user.id.value()});
    else
      db::insert(c, user);
  }
  for (auto member : staff) {
    const qint64 id = member.id.value();
    // `storedPins` also tells which staff exist: an id with an empty PIN is still a key and takes
    // the update path below.
    if (!storedPins.contains(id)) {
      db::insert(c, member);
      continue;
    }
    // An absent value keeps the column out of the update. With "4071" stored and "9382" proposed,
    // "4071" stays; with an empty PIN stored, "9382" is written.
    if (!storedPins.value(id).isEmpty()) member.password = Value<QString>::absent();
    db::update(c, member, QStringLiteral("id = ?"), {id});
  }
}

QSet<qint64> userIds(db::Connection& c) {
  QSet<qint64> ids;
  for (const auto& row : c.select(QStringLiteral("SELECT id FROM users")))
    ids.insert(row.value(QStringLiteral("id")).toLongLong());
  return ids;
}

}  // namespace

StaffRepository::StaffRepository(std::shared_ptr<AppDatabase> db) : m_db(std::move(db)) {}

QCoro::Task<QList<StaffUser>> StaffRepository::getStaffMembers() {
  co_return co_await m_db->run([&](db::Connection& c) { return selectStaff(c); });
}

QCoro::Task<std::optional<StaffUser>> StaffRepository::getStaffMember(qint64 staffId) {
  // Capturing by reference works because the coroutine's frame keeps `staffId` until run has
  // finished.
  co_return co_await m_db->run([&](db::Connection& c) {
    return single(selectStaff(c, QStringLiteral("staff_members.id = ?"), {staffId}));
  });
}

QCoro::Task<std::optional<StaffUser>> StaffRepository::getStaffMemberByQRCode(QString code) {
  co_return co_await m_db->run([&](db::Connection& c) {
    return single(selectStaff(c, QStringLiteral("staff_members.qrcode_id = ?"), {code}));
  });
}

QCoro::Task<std::optional<StaffUser>> StaffRepository::findStaffMemberByAnyId(QString text) {
  // SQLite's lower() folds A to Z only; so must the text, or a non-ASCII letter that Qt folds
  // would never match its stored form.
  QString folded = text;
  // The two ranges lie 32 apart: 'A' is 65 and becomes 97, 'a'. Digits and other letters pass
  // unchanged.
  for (QChar& ch : folded)
    if (ch >= QLatin1Char('A') && ch <= QLatin1Char('Z')) ch = QChar(ch.unicode() + 32);
  co_return co_await m_db->run([&](db::Connection& c) {
    // One staff member matching by both QR code and username is still one row; two different staff
    // members matching the text make single raise.
    return single(selectStaff(c,
                              QStringLiteral("lower(staff_members.qrcode_id) = ? OR "
                                             "lower(users.username) = ?"),
                              {folded, folded}));
  });
}

QCoro::Task<int> StaffRepository::countSalesmen() {
  co_return co_await m_db->run([&](db::Connection& c) {
    const auto row = c.selectOne(
        QStringLiteral("SELECT COUNT(*) AS n FROM staff_members WHERE is_salesman = 1"));
    return row ? row->value(QStringLiteral("n")).toInt() : 0;
  });
}

QCoro::Task<> StaffRepository::addStaffMembers(QList<StaffMembersCompanion> staff,
                                               QList<UsersCompanion> users) {
  co_await m_db->run([&](db::Connection& c) {
    // Ids and PINs are read inside the transaction that writes, so the choice between insert and
    // update rests on the same state the writes change.
    c.transaction([&] {
      QHash<qint64, QString> pins;
      for (const auto& row : c.select(QStringLiteral("SELECT id, password FROM staff_members")))
        pins.insert(row.value(QStringLiteral("id")).toLongLong(),
                    row.value(QStringLiteral("password")).toString());
      storeStaff(c, staff, users, userIds(c), pins);
    });
  });
}

QCoro::Task<> StaffRepository::updateStaffList(QList<StaffMembersCompanion> staff,
                                               QList<UsersCompanion> users) {
  co_await m_db->run([&](db::Connection& c) {
    c.transaction([&] {
      QHash<qint64, QString> pins;
      for (const auto& member : selectStaff(c)) pins.insert(member.id, member.password);
      storeStaff(c, staff, users, userIds(c), pins);
    });
  });
}

// A non-empty PIN set here survives later staff lists, because storeStaff keeps it. An empty one
// gives way to the PIN of the next list. An unknown id changes no row.
QCoro::Task<> StaffRepository::updateStaffPasscode(qint64 staffId, QString pin) {
  co_await m_db->run([&](db::Connection& c) {
    c.execute(QStringLiteral("UPDATE staff_members SET password = ? WHERE id = ?"), {pin, staffId});
  });
}

}  // namespace kelvu
