#pragma once
// Readable GoogleTest failure output for Qt strings and lists of them.

#include <QString>
#include <QVariant>
#include <ostream>

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
inline void PrintTo(const QVariant& v, std::ostream* os) {
  *os << "QVariant(" << v.typeName() << ", " << v.toString().toStdString() << ')';
}
