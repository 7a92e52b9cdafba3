#pragma once
// A text in a printer's code table: its bytes and where each character starts, so that a text
// cut to fit a column is never cut inside a character of several bytes (UTF-8).

#include <QByteArray>
#include <QList>
#include <QString>

namespace kelvu::escpos {

struct EncodedText {
  QByteArray bytes;
  QList<qsizetype> starts;  // byte offset of each character, ascending, the first one 0

  qsizetype length() const { return starts.size(); }
  bool isEmpty() const { return starts.isEmpty(); }
  // The first `count` characters, and what follows them.
  EncodedText left(qsizetype count) const;
  EncodedText mid(qsizetype first) const;

  // One byte per character; a character Latin-1 lacks becomes "?".
  static EncodedText latin1(const QString& text);

  bool operator==(const EncodedText&) const = default;
};

}  // namespace kelvu::escpos
