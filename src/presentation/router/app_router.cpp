/*
 * Keeps navigation as a tree of stacks: each entry whose route has children owns a StackRouter for
 * the level below, and the pages shown are the top entries followed from the root down. Names and
 * paths are looked up in one static route tree, and go() then walks the stacks along the chain
 * found, reusing parents already on top and creating the others. A change on any level is passed
 * on as the router's own changed signal. Entries are QObjects owned by their stack, and removed
 * ones are deleted later, after listeners have been told.
 */
#include "presentation/router/app_router.h"

#include "core/logging.h"

namespace kelvu {

// Every capital after the first character starts a new part, so two capitals in a row are split
// too; digits stay attached to the word before them.
QString kebabCase(const QString& name) {
  QString out;
  for (int i = 0; i < name.size(); ++i) {
    const QChar c = name.at(i);
    if (i > 0 && c.isUpper()) out += QLatin1Char('-');
    out += c.toLower();
  }
  return out;
}

namespace {

RouteDef route(const QString& name, bool topLevel, std::vector<RouteDef> children = {},
               bool initial = false, std::optional<QString> explicitPath = {},
               bool wrapped = false) {
  RouteDef def;
  def.name = name;
  def.initial = initial;
  def.wrapped = wrapped;
  def.children = std::move(children);
  // An explicit path wins, then an initial route gets the empty path, and others take theirs from
  // the name. With the slash added below, the top-level SplashRoute becomes "/" and LoginFormRoute
  // "/login-form-route".
  QString path = explicitPath ? *explicitPath : (initial ? QString() : kebabCase(name));
  if (topLevel && !path.startsWith(QLatin1Char('/'))) path.prepend(QLatin1Char('/'));
  def.path = path;
  return def;
}

// Built from the innermost level outwards, since each list is moved into its parent. Names must be
// unique in the whole tree, because lookup by name takes the first match.
std::vector<RouteDef> buildRoutes() {
  const auto n = [](const char* s) { return QString::fromLatin1(s); };
  std::vector<RouteDef> terminalChildren{
      route(n("CategoriesRoute"), false, {}, true, n("categories")),
      route(n("ProductsRoute"), false, {}, false, n("products"), true),
  };
  std::vector<RouteDef> workingArea{
      // The signed-in area opens on the terminal unless a screen goes elsewhere.
      route(n("TerminalRoute"), false, std::move(terminalChildren), true, n("terminal-route")),
      route(n("SettingsMobileRoute"), false),
      route(n("SyncDataRoute"), false),
      route(n("SessionsRoute"), false, {}, false, {}, true),
      route(n("OrdersListRoute2"), false, {}, false, {}, true),
      route(n("SettingsRoute"), false),
      route(n("SettingsSectionRoute"), false),
      route(n("ClientDetailsRoute"), false),
  };
  // This route has the empty path, so it adds a level of nesting but no segment to the paths of
  // the pages within it.
  std::vector<RouteDef> lockChildren{
      route(n("NoConnectionRoute"), false, std::move(workingArea), true),
  };
  return {
      route(n("SplashRoute"), true, {}, true),
      route(n("LoginFormRoute"), true),
      route(n("SignUpFormRoute"), true),
      route(n("SyncSuccessRoute"), true),
      route(n("LocalAuthRoute"), true, std::move(lockChildren), false, n("/local-auth")),
      route(n("CashierLoginRoute"), true),
      route(n("CashierForgotPasswordRoute"), true),
  };
}

// Depth-first search that leaves in chain the way from the top level to the route, both included:
// "ProductsRoute" gives LocalAuthRoute, NoConnectionRoute, TerminalRoute, ProductsRoute. A branch
// without the name is popped again, so a failed search leaves chain as it was.
bool findChain(const std::vector<RouteDef>& level, const QString& name,
               std::vector<const RouteDef*>& chain) {
  for (const auto& def : level) {
    chain.push_back(&def);
    if (def.name == name || findChain(def.children, name, chain)) return true;
    chain.pop_back();
  }
  return false;
}

const RouteDef* initialOf(const std::vector<RouteDef>& level) {
  for (const auto& def : level)
    if (def.initial) return &def;
  return nullptr;
}

QString bare(QString path) {
  while (path.startsWith(QLatin1Char('/'))) path.remove(0, 1);
  return path;
}

}  // namespace

RouteEntry::RouteEntry(const RouteDef& def, PageRouteInfo info, QObject* parent)
    : QObject(parent), m_info(std::move(info)), m_path(def.path) {}

QString RouteEntry::argsText() const {
  return std::visit(
      [](const auto& a) -> QString {
        if constexpr (std::is_same_v<std::decay_t<decltype(a)>, std::monostate>)
          return {};
        else
          return a.toString();
      },
      m_info.args);
}

// Only these two kinds of arguments are handed to QML; a route with other arguments gives an empty
// map here.
QVariantMap RouteEntry::args() const {
  if (const auto* client = m_info.argsAs<ClientDetailsRouteArgs>())
    return {{QStringLiteral("clientId"), client->clientId}};
  if (const auto* signIn = m_info.argsAs<LoginFormRouteArgs>())
    return {{QStringLiteral("sessionEnded"), signIn->sessionEnded}};
  return {};
}

StackRouter::StackRouter(const std::vector<RouteDef>* routes, QObject* parent)
    : QObject(parent), m_routes(routes) {}

void StackRouter::push(RouteEntry* e) {
  e->setParent(this);
  m_stack.append(e);
  emit changed();
}

void StackRouter::pop() {
  if (m_stack.isEmpty()) return;
  RouteEntry* gone = m_stack.takeLast();
  emit changed();
  // Deleted from the event loop, not here, so that a view still holding the page while it handles
  // the signal does not lose it under its hands.
  gone->deleteLater();
}

void StackRouter::replaceTop(RouteEntry* e) {
  e->setParent(this);
  // On an empty stack this is a plain push. Otherwise listeners get one signal for the exchange
  // and never see the stack without its top.
  RouteEntry* gone = m_stack.isEmpty() ? nullptr : m_stack.takeLast();
  m_stack.append(e);
  emit changed();
  if (gone) gone->deleteLater();
}

void StackRouter::resetTo(RouteEntry* e) {
  e->setParent(this);
  // The old entries are kept aside until both signals are out; listeners already find the new
  // stack in place when reset arrives.
  const auto gone = m_stack;
  m_stack = {e};
  emit reset();
  emit changed();
  for (auto* g : gone) g->deleteLater();
}

const std::vector<RouteDef>& AppRouter::routes() {
  // Built once and never changed afterwards: stacks and search chains hold pointers into this
  // tree.
  static const std::vector<RouteDef> tree = buildRoutes();
  return tree;
}

AppRouter::AppRouter(QObject* parent) : QObject(parent), m_root(new StackRouter(&routes(), this)) {
  connect(m_root, &StackRouter::changed, this, &AppRouter::changed);
  m_pages.insert(QStringLiteral("SplashRoute"),
                 QUrl(QStringLiteral("qrc:/presentation/splash_page/SplashPage.qml")));
  m_pages.insert(QStringLiteral("LocalAuthRoute"),
                 QUrl(QStringLiteral("qrc:/presentation/local_auth/LocalAuthPage.qml")));
  m_pages.insert(QStringLiteral("CashierLoginRoute"),
                 QUrl(QStringLiteral("qrc:/presentation/cashier_login_page/CashierLoginPage.qml")));
  m_pages.insert(QStringLiteral("NoConnectionRoute"),
                 QUrl(QStringLiteral("qrc:/presentation/core/NoConnectionPage.qml")));
  m_pages.insert(QStringLiteral("CashierForgotPasswordRoute"),
                 QUrl(QStringLiteral("qrc:/presentation/cashier_login_page/forgot_password/"
                                     "CashierForgotPasswordPage.qml")));
  m_pages.insert(
      QStringLiteral("ClientDetailsRoute"),
      QUrl(QStringLiteral("qrc:/presentation/client/client_details/ClientDetailsPage.qml")));
  m_pages.insert(
      QStringLiteral("LoginFormRoute"),
      QUrl(QStringLiteral("qrc:/presentation/authentication/login_form/LoginFormPage.qml")));
  m_pages.insert(
      QStringLiteral("SyncDataRoute"),
      QUrl(QStringLiteral("qrc:/presentation/authentication/sync_data/SyncDataPage.qml")));
  m_pages.insert(
      QStringLiteral("SyncSuccessRoute"),
      QUrl(QStringLiteral("qrc:/presentation/authentication/sync_success/SyncSuccessScreen.qml")));
  m_pages.insert(
      QStringLiteral("SignUpFormRoute"),
      QUrl(QStringLiteral("qrc:/presentation/authentication/sign_up/SignUpFormPage.qml")));
  m_pages.insert(QStringLiteral("SessionsRoute"),
                 QUrl(QStringLiteral("qrc:/presentation/sessions/SessionsPage.qml")));
  m_pages.insert(QStringLiteral("OrdersListRoute2"),
                 QUrl(QStringLiteral("qrc:/presentation/orders_list/OrdersListPage2.qml")));
  m_pages.insert(QStringLiteral("SettingsRoute"),
                 QUrl(QStringLiteral("qrc:/presentation/settings/SettingsPage.qml")));
  m_pages.insert(QStringLiteral("SettingsMobileRoute"),
                 QUrl(QStringLiteral("qrc:/presentation/settings/mobile/SettingsMobilePage.qml")));
  m_pages.insert(QStringLiteral("SettingsSectionRoute"),
                 QUrl(QStringLiteral("qrc:/presentation/settings/mobile/SettingsSectionPage.qml")));
  // These pages share a folder and a naming pattern: cutting the five letters of "Route" turns
  // "TerminalRoute" into "TerminalPage.qml".
  for (const char* page : {"TerminalRoute", "CategoriesRoute", "ProductsRoute"}) {
    const QString name = QString::fromLatin1(page);
    const QString file = name.chopped(5) + QStringLiteral("Page.qml");
    m_pages.insert(name, QUrl(QStringLiteral("qrc:/presentation/terminal/") + file));
  }
  // The top level must have an initial route, as it is the first page on the root stack.
  const auto* splash = initialOf(routes());
  m_root->push(makeEntry(*splash, PageRouteInfo{splash->name, {}, {}, {}}, m_root, true));
}

// A route with no page registered gets the placeholder page.
QUrl AppRouter::pageUrl(const QString& routeName) const {
  return m_pages.value(routeName,
                       QUrl(QStringLiteral("qrc:/presentation/router/PlaceholderPage.qml")));
}

RouteEntry* AppRouter::makeEntry(const RouteDef& def, const PageRouteInfo& info, StackRouter* owner,
                                 bool withInitialChild) {
  auto* entry = new RouteEntry(def, info, owner);
  if (!def.children.empty()) {
    entry->m_child = new StackRouter(&def.children, entry);
    // Passes changes of the nested stack up, so that currentPath is read again when only an inner
    // page changes.
    connect(entry->m_child, &StackRouter::changed, this, &AppRouter::changed);
    if (withInitialChild) {
      if (const auto* first = initialOf(def.children)) {
        // Appended without a signal, as the new entry is not on a stack yet. The call recurses, so
        // LocalAuthRoute comes with NoConnectionRoute, TerminalRoute and CategoriesRoute already
        // inside.
        entry->m_child->m_stack.append(
            makeEntry(*first, PageRouteInfo{first->name, {}, {}, {}}, entry->m_child, true));
      }
    }
  }
  return entry;
}

void AppRouter::go(const PageRouteInfo& route, Mode mode) {
  std::vector<const RouteDef*> chain;
  if (!findChain(routes(), route.name, chain)) {
    devLogError(QStringLiteral("no route named ") + route.name, QStringLiteral("AppRouter"));
    return;
  }
  StackRouter* level = m_root;
  // Walks all parents but not the target itself. With the categories page showing, a push of
  // ProductsRoute reuses the three parents and only the terminal's own stack grows, to two.
  for (std::size_t i = 0; i + 1 < chain.size(); ++i) {
    const RouteDef* def = chain[i];
    RouteEntry* top = level->top();
    // Only the top entry counts. If SessionsRoute lies over TerminalRoute, a push of ProductsRoute
    // enters a second TerminalRoute above it.
    if (top && top->name() == def->name) {
      level = top->childRouter();
      continue;
    }
    // Made without its initial child, because the next level is filled by this walk; otherwise the
    // initial page would lie beneath the one asked for.
    auto* parent = makeEntry(*def, PageRouteInfo{def->name, {}, {}, {}}, level, false);
    level->push(parent);
    level = parent->childRouter();
  }
  auto* entry = makeEntry(*chain.back(), route, level, true);
  // A level that was only just entered has nothing to replace, so the route is pushed there.
  if (mode == Mode::Replace && level->depth() > 0)
    level->replaceTop(entry);
  else
    level->push(entry);
}

void AppRouter::push(const PageRouteInfo& route) { go(route, Mode::Push); }

void AppRouter::replace(const PageRouteInfo& route) { go(route, Mode::Replace); }

void AppRouter::replaceWithSignIn() {
  if (const auto* top = m_root->top(); top && top->name() == QLatin1String(LoginFormRoute::kName))
    return;
  replaceAll(LoginFormRoute(true));
}

void AppRouter::replaceAll(const PageRouteInfo& route) {
  std::vector<const RouteDef*> chain;
  if (!findChain(routes(), route.name, chain)) return;
  const RouteDef* top = chain.front();
  // For a nested route the root is reset to its outermost parent with an empty inner stack, and
  // push() fills the rest. So replaceAll to SessionsRoute leaves no TerminalRoute beneath it.
  const bool isTop = chain.size() == 1;
  m_root->resetTo(
      makeEntry(*top, isTop ? route : PageRouteInfo{top->name, {}, {}, {}}, m_root, isTop));
  if (!isTop) push(route);
}

bool AppRouter::pop() {
  StackRouter* deepest = nullptr;
  // Remembers the innermost level with more than one page. Deeper levels holding a single page are
  // skipped and go together with the entry that owns them, so no stack is ever emptied.
  for (StackRouter* level = m_root; level && level->top(); level = level->top()->childRouter())
    if (level->depth() > 1) deepest = level;
  if (!deepest) return false;
  deepest->pop();
  return true;
}

bool AppRouter::goNamed(const QString& routeName, Mode mode) {
  std::vector<const RouteDef*> chain;
  // Looked up here first because go() only logs an unknown name, while QML callers need the false.
  if (!findChain(routes(), routeName, chain)) return false;
  go(PageRouteInfo{routeName, {}, {}, {}}, mode);
  return true;
}

bool AppRouter::pushNamed(const QString& routeName) { return goNamed(routeName, Mode::Push); }

bool AppRouter::replaceNamed(const QString& routeName) { return goNamed(routeName, Mode::Replace); }

bool AppRouter::navigateNamed(const QString& path) {
  QStringList segments = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
  const std::vector<RouteDef>* level = &routes();
  const RouteDef* target = nullptr;
  // Each pass goes one level down, with or without using up a segment. For
  // "/local-auth/terminal-route/products" the second segment is not found below LocalAuthRoute, so
  // NoConnectionRoute is passed through and the segment is tried again among its children. A leaf
  // has no children to search, so leftover segments end in false.
  while (!segments.isEmpty()) {
    const RouteDef* found = nullptr;
    for (const auto& def : *level)
      if (bare(def.path) == segments.first()) found = &def;
    if (found) {
      segments.removeFirst();
    } else {
      // A page with the empty path is passed through on the way to its children.
      const RouteDef* passThrough = nullptr;
      // The children are required because SplashRoute also has an empty bare path but leads
      // nowhere.
      for (const auto& def : *level)
        if (bare(def.path).isEmpty() && !def.children.empty()) passThrough = &def;
      if (!passThrough) return false;
      found = passThrough;
    }
    target = found;
    level = &found->children;
  }
  // A path without segments, such as "/", opens the initial route.
  if (!target) target = initialOf(routes());
  if (!target) return false;
  // Only the last route found is pushed; go() finds its parents again by name.
  push(PageRouteInfo{target->name, {}, {}, {}});
  return true;
}

QStringList AppRouter::currentNames() const {
  QStringList names;
  for (StackRouter* level = m_root; level && level->top(); level = level->top()->childRouter())
    names << level->top()->name();
  return names;
}

QString AppRouter::currentPath() const {
  QString path;
  for (StackRouter* level = m_root; level && level->top(); level = level->top()->childRouter()) {
    const QString part = bare(level->top()->path());
    // Pages with an empty path add nothing, so four nested pages can give three segments; the
    // splash page alone gives "/".
    if (!part.isEmpty()) path += QLatin1Char('/') + part;
  }
  return path.isEmpty() ? QStringLiteral("/") : path;
}

}  // namespace kelvu

#include "moc_app_router.cpp"
