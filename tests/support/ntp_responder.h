#pragma once
// A tiny NTP server on 127.0.0.1 for tests of the network clock: it answers each request with
// its own clock (the local clock shifted by `offset`), or misbehaves as told.

#include <QObject>
#include <QUdpSocket>
#include <chrono>

namespace kelvu::test {

class NtpResponder : public QObject {
 public:
  enum class Answer {
    Correct,
    Silent,          // never answers
    KissOfDeath,     // stratum 0
    Unsynchronised,  // leap indicator 3
    WrongOrigin,     // not an answer to the request that was sent
    Short,           // fewer than 48 bytes
    ClientMode,      // mode 3 instead of 4
  };

  NtpResponder();
  quint16 port() const { return m_socket.localPort(); }
  QString address() const { return QStringLiteral("127.0.0.1:") + QString::number(port()); }

  std::chrono::milliseconds offset{0};
  Answer answer = Answer::Correct;
  // Answers that come first, before the real one, as an impostor would send them.
  QList<Answer> before;
  int requests = 0;

 private:
  void respond();
  QUdpSocket m_socket;
};

}  // namespace kelvu::test
