#pragma once
// What the operating system says about the device's network connections.

#include <qcoro/qcorotask.h>

#include <QList>
#include <QObject>
#include <memory>

#include "domain/core/device_network.h"

namespace kelvu {

enum class ConnectivityResult { bluetooth, wifi, ethernet, mobile, none, vpn, other };

QString valueText(ConnectivityResult result);

class ReachabilityClient : public QObject {
  Q_OBJECT
 public:
  using QObject::QObject;
  // The active connection kinds now; [none] when there is no connection.
  virtual QCoro::Task<QList<kelvu::ConnectivityResult>> checkConnectivity() = 0;
  // The same, as last known, at once.
  virtual QList<ConnectivityResult> current() const = 0;

 signals:
  void connectivityChanged(const QList<kelvu::ConnectivityResult>& results);
};

// Whether the results say there is no connection at all.
inline bool noConnection(const QList<ConnectivityResult>& results) {
  return results.contains(ConnectivityResult::none);
}

// The device's network as the client last knew it.
class ReachabilityNetwork : public DeviceNetwork {
 public:
  explicit ReachabilityNetwork(std::shared_ptr<ReachabilityClient> client)
      : m_client(std::move(client)) {}
  bool offline() const override { return noConnection(m_client->current()); }

 private:
  std::shared_ptr<ReachabilityClient> m_client;
};

// Follows QNetworkInformation when a backend for this machine loads; without one the device is
// taken as connected, since nothing says otherwise.
class QtReachabilityClient : public ReachabilityClient {
  Q_OBJECT
 public:
  explicit QtReachabilityClient(QObject* parent = nullptr);
  QCoro::Task<QList<kelvu::ConnectivityResult>> checkConnectivity() override;
  QList<ConnectivityResult> current() const override;

  // The one process-wide client.
  static std::shared_ptr<QtReachabilityClient> instance();
};

// Reports whatever a test sets; it can hold back its first answer until released.
class FakeReachabilityClient : public ReachabilityClient {
  Q_OBJECT
 public:
  explicit FakeReachabilityClient(QList<ConnectivityResult> initial = {ConnectivityResult::wifi},
                                  QObject* parent = nullptr)
      : ReachabilityClient(parent), m_results(std::move(initial)) {}
  QCoro::Task<QList<kelvu::ConnectivityResult>> checkConnectivity() override;
  QList<ConnectivityResult> current() const override { return m_results; }
  void set(QList<ConnectivityResult> results) {
    m_results = std::move(results);
    emit connectivityChanged(m_results);
  }
  bool holdAnswers = false;
  void release() {
    holdAnswers = false;
    emit released();
  }

 signals:
  void released();

 private:
  QList<ConnectivityResult> m_results;
};

}  // namespace kelvu
