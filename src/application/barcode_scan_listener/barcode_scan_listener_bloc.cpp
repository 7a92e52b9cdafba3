/*
 * Each scan travels as a BarcodeScanned event to onBarcodeScanned, which emits Searching, awaits
 * resolve and then emits exactly one closing state, with exceptions turned into Error. The static
 * helpers take the text apart without touching any state, so resolve can try one reading of the
 * scan after another. kind, errorMessage and foundFirstName translate the current state for the
 * screen. applyResultTo is a separate, later step: it reads the state as it stands at the call and
 * passes it on as an event of the cart.
 */
#include "application/barcode_scan_listener/barcode_scan_listener_bloc.h"

#include <QRegularExpression>
#include <stdexcept>

#include "core/error_text.h"
#include "generated/messages.h"

namespace kelvu {

template class Bloc<BarcodeScanListenerEvent, BarcodeScanListenerState>;

namespace {

using namespace barcode_scan_listener_state;

// QChar::isDigit would also accept the digits of other scripts, hence the plain range test.
bool isAsciiDigit(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }

// `whole` is there for the error text alone. An empty part fails as well, because toLongLong then
// clears ok.
qint64 decimal(const QString& text, const QString& whole) {
  bool ok = false;
  const qint64 value = text.toLongLong(&ok);
  if (!ok) throw std::invalid_argument(("Invalid format: " + whole).toStdString());
  return value;
}

}  // namespace

BarcodeScanListenerBloc::BarcodeScanListenerBloc(std::shared_ptr<IProductsLocalRepository> products,
                                                 std::shared_ptr<IClientsLocalRepository> clients,
                                                 std::shared_ptr<IStaffLocalRepository> staff)
    : Bloc(Initial{}),
      m_products(std::move(products)),
      m_clients(std::move(clients)),
      m_staff(std::move(staff)) {
  on<barcode_scan_listener_event::BarcodeScanned>(&BarcodeScanListenerBloc::onBarcodeScanned,
                                                  EventMode::Sequential);
}

// "2000123015006" is cut into "2", "000123", "01500" and "6": product 123 with 1500 thousandths,
// that is 1.5 units.
WeighedCode BarcodeScanListenerBloc::parseFormattedText(const QString& text) {
  if (text.size() < 13) throw std::invalid_argument(("Invalid format: " + text).toStdString());
  return {decimal(text.mid(0, 1), text), decimal(text.mid(1, 6), text),
          decimal(text.mid(7, 5), text), decimal(text.mid(12), text)};
}

bool BarcodeScanListenerBloc::isScaledBarcode(const QString& text) {
  // The length is tested first because text[0] must not be read from an empty scan.
  if (text.size() != 13 || text[0] != QLatin1Char('2')) return false;
  return std::all_of(text.begin(), text.end(), isAsciiDigit);
}

// The separators stay outside the five groups, so dashes that were scanned as another character,
// or left out, make no difference: "550E8400½E29B½41D4½A716½446655440000" gives
// "550e8400-e29b-41d4-a716-446655440000". The pattern is not anchored, so text around the UUID is
// ignored.
std::optional<QString> BarcodeScanListenerBloc::extractUuid(const QString& text) {
  static const QRegularExpression uuid(
      QStringLiteral("([0-9a-fA-F]{8})[^0-9a-fA-F]?([0-9a-fA-F]{4})[^0-9a-fA-F]?([0-9a-fA-F]{4})"
                     "[^0-9a-fA-F]?([0-9a-fA-F]{4})[^0-9a-fA-F]?([0-9a-fA-F]{12})"));
  const auto match = uuid.match(text);
  if (!match.hasMatch()) return std::nullopt;
  QStringList groups;
  for (int i = 1; i <= 5; ++i) groups << match.captured(i);
  return groups.join(QLatin1Char('-')).toLower();
}

// "ab¾cd½12" gives "ab" and "cd-12". Two separators in a row leave an empty word between them, and
// an empty scan gives one empty word; resolve skips both by their length.
QStringList BarcodeScanListenerBloc::tokens(const QString& scan) {
  QString text = scan;
  // The replacement of ";" has to come last, since the first two characters are turned into ";" on
  // the way to a blank.
  text.replace(QChar(u'¾'), QLatin1Char(';'))
      .replace(QChar(u'º'), QLatin1Char(';'))
      .replace(QChar(u'½'), QLatin1Char('-'))
      .replace(QLatin1Char(';'), QLatin1Char(' '));
  return text.trimmed().split(QLatin1Char(' '));
}

// Error has no branch of its own but is what remains at the end, so a state added to the variant
// would also read as "error" until it gets a line here.
QString BarcodeScanListenerBloc::kind() const {
  return std::visit(
      [](const auto& s) -> QString {
        using T = std::decay_t<decltype(s)>;
        if constexpr (std::is_same_v<T, Initial>) return QStringLiteral("initial");
        if constexpr (std::is_same_v<T, Searching>) return QStringLiteral("searching");
        if constexpr (std::is_same_v<T, ProductFound>) return QStringLiteral("productFound");
        if constexpr (std::is_same_v<T, ClientFound>) return QStringLiteral("clientFound");
        if constexpr (std::is_same_v<T, SalesmanFound>) return QStringLiteral("salesmanFound");
        return QStringLiteral("error");
      },
      state());
}

QString BarcodeScanListenerBloc::errorMessage() const {
  const auto* error = std::get_if<Error>(&state());
  return error ? error->message : QString();
}

QString BarcodeScanListenerBloc::foundFirstName() const {
  if (const auto* c = std::get_if<ClientFound>(&state())) return c->client.firstName;
  if (const auto* m = std::get_if<SalesmanFound>(&state())) return m->salesman.firstName;
  return {};
}

QString BarcodeScanListenerBloc::applyResultTo(CartWatcherBloc* cart, qint64 priceTypeId) {
  if (!cart || cart->buyerId() <= 0) return {};
  const qint64 buyerId = cart->buyerId();
  if (const auto* p = std::get_if<ProductFound>(&state())) {
    // The callback travels with the event and may be called after this object is gone; the
    // QPointer is null by then and the message is dropped.
    QPointer<BarcodeScanListenerBloc> self(this);
    // The quantity stays in thousandths, 1000 for one whole unit; just its type changes to double.
    cart->add(cart_watcher_event::ProductFoundByBarCode{
        p->product, double(p->quantity), buyerId,
        priceTypeId == -1 ? std::nullopt : std::optional<qint64>(priceTypeId),
        [self](const QString& message) {
          if (self) emit self->cartRefused(message);
        }});
    return QStringLiteral("product");
  }
  if (const auto* c = std::get_if<ClientFound>(&state())) {
    cart->add(cart_watcher_event::UpdateCartClient{buyerId, c->client.id});
    return QStringLiteral("client");
  }
  if (const auto* m = std::get_if<SalesmanFound>(&state())) {
    cart->add(cart_watcher_event::UpdateCartSalesman{buyerId, m->salesman.id});
    return QStringLiteral("salesman");
  }
  return {};
}

QCoro::Task<> BarcodeScanListenerBloc::onBarcodeScanned(
    barcode_scan_listener_event::BarcodeScanned e, Emit emitter) {
  // Leaves the previous result first, so the same product scanned twice still passes through
  // Searching before each ProductFound.
  emitter(Searching{});
  BarcodeScanListenerState result = Initial{};
  try {
    result = co_await resolve(e.barcode, e.priceTypeId);
  } catch (...) {
    result = Error{S::current().errorProcessingBarcode(errorText(std::current_exception()))};
  }
  emitter(result);
}

QCoro::Task<BarcodeScanListenerState> BarcodeScanListenerBloc::resolve(
    QString scan, std::optional<qint64> priceTypeId) {
  // The coroutine may be suspended at each lookup. Local copies of the pointers keep the
  // repositories alive meanwhile, and no member is read after the first co_await; `scan` is taken
  // by value for the same reason.
  auto products = m_products;
  auto clients = m_clients;
  auto staff = m_staff;
  const auto uuid = extractUuid(scan);

  // A salesman: by a UUID in the scan, by one of its words, by the whole scan as QR code.
  std::optional<StaffUser> salesman;
  if (uuid) salesman = co_await staff->findStaffMemberByAnyId(*uuid);
  if (!salesman) {
    for (const auto& token : tokens(scan)) {
      if (token.size() < 3) continue;
      salesman = co_await staff->findStaffMemberByAnyId(token);
      if (salesman) break;
    }
  }
  if (!salesman) salesman = co_await staff->getStaffMemberByQRCode(scan);
  if (salesman) co_return SalesmanFound{*salesman};

  // A customer card: "3" and its number.
  if (scan.startsWith(QLatin1Char('3')) && scan.size() >= 2) {
    // "31234" looks for card "1234". A miss ends nothing: the same scan is still tried as a bar
    // code and finally, with its 3, as a card number.
    if (auto client = co_await clients->getClientByBarcodeId(scan.mid(1)))
      co_return ClientFound{*client};
  }
  if (uuid) {
    if (auto client = co_await clients->getClientByQRCodeId(*uuid)) co_return ClientFound{*client};
  }

  // A weighed product: anything wrong with the code makes it an ordinary bar code.
  std::optional<ProductWithPrice> product;
  qint64 quantity = 1000;
  bool weighed = false;
  if (isScaledBarcode(scan)) {
    try {
      const WeighedCode code = parseFormattedText(scan);
      product = co_await products->getProduct(priceTypeId, code.productId);
      if (product) {
        // Set only once the product id is known, so an ordinary bar code that happens to begin
        // with 2 goes on to the next lookup with one whole unit.
        quantity = code.quantity;
        weighed = true;
      }
    } catch (...) {
      // Thirteen digits always parse, so what arrives here is a failed lookup; it too falls back
      // to the bar code search.
      product.reset();
    }
  }
  if (!product) product = co_await products->getProductWithBarcodeId(scan, priceTypeId);
  if (product) {
    // A disabled product ends the search here; the scan is not tried as a card number any more.
    if (!product->status) co_return Error{S::current().productStatusDisabled(product->name)};
    // A label printed without a weight would put a line of nothing into the cart.
    if (weighed && quantity <= 0)
      co_return Error{S::current().weighedBarcodeWithoutWeight(product->name)};
    // The cast loses nothing: five digits give at most 99999.
    co_return ProductFound{*product, int(quantity)};
  }

  if (auto client = co_await clients->getClientByBarcodeId(scan)) co_return ClientFound{*client};
  co_return Error{S::current().noClientOrProductFoundForBarcode(scan)};
}

}  // namespace kelvu

#include "moc_barcode_scan_listener_bloc.cpp"
