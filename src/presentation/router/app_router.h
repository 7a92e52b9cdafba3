#pragma once
// The application's router: the route tree with its paths and nesting, and the navigation
// state as plain objects. QML's StackViews follow the stacks; tests drive them without a window.

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QUrl>
#include <QVariant>
#include <memory>
#include <vector>

#include "domain/authentication/sign_in_navigator.h"
#include "presentation/router/route_args.h"

namespace kelvu {

struct RouteDef {
  QString name;
  QString path;
  bool initial = false;
  // The page supplies its own state holders around itself.
  bool wrapped = false;
  std::vector<RouteDef> children;
};

// "OrdersListRoute2" -> "orders-list-route2".
QString kebabCase(const QString& name);

class StackRouter;

// One page on a stack.
class RouteEntry : public QObject {
  Q_OBJECT
  Q_PROPERTY(QString name READ name CONSTANT)
  Q_PROPERTY(QString path READ path CONSTANT)
  Q_PROPERTY(QString argsText READ argsText CONSTANT)
  // The arguments a page reads: {"clientId": ...} for the customer details.
  Q_PROPERTY(QVariantMap args READ args CONSTANT)
  Q_PROPERTY(kelvu::StackRouter* childRouter READ childRouter CONSTANT)
 public:
  RouteEntry(const RouteDef& def, PageRouteInfo info, QObject* parent);
  QString name() const { return m_info.name; }
  QString path() const { return m_path; }
  QString argsText() const;
  QVariantMap args() const;
  const PageRouteInfo& info() const { return m_info; }
  StackRouter* childRouter() const { return m_child; }

 private:
  friend class AppRouter;
  PageRouteInfo m_info;
  QString m_path;
  StackRouter* m_child = nullptr;
};

// The stack of pages at one level of nesting.
class StackRouter : public QObject {
  Q_OBJECT
  Q_PROPERTY(int depth READ depth NOTIFY changed)
  Q_PROPERTY(kelvu::RouteEntry* top READ top NOTIFY changed)
 public:
  StackRouter(const std::vector<RouteDef>* routes, QObject* parent);
  int depth() const { return static_cast<int>(m_stack.size()); }
  RouteEntry* top() const { return m_stack.isEmpty() ? nullptr : m_stack.last(); }
  Q_INVOKABLE kelvu::RouteEntry* at(int index) const { return m_stack.value(index); }
  const QList<RouteEntry*>& entries() const { return m_stack; }
  const std::vector<RouteDef>& routes() const { return *m_routes; }

 signals:
  // The whole stack was replaced; told before `changed`.
  void reset();
  void changed();

 private:
  friend class AppRouter;
  void push(RouteEntry* e);
  void pop();
  void replaceTop(RouteEntry* e);
  void resetTo(RouteEntry* e);
  const std::vector<RouteDef>* m_routes;
  QList<RouteEntry*> m_stack;
};

class AppRouter : public QObject, public ISignInNavigator {
  Q_OBJECT
  Q_PROPERTY(kelvu::StackRouter* root READ root CONSTANT)
  Q_PROPERTY(QString currentPath READ currentPath NOTIFY changed)
 public:
  explicit AppRouter(QObject* parent = nullptr);

  // The route tree, the same for every router.
  static const std::vector<RouteDef>& routes();

  StackRouter* root() const { return m_root; }

  // Shows the route, entering its parents where they are not shown yet, on top of the stack
  // of its level.
  void push(const PageRouteInfo& route);
  // As push, but in place of the page on top of that level's stack.
  void replace(const PageRouteInfo& route);
  // Makes the route the only page of the top level's stack.
  void replaceAll(const PageRouteInfo& route);
  // The account sign-in page in place of everything shown, saying that the back office ended
  // the session. Leaves the sign-in page alone when it shows: a late call of the lost session
  // that meets 401 would otherwise throw away what is typed there and the choice of
  // organisation and terminal open over it.
  void replaceWithSignIn() override;
  // Removes the innermost page that can go; false when only one page is left everywhere.
  Q_INVOKABLE bool pop();
  // Opens a path such as "/local-auth/terminal-route/products"; false when no route has it.
  Q_INVOKABLE bool navigateNamed(const QString& path);
  // For QML: pushes a route that takes no arguments.
  Q_INVOKABLE bool pushNamed(const QString& routeName);
  // For QML: replaces the page on top by a route that takes no arguments.
  Q_INVOKABLE bool replaceNamed(const QString& routeName);
  // For QML: opens a customer's details page.
  Q_INVOKABLE void pushClientDetails(const QString& clientId) { push(ClientDetailsRoute(clientId)); }

  // The path of the pages shown, innermost last: "/local-auth/terminal-route/categories".
  QString currentPath() const;
  // The names of the pages shown, outermost first.
  QStringList currentNames() const;

  // The QML page that shows a route; later features put their pages here.
  Q_INVOKABLE QUrl pageUrl(const QString& routeName) const;
  void setPage(const QString& routeName, const QUrl& url) { m_pages.insert(routeName, url); }

 signals:
  void changed();

 private:
  enum class Mode { Push, Replace };
  void go(const PageRouteInfo& route, Mode mode);
  bool goNamed(const QString& routeName, Mode mode);
  RouteEntry* makeEntry(const RouteDef& def, const PageRouteInfo& info, StackRouter* owner,
                        bool withInitialChild);
  StackRouter* m_root;
  QHash<QString, QUrl> m_pages;
};

}  // namespace kelvu
