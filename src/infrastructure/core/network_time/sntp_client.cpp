/*
 * Asks a time server for the time with a single SNTP exchange over UDP and applies the measured
 * offset to the terminal's clock. SntpClient::now() obtains the server afresh on each call,
 * connects a socket, sends one request and reads datagrams until one passes the checks. Between
 * steps it suspends on SocketActivity and then tests the socket again, so a wake-up by itself
 * proves nothing. One deadline spans both the lookup and the answer.
 */
#include "infrastructure/core/network_time/sntp_client.h"

#include <QDeadlineTimer>
#include <QHostAddress>
#include <QNetworkDatagram>
#include <QPointer>
#include <QTimer>
#include <QUdpSocket>
#include <QtEndian>
#include <coroutine>

#include "core/storage/storage_helper.h"

namespace kelvu {

namespace {

constexpr qint64 kNtpToUnixSeconds = 2208988800LL;
constexpr int kPacketSize = 48;
constexpr int kOriginateAt = 24;
constexpr int kReceiveAt = 32;
constexpr int kTransmitAt = 40;

quint64 readStamp(const QByteArray& packet, int at) {
  return qFromBigEndian<quint64>(reinterpret_cast<const uchar*>(packet.constData() + at));
}

// Resumes the awaiting coroutine at the socket's next state change, datagram or error, or when
// the time is up. It resumes from the event loop, never inside the socket's own signal, so the
// coroutine may destroy the socket.
struct SocketActivity {
  QUdpSocket* socket;
  int timeoutMs;

  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<> handle) {
    // Shared by the three connections and the timer, so the first to fire wins. Disconnecting is
    // not enough: a queued call already posted can still arrive, and resuming the handle twice
    // would be undefined behaviour.
    auto fired = std::make_shared<bool>(false);
    auto connections = std::make_shared<QList<QMetaObject::Connection>>();
    auto resume = [fired, connections, handle] {
      if (*fired) return;
      *fired = true;
      for (const auto& c : *connections) QObject::disconnect(c);
      handle.resume();
    };
    *connections << QObject::connect(socket, &QAbstractSocket::stateChanged, socket, resume,
                                     Qt::QueuedConnection)
                 << QObject::connect(socket, &QIODevice::readyRead, socket, resume,
                                     Qt::QueuedConnection)
                 << QObject::connect(socket, &QAbstractSocket::errorOccurred, socket, resume,
                                     Qt::QueuedConnection);
    QTimer::singleShot(std::max(timeoutMs, 0), socket, resume);
  }
  void await_resume() const noexcept {}
};

}  // namespace

TimeServer TimeServer::parse(const QString& text) {
  const QString t = text.trimmed();
  // The fallback for empty or malformed text, such as a "[" without its "]".
  TimeServer server{QString::fromLatin1(kDefaultTimeServer), kNtpPort};
  if (t.isEmpty()) return server;
  QString host = t;
  QString port;
  if (t.startsWith(QLatin1Char('['))) {
    const auto close = t.indexOf(QLatin1Char(']'));
    if (close < 0) return server;
    host = t.mid(1, close - 1);
    if (t.size() > close + 1) {
      if (t.at(close + 1) != QLatin1Char(':')) return server;
      port = t.mid(close + 2);
    }
  } else if (t.count(QLatin1Char(':')) == 1) {
    // Exactly one colon separates a port; a bare IPv6 address such as ::1 has more and is taken
    // whole as the host, with the default port.
    host = t.section(QLatin1Char(':'), 0, 0);
    port = t.section(QLatin1Char(':'), 1);
  }
  if (host.isEmpty()) return server;
  server.host = host;
  if (!port.isNull()) {
    bool ok = false;
    const uint value = port.toUInt(&ok);
    // A bad port does not discard the host: "host:99999" keeps "host" with the default port.
    if (!ok || value == 0 || value > 65535) return TimeServer{server.host, kNtpPort};
    server.port = static_cast<quint16>(value);
  }
  return server;
}

QString TimeServer::toString() const {
  // Brackets keep an IPv6 host apart from the port, so parse() can read the text back: host ::1
  // with port 1123 gives [::1]:1123.
  const QString h =
      host.contains(QLatin1Char(':')) ? QLatin1Char('[') + host + QLatin1Char(']') : host;
  return h + QLatin1Char(':') + QString::number(port);
}

SntpClient::SntpClient(std::function<TimeServer()> server, std::chrono::milliseconds timeout)
    : m_server(std::move(server)), m_timeout(timeout) {}

std::shared_ptr<SntpClient> SntpClient::fromSettings(std::shared_ptr<StorageHelper> settings) {
  // Runs at each now(), so a changed setting takes effect without a new client; the capture keeps
  // the store alive.
  return std::make_shared<SntpClient>([settings] {
    QString text = settings->getString(StorageKeys::timeServer).value_or(QString());
    // A machine without the public pool (the demo set-up, an end-to-end run) names its own
    // server in KELVU_TIME_SERVER; the setting, once made, still wins.
    if (text.trimmed().isEmpty()) text = qEnvironmentVariable("KELVU_TIME_SERVER");
    return TimeServer::parse(text);
  });
}

