/*
 * Builds one page of the shift list, latest start first, with the cashier's name and the number
 * and sum of the orders of each shift. A single database job counts the shifts, selects the page,
 * then runs one order query for each row that has a start time. A name search puts the same filter
 * on the count and on the page, so the total fits the rows being paged through.
 */
#include "infrastructure/sessions/sessions_repository.h"

#include "infrastructure/datasources/like_pattern.h"
#include "infrastructure/staff/staff_mapper.h"

namespace kelvu {

SessionsRepository::SessionsRepository(std::shared_ptr<AppDatabase> db) : m_db(std::move(db)) {}

QCoro::Task<SessionListEntity> SessionsRepository::getSessionsWithStats(
    int pageSize, int offset, std::optional<QString> search) {
  // No search and an empty one both list everything; a text of blanks is not empty and is searched
  // for as it stands.
  const bool searching = search && !search->isEmpty();
  // Bound, and with "%" and "_" taken literally: a name typed into the search is never SQL.
  const QString pattern = searching ? db::containsPattern(*search) : QString();
  // Capturing by reference works because the coroutine awaits the job, so its frame, with the
  // pattern and the page bounds, outlives the lambda.
  co_return co_await m_db->run([&](db::Connection& c) {
    // Outer joins keep a shift whose staff member or user is not stored. An inner join would drop
    // it from the page while the unfiltered count, which reads sessions alone, still included it.
    static const QString from = QStringLiteral(
        " FROM sessions "
        "LEFT OUTER JOIN staff_members ON staff_members.id = sessions.staff_id "
        "LEFT OUTER JOIN users ON users.id = staff_members.user_id");
    // The third test lets a text span both names: "nn Le" finds Ann Lee. A shift without a user
    // has null names, matches none of the tests and so drops out of a search.
    static const QString filter = QStringLiteral(
        " WHERE users.first_name LIKE ? ESCAPE '\\' OR users.last_name LIKE ? ESCAPE '\\' OR "
        "(users.first_name || ' ' || users.last_name) LIKE ? ESCAPE '\\'");
    const QVariantList filterParams =
        searching ? QVariantList{pattern, pattern, pattern} : QVariantList{};

    SessionListEntity page;
    const auto count =
        searching
            ? c.selectOne(QStringLiteral("SELECT COUNT(*) AS n") + from + filter, filterParams)
            : c.selectOne(QStringLiteral("SELECT COUNT(*) AS n FROM sessions"));
    page.totalCount = count ? count->value(QStringLiteral("n")).toInt() : 0;

    // Values are bound in the order of the placeholders: the pattern three times when searching,
    // then the limit, then the offset.
    QVariantList params = filterParams;
    params << pageSize << offset;
    const auto rows =
        c.select(QStringLiteral("SELECT ") +
                     selectColumnsAs(db::schema::sessions(), QStringLiteral("sessions")) +
                     QStringLiteral(", users.id AS user_id, users.first_name AS first_name, "
                                    "users.last_name AS last_name") +
                     from + (searching ? filter : QString()) +
                     QStringLiteral(" ORDER BY sessions.start_session_time DESC LIMIT ? OFFSET ?"),
                 params);
    // An open shift counts the orders up to now, by the terminal's clock.
    const QDateTime now = QDateTime::currentDateTime();
    for (const auto& row : rows) {
      SessionWithOrderStatsEntity line;
      line.session = Session::fromRow(row, QStringLiteral("sessions"));
      line.cashierName = db::isSqlNull(row.value(QStringLiteral("user_id")))
                             ? SessionWithOrderStatsEntity::kUnknownCashier
                             : row.value(QStringLiteral("first_name")).toString() +
                                   QLatin1Char(' ') +
                                   row.value(QStringLiteral("last_name")).toString();
      // BETWEEN includes both ends, so for a shift from 09:00 to 17:00 an order dated exactly
      // 17:00 counts. A shift without a start time gets no order figures.
      if (line.session.startSessionTime) {
        const QDateTime end = line.session.endSessionTime.value_or(now);
        const auto orders = c.select(
            QStringLiteral("SELECT total_price FROM orders WHERE staff_id = ? AND "
                           "is_refunded = 0 AND date BETWEEN ? AND ?"),
            {line.session.staffId, db::toSql(*line.session.startSessionTime), db::toSql(end)});
        // Refunded orders are in neither figure: sales of 100 and 250 with a refunded one of 80
        // give 2 orders and 350.
        line.orderCount = int(orders.size());
        for (const auto& order : orders)
          line.totalAmount += order.value(QStringLiteral("total_price")).toDouble();
      }
      page.sessions.append(line);
    }
    return page;
  });
}

}  // namespace kelvu
