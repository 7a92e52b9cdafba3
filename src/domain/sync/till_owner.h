#pragma once
// Whose books a till's records go into: the organisation and the terminal it was set up for
// when it wrote them. Every order, customer, ledger entry and shift carries them and goes up to
// that terminal of that organisation only. A set-up for another organisation or terminal first
// says what of the one before the back office does not have yet; the till moves on only with
// those records gone, agreed to one by one, as a log-out loses them.

#include <qcoro/qcorotask.h>

#include <QList>
#include <QSet>
#include <QString>
#include <optional>

#include "core/value_text.h"
#include "domain/sync/sync_backlog.h"

namespace kelvu {

struct TillOwner {
  qint64 organizationId = 0;
  qint64 posTerminalId = 0;
  // As chosen at the set-up; empty when unknown.
  QString organizationName;
  QString posTerminalName;

  bool sameTill(const TillOwner& other) const {
    return organizationId == other.organizationId && posTerminalId == other.posTerminalId;
  }
  bool operator==(const TillOwner&) const = default;
  KELVU_VALUE_TEXT("TillOwner", organizationId, posTerminalId, organizationName, posTerminalName)
};

// What a set-up for another till would lose: the records of the till before that its back
// office does not have, oldest first within each kind.
struct OtherTillRecords {
  TillOwner owner;
  QList<LostRecord> records;

  bool isEmpty() const { return records.isEmpty(); }
  QSet<QString> ids() const {
    QSet<QString> out;
    for (const auto& record : records) out.insert(record.id);
    return out;
  }
  bool operator==(const OtherTillRecords&) const = default;
  KELVU_VALUE_TEXT("OtherTillRecords", owner, records)
};

class ITillOwnerRepository {
 public:
  virtual ~ITillOwnerRepository() = default;

  // At a start, with the organisation and terminal the settings name: a database that knows
  // no till yet (written before records knew theirs) takes these, and every record stored
  // without one is theirs.
  virtual QCoro::Task<> adopt(qint64 organizationId, qint64 posTerminalId) = 0;
  // The till the database holds records for; none before the first set-up.
  virtual QCoro::Task<std::optional<TillOwner>> owner() = 0;
  // The records a set-up for `chosen` would lose: none when it is the same till.
  virtual QCoro::Task<OtherTillRecords> recordsOfOtherTills(TillOwner chosen) = 0;
};

}  // namespace kelvu
