/*
 * Translates Qt's network information into the application's connection kinds, and holds the
 * answering side of the fake client. The real client works out its answer afresh at each call and
 * for each change signal, keeping no copy that could go stale.
 */
#include "application/connectivity/reachability_client.h"

#include <qcoro/qcorosignal.h>

#include <QNetworkInformation>

namespace kelvu {

QString valueText(ConnectivityResult result) {
  switch (result) {
    case ConnectivityResult::bluetooth:
      return QStringLiteral("ConnectivityResult.bluetooth");
    case ConnectivityResult::wifi:
      return QStringLiteral("ConnectivityResult.wifi");
    case ConnectivityResult::ethernet:
      return QStringLiteral("ConnectivityResult.ethernet");
    case ConnectivityResult::mobile:
      return QStringLiteral("ConnectivityResult.mobile");
    case ConnectivityResult::none:
      return QStringLiteral("ConnectivityResult.none");
    case ConnectivityResult::vpn:
      return QStringLiteral("ConnectivityResult.vpn");
    case ConnectivityResult::other:
      return QStringLiteral("ConnectivityResult.other");
  }
  // Reached only by a value outside the enumeration. Leaving out a default case lets the compiler
  // warn when a new kind has no text.
  return {};
}

QtReachabilityClient::QtReachabilityClient(QObject* parent) : ReachabilityClient(parent) {
  // Without a backend there is no instance to connect to, so the client never signals a change and
  // current() keeps answering `other`.
  if (!QNetworkInformation::loadDefaultBackend()) return;
  auto* info = QNetworkInformation::instance();
  auto notify = [this] { emit connectivityChanged(current()); };
  connect(info, &QNetworkInformation::reachabilityChanged, this, notify);
  // Needed besides reachability: moving from Wi-Fi to Ethernet can leave the device online
  // throughout and change only the medium.
  connect(info, &QNetworkInformation::transportMediumChanged, this, notify);
}

QList<ConnectivityResult> QtReachabilityClient::current() const {
  auto* info = QNetworkInformation::instance();
  if (!info) return {ConnectivityResult::other};
  // Reachability is decided before the medium: Disconnected gives {none} whatever the medium,
  // while Local, Site and Online go on to the second switch, so Site over Wi-Fi gives {wifi}.
  switch (info->reachability()) {
    case QNetworkInformation::Reachability::Disconnected:
      return {ConnectivityResult::none};
    case QNetworkInformation::Reachability::Unknown:
      return {ConnectivityResult::other};
    default:
      break;
  }
  switch (info->transportMedium()) {
    case QNetworkInformation::TransportMedium::Ethernet:
      return {ConnectivityResult::ethernet};
    case QNetworkInformation::TransportMedium::Cellular:
      return {ConnectivityResult::mobile};
    case QNetworkInformation::TransportMedium::WiFi:
      return {ConnectivityResult::wifi};
    case QNetworkInformation::TransportMedium::Bluetooth:
      return {ConnectivityResult::bluetooth};
    default:
      return {ConnectivityResult::other};
  }
}

QCoro::Task<QList<ConnectivityResult>> QtReachabilityClient::checkConnectivity() {
  co_return current();
}

QCoro::Task<QList<ConnectivityResult>> FakeReachabilityClient::checkConnectivity() {
  // The list is read after the wait, so a set() made while the answer is held back is what the
  // caller receives.
  if (holdAnswers) co_await qCoro(this, &FakeReachabilityClient::released);
  QList<ConnectivityResult> results = m_results;  // the task would move the member away
  co_return results;
}

std::shared_ptr<QtReachabilityClient> QtReachabilityClient::instance() {
  // Created on the first call; the static keeps its own reference, so the client outlives every
  // holder that lets go of it.
  static std::shared_ptr<QtReachabilityClient> client = std::make_shared<QtReachabilityClient>();
  return client;
}

}  // namespace kelvu

#include "moc_reachability_client.cpp"
