/*
 * Cuts and builds encoded texts by character, using starts to turn a character index into a byte
 * offset.
 */
#include "core/escpos/encoded_text.h"

namespace kelvu::escpos {

EncodedText EncodedText::left(qsizetype count) const {
  if (count >= length()) return *this;
  if (count <= 0) return {};
  EncodedText out;
  // starts[count] is the first byte left out; the checks above guarantee that it exists.
  out.bytes = bytes.left(starts[count]);
  out.starts = starts.mid(0, count);
  return out;
}

EncodedText EncodedText::mid(qsizetype first) const {
  if (first <= 0) return *this;
  if (first >= length()) return {};
  const qsizetype offset = starts[first];
  EncodedText out;
  out.bytes = bytes.mid(offset);
  out.starts.reserve(length() - first);
  // Rebased so that the rest begins at 0 again: starts 0, 2, 4 cut at 1 become 0, 2.
  for (qsizetype i = first; i < length(); ++i) out.starts.append(starts[i] - offset);
  return out;
}

EncodedText EncodedText::latin1(const QString& text) {
  EncodedText out;
  out.bytes = text.toLatin1();
  out.starts.reserve(out.bytes.size());
  for (qsizetype i = 0; i < out.bytes.size(); ++i) out.starts.append(i);
  return out;
}

}  // namespace kelvu::escpos
