#pragma once
// Named channels on which the native host around the application calls into it: a method name
// and one argument in, a value or a failure out. The host side is not part of this program; the
// dispatcher is what it would call.

#include <qcoro/qcorotask.h>

#include <QHash>
#include <QString>
#include <QVariant>
#include <functional>
#include <stdexcept>

#include "core/result.h"
#include "core/value_text.h"

namespace kelvu {

struct MethodCall {
  QString method;
  QVariant arguments;
};

struct PlatformException {
  QString code;
  QString message;
  bool operator==(const PlatformException&) const = default;
  KELVU_VALUE_TEXT("PlatformException", code, message)
};

// Thrown by a handler to answer with a failure.
class PlatformError : public std::runtime_error {
 public:
  explicit PlatformError(PlatformException e)
      : std::runtime_error(e.message.toStdString()), exception(std::move(e)) {}
  PlatformException exception;
};

class MethodChannel {
 public:
  using Handler = std::function<QCoro::Task<QVariant>(MethodCall)>;

  explicit MethodChannel(QString name) : m_name(std::move(name)) {}
  const QString& name() const { return m_name; }

  // Replaces any earlier handler of the channel.
  void setMethodCallHandler(Handler handler);
  static bool hasHandler(const QString& channel);

  // What the host's call answers: the handler's value, or its failure; a type error of an
  // argument answers the code "error".
  static QCoro::Task<Result<QVariant, PlatformException>> handleCall(QString channel,
                                                                     MethodCall call);

 private:
  QString m_name;
};

}  // namespace kelvu