quint64 SntpClient::toNtp(qint64 unixMs) {
  const qint64 seconds = unixMs / 1000 + kNtpToUnixSeconds;
  // The fraction counts units of 1/2^32 second. Shifting before dividing keeps the precision: 1500
  // ms leaves a remainder of 500, and 500 * 2^32 / 1000 = 0x80000000. unixMs must not be negative,
  // or the remainder could be too.
  const quint64 fraction = (quint64(unixMs % 1000) << 32) / 1000;
  return (quint64(seconds) << 32) | fraction;
}

qint64 SntpClient::fromNtp(quint64 ntp) {
  qint64 seconds = qint64(ntp >> 32);
  if ((seconds & 0x80000000LL) == 0) seconds += 0x100000000LL;  // era 1, from 2036 on
  const qint64 ms = qint64(((ntp & 0xFFFFFFFFULL) * 1000) >> 32);
  return (seconds - kNtpToUnixSeconds) * 1000 + ms;
}

QCoro::Task<QDateTime> SntpClient::now() {
  const TimeServer server = m_server();
  const QString name = server.toString();
  const QDeadlineTimer deadline(m_timeout);
  const auto timeUp = [&] {
    return NetworkTimeException(QStringLiteral("No answer from the time server ") + name +
                                QStringLiteral(" within %1 ms").arg(m_timeout.count()));
  };

  QUdpSocket socket;
  // A connected UDP socket also drops datagrams from any other sender.
  socket.connectToHost(server.host, server.port);
  while (socket.state() != QAbstractSocket::ConnectedState) {
    if (socket.error() == QAbstractSocket::HostNotFoundError)
      throw NetworkTimeException(QStringLiteral("The time server ") + name +
                                 QStringLiteral(" cannot be resolved"));
    // UnknownSocketError is also what error() returns before anything has failed, so it is not
    // taken as a failure.
    if (socket.state() == QAbstractSocket::UnconnectedState &&
        socket.error() != QAbstractSocket::UnknownSocketError)
      throw NetworkTimeException(QStringLiteral("The time server ") + name +
                                 QStringLiteral(" cannot be reached: ") + socket.errorString());
    if (deadline.hasExpired()) throw timeUp();
    co_await SocketActivity{&socket, int(deadline.remainingTime())};
  }

  QByteArray request(kPacketSize, '\0');
  request[0] = char((4 << 3) | 3);  // version 4, client
  const qint64 t1 = QDateTime::currentMSecsSinceEpoch();
  const quint64 sent = toNtp(t1);
  // The server echoes this stamp in the originate field, which ties an answer to this request.
  qToBigEndian(sent, reinterpret_cast<uchar*>(request.data() + kTransmitAt));
  if (socket.write(request) != kPacketSize)
    throw NetworkTimeException(QStringLiteral("The time server ") + name +
                               QStringLiteral(" cannot be reached: ") + socket.errorString());

  while (true) {
    // Drained fully, since QUdpSocket does not emit readyRead again while an earlier datagram is
    // unread; an answer that fails a check is skipped and the wait goes on.
    while (socket.hasPendingDatagrams()) {
      const QByteArray answer = socket.receiveDatagram().data();
      const qint64 t4 = QDateTime::currentMSecsSinceEpoch();
      if (answer.size() < kPacketSize) continue;
      const int leap = (uchar(answer[0]) >> 6) & 3;
      const int mode = uchar(answer[0]) & 7;
      const int stratum = uchar(answer[1]);
      // Only a synchronised server's answer to this very request counts.
      if (mode != 4 || leap == 3 || stratum < 1 || stratum > 15) continue;
      if (readStamp(answer, kOriginateAt) != sent) continue;
      const quint64 transmit = readStamp(answer, kTransmitAt);
      const quint64 receive = readStamp(answer, kReceiveAt);
      if (transmit == 0 || receive == 0) continue;
      const qint64 t2 = fromNtp(receive);
      const qint64 t3 = fromNtp(transmit);
      // Averaging the two differences cancels the network delay if it is equal both ways. With t1
      // = 1000, t2 = 1600, t3 = 1610 and t4 = 1050 the offset is (600 + 560) / 2 = 580, so the
      // terminal is 580 ms behind.
      const qint64 offset = ((t2 - t1) + (t3 - t4)) / 2;
      // Added to the clock as it reads now, not to t3, so time spent since the answer counts.
      co_return QDateTime::currentDateTime().addMSecs(offset);
    }
    if (deadline.hasExpired()) throw timeUp();
    co_await SocketActivity{&socket, int(deadline.remainingTime())};
  }
}

}  // namespace kelvu
