#pragma once
// The organisation's POS terminals and the display choices kept per terminal. Errors of the
// database reach the caller unchanged.

#include <qcoro/qcorotask.h>

#include <QList>
#include <QString>
#include <optional>

#include "infrastructure/datasources/tables/tables.h"

namespace kelvu {

class ITerminalLocalRepository {
 public:
  virtual ~ITerminalLocalRepository() = default;
  virtual QCoro::Task<std::optional<Terminal>> getTerminal(qint64 id) = 0;
  // Waits until the database is open and migrated.
  virtual QCoro::Task<QList<Terminal>> getTerminals() = 0;
  // Writes every column of the stored row with the same id; returns its argument.
  virtual QCoro::Task<Terminal> updateTerminal(Terminal terminal) = 0;
  // Replaces rows with the same id as a whole: their theme and layouts start over.
  virtual QCoro::Task<> insertTerminalsList(QList<TerminalsCompanion> terminals) = 0;
  virtual QCoro::Task<> updateTerminalProductLayout(qint64 terminalId, QString layout) = 0;
  virtual QCoro::Task<> updateTerminalCategoryLayout(qint64 terminalId, QString layout) = 0;
};

}  // namespace kelvu
