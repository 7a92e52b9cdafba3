#pragma once
// A small SNTP client over UDP: one request, the first answer that passes the checks, or an
// error once the time-out has passed.

#include <chrono>
#include <functional>
#include <memory>

#include "infrastructure/core/network_time/network_clock.h"

namespace kelvu {

class StorageHelper;

inline constexpr char kDefaultTimeServer[] = "pool.ntp.org";
inline constexpr quint16 kNtpPort = 123;

struct TimeServer {
  QString host;
  quint16 port = kNtpPort;
  bool operator==(const TimeServer&) const = default;

  // "host", "host:port", "[v6 address]" or "[v6 address]:port"; an empty or unreadable text
  // gives the default server.
  static TimeServer parse(const QString& text);
  QString toString() const;
};

class SntpClient : public NetworkClock {
 public:
  static constexpr std::chrono::milliseconds kTimeout{5000};

  // `server` is asked at every query, so a changed setting takes effect at the next one.
  explicit SntpClient(std::function<TimeServer()> server,
                      std::chrono::milliseconds timeout = kTimeout);
  // The server from the "timeServer" setting.
  static std::shared_ptr<SntpClient> fromSettings(std::shared_ptr<StorageHelper> settings);

  QCoro::Task<QDateTime> now() override;

  // NTP timestamps (seconds since 1900 in the high 32 bits, fractions in the low 32) to and from
  // milliseconds since the Unix epoch; stamps with the top bit clear are read as after 2036.
  static quint64 toNtp(qint64 unixMs);
  static qint64 fromNtp(quint64 ntp);

 private:
  std::function<TimeServer()> m_server;
  std::chrono::milliseconds m_timeout;
};

}  // namespace kelvu
