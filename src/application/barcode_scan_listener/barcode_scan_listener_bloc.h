#pragma once
// One scan of a barcode scanner that types like a keyboard, resolved against the local
// database into a salesman, a customer or a product with a quantity, by the first of these
// rules that finds something: staff by a UUID in the scan, by a word of it or by the whole scan
// as QR code; a customer by "3" and a card number, or by a UUID; a weighed product by the
// weighed-goods code (EAN-13 "2" + product id + thousandths + check digit); a product by bar
// code; a customer by the whole scan as card number. Nothing is written.
//
// Scans are resolved one after the other: one that arrives while another is resolved waits
// for it, so no scanned item is lost.

#include <QString>
#include <memory>
#include <optional>
#include <variant>

#include "application/cart_watcher/cart_watcher_bloc.h"
#include "core/bloc.h"
#include "core/value_text.h"
#include "domain/clients/i_clients_local_repository.h"
#include "domain/products/i_products_local_repository.h"
#include "domain/staff/i_staff_local_repository.h"

namespace kelvu {

namespace barcode_scan_listener_state {
struct Initial {
  bool operator==(const Initial&) const = default;
  KELVU_VALUE_TEXT("BarcodeScanListenerState.initial")
};
struct Searching {
  bool operator==(const Searching&) const = default;
  KELVU_VALUE_TEXT("BarcodeScanListenerState.searching")
};
struct ProductFound {
  ProductWithPrice product;
  int quantity = 1000;  // thousandths of the product's unit
  bool operator==(const ProductFound&) const = default;
  KELVU_VALUE_TEXT("BarcodeScanListenerState.productFound", product, quantity)
};
struct ClientFound {
  Client client;
  bool operator==(const ClientFound&) const = default;
  KELVU_VALUE_TEXT("BarcodeScanListenerState.clientFound", client)
};
struct SalesmanFound {
  StaffUser salesman;
  bool operator==(const SalesmanFound&) const = default;
  KELVU_VALUE_TEXT("BarcodeScanListenerState.salesmanFound", salesman)
};
struct Error {
  QString message;
  bool operator==(const Error&) const = default;
  KELVU_VALUE_TEXT("BarcodeScanListenerState.error", message)
};
}  // namespace barcode_scan_listener_state
using BarcodeScanListenerState =
    std::variant<barcode_scan_listener_state::Initial, barcode_scan_listener_state::Searching,
                 barcode_scan_listener_state::ProductFound,
                 barcode_scan_listener_state::ClientFound,
                 barcode_scan_listener_state::SalesmanFound, barcode_scan_listener_state::Error>;

namespace barcode_scan_listener_event {
struct BarcodeScanned {
  QString barcode;  // as the screen received it, untrimmed
  std::optional<qint64> priceTypeId;
  bool operator==(const BarcodeScanned&) const = default;
  KELVU_VALUE_TEXT("BarcodeScanListenerEvent.barcodeScanned", barcode, priceTypeId)
};
}  // namespace barcode_scan_listener_event
using BarcodeScanListenerEvent = std::variant<barcode_scan_listener_event::BarcodeScanned>;

// The parts of a weighed-goods code, by position: 1, 2 to 7, 8 to 12, 13 to the end.
struct WeighedCode {
  qint64 prefix = 0;
  qint64 productId = 0;
  qint64 quantity = 0;  // thousandths of the product's unit
  qint64 checkDigit = 0;
  bool operator==(const WeighedCode&) const = default;
};

extern template class Bloc<BarcodeScanListenerEvent, BarcodeScanListenerState>;
class BarcodeScanListenerBloc : public Bloc<BarcodeScanListenerEvent, BarcodeScanListenerState> {
  Q_OBJECT
  // "initial", "searching", "productFound", "clientFound", "salesmanFound" or "error".
  Q_PROPERTY(QString kind READ kind NOTIFY stateChanged)
  Q_PROPERTY(QString errorMessage READ errorMessage NOTIFY stateChanged)
  // The first name of the customer or salesman found, for the screen's notice.
  Q_PROPERTY(QString foundFirstName READ foundFirstName NOTIFY stateChanged)
 public:
  BarcodeScanListenerBloc(std::shared_ptr<IProductsLocalRepository> products,
                          std::shared_ptr<IClientsLocalRepository> clients,
                          std::shared_ptr<IStaffLocalRepository> staff);

  // Splits a weighed-goods code; throws std::invalid_argument ("Invalid format: " and the text)
  // for a text shorter than 13 characters or parts that are not numbers. The check digit is
  // read, never verified.
  static WeighedCode parseFormattedText(const QString& text);
  // Exactly 13 ASCII digits, the first a 2.
  static bool isScaledBarcode(const QString& text);
  // The first run of 8, 4, 4, 4 and 12 hexadecimal digits, each gap holding at most one other
  // character, as a lower-case canonical UUID.
  static std::optional<QString> extractUuid(const QString& text);
  // The words of a scan: "¾", "º" and ";" count as blanks, "½" as "-"; split at single blanks.
  static QStringList tokens(const QString& scan);

  QString kind() const;
  QString errorMessage() const;
  QString foundFirstName() const;

  // A price type id of -1 means the products' own prices.
  Q_INVOKABLE void scan(const QString& barcode, qint64 priceTypeId = -1) {
    add(barcode_scan_listener_event::BarcodeScanned{
        barcode, priceTypeId == -1 ? std::nullopt : std::optional<qint64>(priceTypeId)});
  }

  // Hands the result to the cart of the buyer that `cart` watches, as the sales screen does: a
  // product goes in with its scanned quantity, a customer or a salesman is set on the cart.
  // Gives what was sent ("product", "client" or "salesman"); nothing is sent for the other
  // states or while the cart watches no buyer. A product the cart refuses (its whole stock is in
  // the cart already) is reported through cartRefused.
  Q_INVOKABLE QString applyResultTo(kelvu::CartWatcherBloc* cart, qint64 priceTypeId = -1);

 signals:
  void cartRefused(const QString& message);

 public:
 private:
  QCoro::Task<> onBarcodeScanned(barcode_scan_listener_event::BarcodeScanned e, Emit emitter);
  QCoro::Task<BarcodeScanListenerState> resolve(QString scan, std::optional<qint64> priceTypeId);

  std::shared_ptr<IProductsLocalRepository> m_products;
  std::shared_ptr<IClientsLocalRepository> m_clients;
  std::shared_ptr<IStaffLocalRepository> m_staff;
};

}  // namespace kelvu
