/*
 * Gives the cart panel's QML its number texts, blocs chosen by name and a searchable list of
 * salesmen. A RegistryBloc waits until QML has set its properties, then makes the bloc for its
 * kind; a new kind or its own destruction releases the old one. Release is the delicate part,
 * since a bloc may finish closing after its owner is gone. SalesmanList reads the staff once per
 * load and filters them on each read of matches.
 */
#include "presentation/terminal/cart_panel/cart_panel_types.h"

#include <QCoreApplication>
#include <QPointer>
#include <QQmlEngine>
#include <QTimer>
#include <cmath>

#include "application/cart_quantity_form/cart_quantity_form_bloc.h"
#include "application/cashier_login_form/salesmen_list_counter/salesmen_list_counter_bloc.h"
#include "application/clients/clients_bloc.h"
#include "application/custom_price_form/custom_price_form_bloc.h"
#include "application/order_history/order_detail_bloc.h"
#include "application/order_history/order_history_bloc.h"
#include "application/payment_methods/payment_methods_bloc.h"
#include "core/injector.h"
#include "core/l10n/formatting.h"
#include "core/logging.h"
#include "domain/staff/i_staff_local_repository.h"
#include "infrastructure/core/http/api_config.h"

namespace kelvu {

QString CartFormat::number(double x) const { return formatNumber(x); }

QString CartFormat::quantity(double x) const { return showAsIntString(x); }

double CartFormat::parse(const QString& text) const {
  bool ok = false;
  // Reads the C locale's form only: "12.5" gives 12.5, while "12,5", a grouped "12,500" and empty
  // text give NaN. Infinity parses but is turned into NaN as well.
  const double value = text.trimmed().toDouble(&ok);
  return ok && std::isfinite(value) ? value : std::nan("");
}

QString CartFormat::plain(double x) const {
  // Nine decimals are written, then cut back: 0.25 goes from "0.250000000" to "0.25", and 250 from
  // "250.000000000" through "250." to "250". Digits past the ninth decimal are rounded away.
  QString text = QString::number(x, 'f', 9);
  if (text.contains(QLatin1Char('.'))) {
    while (text.endsWith(QLatin1Char('0'))) text.chop(1);
    if (text.endsWith(QLatin1Char('.'))) text.chop(1);
  }
  // A tiny negative such as -0.0000000001 rounds to "-0.000000000" and is cut to "-0".
  return text == QLatin1String("-0") ? QStringLiteral("0") : text;
}


RegistryBloc::RegistryBloc(QObject* parent) : QObject(parent) {}

RegistryBloc::~RegistryBloc() { release(); }

void RegistryBloc::setKind(const QString& kind) {
  if (kind == m_kind) return;
  m_kind = kind;
  // Before completion the kind is only stored; componentComplete then makes the bloc once, with
  // the final value.
  if (m_complete) make();
}

void RegistryBloc::componentComplete() {
  m_complete = true;
  make();
}

namespace {
template <typename T>
std::pair<std::shared_ptr<QObject>, std::function<void()>> made() {
  auto bloc = appInjector().get<T>();
  // The shared pointer owns the bloc, so the QML engine must not delete it as garbage.
  QQmlEngine::setObjectOwnership(bloc.get(), QQmlEngine::CppOwnership);
  T* raw = bloc.get();
  // The closer holds a bare pointer, so it may be called only while someone keeps the bloc alive;
  // release() does so with its local copy.
  return {bloc, [raw] { raw->close(); }};
}
}  // namespace

void RegistryBloc::make() {
  release();
  std::pair<std::shared_ptr<QObject>, std::function<void()>> pair;
  if (m_kind == QLatin1String("cartQuantityForm"))
    pair = made<CartQuantityFormBloc>();
  else if (m_kind == QLatin1String("customPriceForm"))
    pair = made<CustomPriceFormBloc>();
  else if (m_kind == QLatin1String("orderRemove"))
    pair = made<OrderRemoveBloc>();
  else if (m_kind == QLatin1String("orderHistory"))
    pair = made<OrderHistoryBloc>();
  else if (m_kind == QLatin1String("paymentMethods"))
    pair = made<PaymentMethodsBloc>();
  else if (m_kind == QLatin1String("clients"))
    pair = made<ClientsBloc>();
  else if (m_kind == QLatin1String("salesmenListCounter"))
    pair = made<SalesmenListCounterBloc>();
  else if (!m_kind.isEmpty())
    devLogError(QStringLiteral("no state holder named ") + m_kind, QStringLiteral("RegistryBloc"));
  // An empty or unknown kind leaves both empty, and the signal still goes out so that QML sees a
  // null bloc.
  m_bloc = pair.first;
  m_close = pair.second;
  emit blocChanged();
}

void RegistryBloc::release() {
  // Moved out first, so this object no longer refers to the bloc while it closes, and a second
  // release finds nothing to do.
  auto keep = std::move(m_bloc);
  auto close = std::move(m_close);
  m_bloc.reset();
  if (!keep) return;
  // A holder may close later than asked (after the events sent before), and those events must
  // still find it: it is let go once it reports closed.
  auto* bloc = qobject_cast<BlocBase*>(keep.get());
  if (bloc && !bloc->isClosed()) {
    // The connection is shared with its own slot so that the slot can cut it. Until then the
    // slot's copy of `keep` holds the bloc alive, with the application as context because this
    // object may be gone.
    auto link = std::make_shared<QMetaObject::Connection>();
    *link = QObject::connect(bloc, &BlocBase::closedChanged, qApp, [keep, link] {
      // The last reference is dropped on a later turn of the event loop, so the bloc is not
      // destroyed inside its own signal.
      QTimer::singleShot(0, qApp, [keep] {});
      QObject::disconnect(*link);
    });
  }
  // Called after connecting, because a bloc that closes at once would otherwise report it unheard.
  if (close) close();
}

SalesmanList::SalesmanList(QObject* parent) : QObject(parent) {}

void SalesmanList::setSearch(const QString& search) {
  if (search == m_search) return;
  m_search = search;
  emit changed();
}

bool SalesmanList::matchesSearch(const StaffUser& member, const QString& search) {
  // Tested before the text, so an empty search matches every salesman but no other staff.
  if (!member.isSalesman) return false;
  const QString needle = search.toLower();
  if (needle.isEmpty()) return true;
  return member.fullName().toLower().contains(needle) ||
         member.phoneNumber.value_or(QString()).toLower().contains(needle) ||
         member.username.toLower().contains(needle);
}

QVariantList SalesmanList::matches() const {
  QVariantList out;
  for (const auto& member : m_staff) {
    if (!matchesSearch(member, m_search)) continue;
    out << QVariantMap{
        {QStringLiteral("id"), member.id},
        {QStringLiteral("fullName"), member.fullName()},
        {QStringLiteral("firstName"), member.firstName},
        {QStringLiteral("lastName"), member.lastName},
        {QStringLiteral("username"), member.username},
        {QStringLiteral("phoneNumber"), member.phoneNumber.value_or(QString())},
        {QStringLiteral("avatar"), http::mediaUrl(member.avatarUrl.value_or(QString()))}};
  }
  return out;
}

void SalesmanList::load() { read(); }

QCoro::Task<> SalesmanList::read() {
  // The dialog may be closed during the read; the result then goes nowhere and no member is
  // touched.
  QPointer<SalesmanList> self(this);
  m_loading = true;
  emit changed();
  QList<StaffUser> staff;
  try {
    staff = co_await appInjector().get<IStaffLocalRepository>()->getStaffMembers();
  } catch (...) {
    // The dialog then shows its empty view.
    devLogError(QStringLiteral("staff list not read"), QStringLiteral("SalesmanList"));
  }
  if (!self) co_return;
  // After a failed read this is the empty list, so salesmen loaded earlier disappear as well.
  m_staff = staff;
  m_loading = false;
  emit changed();
}

}  // namespace kelvu

namespace {
void registerCartPanelTypes() {
  constexpr auto uri = "Kelvu.CartPanel";
  // QML makes the singleton through this function on first use, and the engine owns the object
  // returned.
  qmlRegisterSingletonType<kelvu::CartFormat>(
      uri, 1, 0, "CartFormat",
      [](QQmlEngine*, QJSEngine*) -> QObject* { return new kelvu::CartFormat; });
  qmlRegisterType<kelvu::RegistryBloc>(uri, 1, 0, "RegistryBloc");
  qmlRegisterType<kelvu::SalesmanList>(uri, 1, 0, "SalesmanList");
}
}  // namespace

Q_COREAPP_STARTUP_FUNCTION(registerCartPanelTypes)

#include "moc_cart_panel_types.cpp"
