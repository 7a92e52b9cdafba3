#pragma once
// The cashier list that the administrator prints or hands out: every listed staff member with
// the local PIN in clear. Because of those PINs the file is readable by its owner only, replaces
// an older list in one step, and its text is never logged.

#include <QList>
#include <QString>

#include "domain/staff/staff_records.h"

namespace kelvu {

class CashierListFile {
 public:
  static constexpr const char* kFileName = "cashiers_list.txt";

  // One block per staff member in the given order, numbered from 1, each line ending with a
  // line feed; no staff members give the empty text.
  static QString text(const QList<StaffUser>& staff);

  // Writes the text as UTF-8 to "cashiers_list.txt" in `folder` and returns the file's path.
  // Raises FileNotSaved with the system's reason when the file cannot be written; an older
  // list is then left as it was.
  static QString write(const QString& folder, const QString& text);
};

}  // namespace kelvu
