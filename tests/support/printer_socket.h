#pragma once
// The printer at the end of a raw print queue: a socket on 127.0.0.1 that keeps what each
// connection sent until the sender finished writing.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QTcpServer>
#include <QTcpSocket>

namespace kelvu::test {

class PrinterSocket {
 public:
  PrinterSocket() {
    m_server.listen(QHostAddress::LocalHost, 0);
    QObject::connect(&m_server, &QTcpServer::newConnection, [this] {
      while (QTcpSocket* socket = m_server.nextPendingConnection()) {
        const qsizetype job = m_jobs.size();
        m_jobs.append(QByteArray());
        QObject::connect(socket, &QTcpSocket::readyRead,
                         [this, socket, job] { m_jobs[job] += socket->readAll(); });
        QObject::connect(socket, &QTcpSocket::readChannelFinished, [this, socket, job] {
          m_jobs[job] += socket->readAll();
          ++m_finished;
          socket->disconnectFromHost();
          socket->deleteLater();
        });
      }
    });
  }
  QString uri() const { return QStringLiteral("socket://127.0.0.1:%1").arg(m_server.serverPort()); }
  int finishedJobs() const { return m_finished; }
  const QList<QByteArray>& jobs() const { return m_jobs; }

 private:
  QTcpServer m_server;
  QList<QByteArray> m_jobs;
  int m_finished = 0;
};

}  // namespace kelvu::test
