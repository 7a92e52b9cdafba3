/*
 * Each argument struct carries one route's data, with an equality and a text form. RouteArgs holds
 * one of them or nothing, and PageRouteInfo pairs it with the route's name. The route structs at
 * the end add constructors but no data members, so copying one into a plain PageRouteInfo loses
 * nothing. A receiver reads the arguments back through argsAs(). A new argument type needs a qHash
 * over the fields of its operator== and a place in the variant.
 */
#pragma once
// Typed arguments of the routes that take some, and the route objects screens navigate with.

#include <QList>
#include <QString>
#include <QVariantMap>
#include <functional>
#include <optional>
#include <variant>

#include "presentation/router/route_arg_types.h"

namespace kelvu {

namespace detail {
// The unqualified call also finds valueText overloads in the namespace of T when the template is
// instantiated.
template <typename T>
QString argText(const T& v) {
  return valueText(v);
}
// A std::function has no printable content, so the text tells only whether one is set.
inline QString callbackText(const std::function<void()>& f) {
  return f ? QStringLiteral("Closure") : QStringLiteral("null");
}
}  // namespace detail

// `key` and callbacks take no part in equality and hashing: two arguments that show the same
// data are the same route.
struct ProductsRouteArgs {
  std::optional<QString> key;
  CategoryWithProductCount category;
  bool operator==(const ProductsRouteArgs& o) const { return category == o.category; }
  QString toString() const {
    // Both values go into one arg() call, so a key such as "a%2" is printed as it is; chained
    // calls would put the category into it.
    return QStringLiteral("ProductsRouteArgs{key: %1, category: %2}")
        .arg(valueText(key), valueText(category));
  }
};

// SyncDataRoute fills this struct by position, so the field order matters: a field added or moved
// here has to be matched in that initialiser.
struct SyncDataRouteArgs {
  std::optional<QString> key;
  Tokens tokens;
  Organization organization;
  PosTerminal posTerminal;
  QList<Organization> organizations;
  QList<PosTerminal> posTerminals;
  bool isMigration = false;
  // The records of another till the user agreed to lose by this download.
  QStringList agreedLosses;
  // The lists compare element by element, in order. Tokens count too, so the same organization and
  // till with other tokens make another route.
  bool operator==(const SyncDataRouteArgs& o) const {
    return tokens == o.tokens && organization == o.organization && posTerminal == o.posTerminal &&
           organizations == o.organizations && posTerminals == o.posTerminals &&
           isMigration == o.isMigration && agreedLosses == o.agreedLosses;
  }
  QString toString() const {
    return QStringLiteral(
               "SyncDataRouteArgs{key: %1, tokens: %2, organization: %3, posTerminal: %4, "
               "organizations: %5, posTerminals: %6, isMigration: %7, agreedLosses: %8}")
        .arg(valueText(key), tokens.toString(), valueText(organization), valueText(posTerminal),
             valueText(organizations), valueText(posTerminals), valueText(isMigration),
             valueText(agreedLosses));
  }
};

struct SettingsSectionRouteArgs {
  std::optional<QString> key;
  SettingsSection section = SettingsSection::terminal;
  std::function<void()> onEndSession;
  std::function<void()> onLogoutOrganization;
  std::function<void()> onGenerateCashierList;
  // A std::function cannot be compared with another one. Two values for the same section are equal
  // even when their callbacks differ, so code that skips an equal update goes on with the old
  // callbacks.
  bool operator==(const SettingsSectionRouteArgs& o) const { return section == o.section; }
  QString toString() const {
    return QStringLiteral(
               "SettingsSectionRouteArgs{key: %1, section: %2, onEndSession: %3, "
               "onLogoutOrganization: %4, onGenerateCashierList: %5}")
        .arg(valueText(key), route_types::valueText(section), detail::callbackText(onEndSession),
             detail::callbackText(onLogoutOrganization),
             detail::callbackText(onGenerateCashierList));
  }
};

struct ClientDetailsRouteArgs {
  std::optional<QString> key;
  // Compared as text, character by character: "7" and "07" are different routes.
  QString clientId;
  bool operator==(const ClientDetailsRouteArgs& o) const { return clientId == o.clientId; }
  QString toString() const {
    return QStringLiteral("ClientDetailsRouteArgs{key: %1, clientId: %2}")
        .arg(valueText(key), clientId);
  }
};

// The account sign-in page; `sessionEnded` when it comes because the back office ended the
// account's session, which the page then says.
struct LoginFormRouteArgs {
  std::optional<QString> key;
  bool sessionEnded = false;
  // Only two distinct values exist, so the plain sign-in page and the one after an ended session
  // are different routes.
  bool operator==(const LoginFormRouteArgs& o) const { return sessionEnded == o.sessionEnded; }
  QString toString() const {
    return QStringLiteral("LoginFormRouteArgs{key: %1, sessionEnded: %2}")
        .arg(valueText(key), valueText(sessionEnded));
  }
};

// Declared in the namespace of the argument types, so that Qt's hash containers find them by
// argument-dependent lookup. The default seed stands only here, because a definition may not
// repeat it.
size_t qHash(const ProductsRouteArgs& a, size_t seed = 0);
size_t qHash(const SyncDataRouteArgs& a, size_t seed = 0);
size_t qHash(const SettingsSectionRouteArgs& a, size_t seed = 0);
size_t qHash(const ClientDetailsRouteArgs& a, size_t seed = 0);
size_t qHash(const LoginFormRouteArgs& a, size_t seed = 0);

using RouteArgs = std::variant<std::monostate, ProductsRouteArgs, SyncDataRouteArgs,
                               SettingsSectionRouteArgs, ClientDetailsRouteArgs,
                               LoginFormRouteArgs>;

// A route to navigate to: its name, its arguments, and (always empty here) path and query
// parameters.
struct PageRouteInfo {
  QString name;
  // Holds std::monostate for a route without arguments.
  RouteArgs args;
  QVariantMap rawPathParams;
  QVariantMap rawQueryParams;
  // The variants are equal when they hold the same type and equal values; two monostates are
  // equal. Two ProductsRoute objects for one category but with different keys are therefore equal.
  // The path and query parameters are not compared.
  bool operator==(const PageRouteInfo& o) const { return name == o.name && args == o.args; }
  template <typename A>
  const A* argsAs() const {
    // Null when `args` holds another type, or nothing. The pointer leads into this object, so it
    // is valid only while the object lives and `args` is not reassigned. A type that is not in
    // RouteArgs does not compile.
    return std::get_if<A>(&args);
  }
};

// `#Name` makes both texts from the struct's name, so `kName` and `name` cannot drift apart. The
// first {} default-constructs the variant, which picks its first alternative, std::monostate; that
// type has to stay first in RouteArgs.
#define KELVU_PLAIN_ROUTE(Name)                                  \
  struct Name : PageRouteInfo {                                  \
    static constexpr const char* kName = #Name;                  \
    Name() : PageRouteInfo{QStringLiteral(#Name), {}, {}, {}} {} \
  };
// These routes carry no arguments, so argsAs() gives null for every argument struct.
KELVU_PLAIN_ROUTE(SplashRoute)
KELVU_PLAIN_ROUTE(SignUpFormRoute)
KELVU_PLAIN_ROUTE(SyncSuccessRoute)
KELVU_PLAIN_ROUTE(LocalAuthRoute)
KELVU_PLAIN_ROUTE(NoConnectionRoute)
KELVU_PLAIN_ROUTE(TerminalRoute)
KELVU_PLAIN_ROUTE(CategoriesRoute)
KELVU_PLAIN_ROUTE(SettingsMobileRoute)
KELVU_PLAIN_ROUTE(SessionsRoute)
KELVU_PLAIN_ROUTE(OrdersListRoute2)
KELVU_PLAIN_ROUTE(SettingsRoute)
KELVU_PLAIN_ROUTE(CashierLoginRoute)
KELVU_PLAIN_ROUTE(CashierForgotPasswordRoute)
#undef KELVU_PLAIN_ROUTE

struct ProductsRoute : PageRouteInfo {
  static constexpr const char* kName = "ProductsRoute";
  // Explicit, so a category does not turn into a route unasked. fromLatin1 is used because
  // QStringLiteral takes a literal, not the pointer `kName`.
  explicit ProductsRoute(CategoryWithProductCount category, std::optional<QString> key = {})
      : PageRouteInfo{QString::fromLatin1(kName),
                      ProductsRouteArgs{std::move(key), std::move(category)},
                      {},
                      {}} {}
};

struct SyncDataRoute : PageRouteInfo {
  static constexpr const char* kName = "SyncDataRoute";
  // The last {} of the arguments leaves `agreedLosses` empty. The constructor has no parameter for
  // it, so a caller that needs it sets it in `args` afterwards.
  SyncDataRoute(Tokens tokens, Organization organization, PosTerminal posTerminal,
                QList<Organization> organizations, QList<PosTerminal> posTerminals,
                bool isMigration = false, std::optional<QString> key = {})
      : PageRouteInfo{QString::fromLatin1(kName),
                      SyncDataRouteArgs{std::move(key), std::move(tokens), std::move(organization),
                                        std::move(posTerminal), std::move(organizations),
                                        std::move(posTerminals), isMigration, {}},
                      {},
                      {}} {}
};

struct SettingsSectionRoute : PageRouteInfo {
  static constexpr const char* kName = "SettingsSectionRoute";
  // The callbacks have no defaults, so each caller has to decide on all three; an empty one is
  // accepted and printed as "null". Copies of the route copy the callbacks, so what they capture
  // must stay valid as long as a copy may call them.
  SettingsSectionRoute(SettingsSection section, std::function<void()> onEndSession,
                       std::function<void()> onLogoutOrganization,
                       std::function<void()> onGenerateCashierList, std::optional<QString> key = {})
      : PageRouteInfo{QString::fromLatin1(kName),
                      SettingsSectionRouteArgs{std::move(key), section, std::move(onEndSession),
                                               std::move(onLogoutOrganization),
                                               std::move(onGenerateCashierList)},
                      {},
                      {}} {}
};

struct LoginFormRoute : PageRouteInfo {
  static constexpr const char* kName = "LoginFormRoute";
  // Even without parameters this route holds a LoginFormRouteArgs, with `sessionEnded` false, so
  // argsAs<LoginFormRouteArgs>() is not null as it would be for a plain route.
  explicit LoginFormRoute(bool sessionEnded = false, std::optional<QString> key = {})
      : PageRouteInfo{QString::fromLatin1(kName),
                      LoginFormRouteArgs{std::move(key), sessionEnded},
                      {},
                      {}} {}
};

struct ClientDetailsRoute : PageRouteInfo {
  static constexpr const char* kName = "ClientDetailsRoute";
  // Explicit, so a bare string is not taken for a route.
  explicit ClientDetailsRoute(QString clientId, std::optional<QString> key = {})
      : PageRouteInfo{QString::fromLatin1(kName),
                      ClientDetailsRouteArgs{std::move(key), std::move(clientId)},
                      {},
                      {}} {}
};

}  // namespace kelvu
