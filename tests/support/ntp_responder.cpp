/*
 * Listens on a loopback UDP port the system picks and, for each request of at least 48 bytes,
 * sends the replies queued in `before` and then `answer`, all built from that same request.
 */
#include "support/ntp_responder.h"

#include <QDateTime>
#include <QNetworkDatagram>
#include <QtEndian>

#include "infrastructure/core/network_time/sntp_client.h"

namespace kelvu::test {

NtpResponder::NtpResponder() {
  m_socket.bind(QHostAddress::LocalHost, 0);
  connect(&m_socket, &QUdpSocket::readyRead, this, &NtpResponder::respond);
}

void NtpResponder::respond() {
  while (m_socket.hasPendingDatagrams()) {
    const QNetworkDatagram request = m_socket.receiveDatagram();
    ++requests;
    // Too short to hold the transmit stamp at bytes 40 to 47, yet already counted in `requests`.
    if (request.data().size() < 48) continue;
    const auto reply = [&](Answer kind) {
      if (kind == Answer::Silent) return;
      QByteArray out(48, '\0');
      const int leap = kind == Answer::Unsynchronised ? 3 : 0;
      const int mode = kind == Answer::ClientMode ? 3 : 4;
      // Leap takes the top two bits, version 4 the next three, mode the last three: 0, 4, 4 gives
      // 0x24.
      out[0] = char((leap << 6) | (4 << 3) | mode);
      out[1] = char(kind == Answer::KissOfDeath ? 0 : 2);
      // The originate stamp echoes the request's transmit stamp.
      QByteArray origin = request.data().mid(40, 8);
      // XOR with a nonzero value always changes the byte, so the echo cannot match.
      if (kind == Answer::WrongOrigin) origin[7] = char(origin[7] ^ 0x5a);
      out.replace(24, 8, origin);
      const quint64 stamp = SntpClient::toNtp(QDateTime::currentMSecsSinceEpoch() + offset.count());
      qToBigEndian(stamp, reinterpret_cast<uchar*>(out.data() + 32));
      qToBigEndian(stamp, reinterpret_cast<uchar*>(out.data() + 40));
      if (kind == Answer::Short) out.truncate(40);
      m_socket.writeDatagram(out, request.senderAddress(), quint16(request.senderPort()));
    };
    for (Answer kind : before) reply(kind);
    reply(answer);
  }
}

}  // namespace kelvu::test
