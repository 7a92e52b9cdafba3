#pragma once
// What the operating system says about the device's network connections.

#include <qcoro/qcorotask.h>

#include <QList>
#include <QObject>
#include <memory>

namespace kelvu {

enum class ConnectivityResult { bluetooth, wifi, ethernet, mobile, none, vpn, other };

QString valueText(ConnectivityResult result);

class ReachabilityClient : public QObject {
  Q_OBJECT
 public:
  using QObject::QObject;
  // The active connection kinds now; [none] when there is no connection.
  virtual QCoro::Task<QList<kelvu::ConnectivityResult>> checkConnectivity() = 0;

 signals:
  void connectivityChanged(const QList<kelvu::ConnectivityResult>& results);
};

// Follows QNetworkInformation when a backend for this machine loads; without one the device is
// taken as connected, since nothing says otherwise.
class QtReachabilityClient : public ReachabilityClient {
  Q_OBJECT
 public:
  explicit QtReachabilityClient(QObject* parent = nullptr);
  QCoro::Task<QList<kelvu::ConnectivityResult>> checkConnectivity() override;
  QList<ConnectivityResult> current() const;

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
