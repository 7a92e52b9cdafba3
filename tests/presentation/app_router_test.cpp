/*
 * Checks how the router turns names, paths and route objects into nested stacks of pages. A page
 * on a stack may hold a child router with a stack of its own, so a test reads the outcome either
 * from the chain of shown pages, through currentNames and currentPath, or by walking root(), top()
 * and childRouter(). A new AppRouter starts on the splash page, and the tests that steer one build
 * their own, so no stack carries over. The last two tests need no router: they compare, hash and
 * print the arguments that routes carry.
 */
#include "presentation/router/app_router.h"

#include <gtest/gtest.h>

#include <functional>

#include "support/qt_gtest_printers.h"

using namespace kelvu;

namespace {

// The date is fixed at the epoch and one number serves as both ids, so the same arguments give the
// same data and the same printed text on each run.
CategoryWithProductCount category(qint64 id, const char* name, qint64 count) {
  Category c;
  c.id = id;
  c.externalId = id;
  c.name = QString::fromUtf8(name);
  c.status = true;
  c.date = QDateTime::fromSecsSinceEpoch(0);
  return {c, count};
}

// Walks the tree parents first, two spaces deeper per level. An empty path still leaves its
// separating space, which is why NoConnectionRoute is expected with two spaces before "initial".
void collectPaths(const std::vector<RouteDef>& level, const QString& indent, QStringList& out) {
  for (const auto& def : level) {
    out << indent + def.name + " " + def.path + (def.initial ? " initial" : "");
    collectPaths(def.children, indent + "  ", out);
  }
}

TEST(AppRouter, KebabCasesRouteNames) {
  const std::vector<std::pair<QString, QString>> cases{
      {"OrdersListRoute2", "orders-list-route2"},
      {"SplashRoute", "splash-route"},
      {"LoginFormRoute", "login-form-route"},
      {"X", "x"},
  };
  // A trailing digit stays joined to its word (Route2 gives route2), and a capital at the start
  // gets no hyphen before it.
  for (const auto& [name, kebab] : cases) EXPECT_EQ(kebabCase(name), kebab) << name.toStdString();
}

TEST(AppRouter, TheTreeHasEveryRouteWithItsPathAndNesting) {
  QStringList paths;
  collectPaths(AppRouter::routes(), "", paths);
  // The list comparison depends on order, so moving a route among its siblings fails here as much
  // as renaming it. Top-level paths begin with a slash, nested ones do not.
  const QStringList expected{
      "SplashRoute / initial",
      "LoginFormRoute /login-form-route",
      "SignUpFormRoute /sign-up-form-route",
      "SyncSuccessRoute /sync-success-route",
      "LocalAuthRoute /local-auth",
      "  NoConnectionRoute  initial",
      "    TerminalRoute terminal-route initial",
      "      CategoriesRoute categories initial",
      "      ProductsRoute products",
      "    SettingsMobileRoute settings-mobile-route",
      "    SyncDataRoute sync-data-route",
      "    SessionsRoute sessions-route",
      "    OrdersListRoute2 orders-list-route2",
      "    SettingsRoute settings-route",
      "    SettingsSectionRoute settings-section-route",
      "    ClientDetailsRoute client-details-route",
      "CashierLoginRoute /cashier-login-route",
      "CashierForgotPasswordRoute /cashier-forgot-password-route",
  };
  EXPECT_EQ(paths, expected);
}

TEST(AppRouter, StartsAtTheSplashPage) {
  AppRouter router;
  EXPECT_EQ(router.currentNames(), QStringList{"SplashRoute"});
  EXPECT_EQ(router.currentPath(), "/");
  // The last page cannot be popped: pop answers false.
  EXPECT_FALSE(router.pop());
}

TEST(AppRouter, OpensPathsWithTheirNestedInitialPages) {
  struct Case {
    QString path;
    QStringList names;
    QString shownPath;
  };
  // A path that stops at a parent is completed with the initial children below it, down to
  // CategoriesRoute. NoConnectionRoute has an empty path, so it appears among the names but adds
  // no segment to the shown path.
  const std::vector<Case> cases{
      {"/local-auth",
       {"LocalAuthRoute", "NoConnectionRoute", "TerminalRoute", "CategoriesRoute"},
       "/local-auth/terminal-route/categories"},
      {"/local-auth/terminal-route",
       {"LocalAuthRoute", "NoConnectionRoute", "TerminalRoute", "CategoriesRoute"},
       "/local-auth/terminal-route/categories"},
      {"/local-auth/settings-route",
       {"LocalAuthRoute", "NoConnectionRoute", "SettingsRoute"},
       "/local-auth/settings-route"},
      {"/cashier-login-route", {"CashierLoginRoute"}, "/cashier-login-route"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path.toStdString());
    AppRouter router;
    ASSERT_TRUE(router.navigateNamed(c.path));
    EXPECT_EQ(router.currentNames(), c.names);
    EXPECT_EQ(router.currentPath(), c.shownPath);
    // Opening a path puts the page above the splash page instead of replacing it.
    EXPECT_EQ(router.root()->at(0)->name(), "SplashRoute");
  }
  AppRouter router;
  EXPECT_FALSE(router.navigateNamed("/nowhere"));
  // A matching first segment is not enough: the whole path has to resolve, or the stack stays as
  // it was.
  EXPECT_FALSE(router.navigateNamed("/local-auth/nowhere"));
  EXPECT_EQ(router.currentNames(), QStringList{"SplashRoute"});
}

TEST(AppRouter, PushesInsideTheShownParentsAndPopsTheInnermostPage) {
  AppRouter router;
  // Drops the splash page too, which is what lets the last pop of this test answer false.
  router.replaceAll(LocalAuthRoute());
  EXPECT_EQ(router.root()->depth(), 1);
  // ProductsRoute belongs under TerminalRoute, which is already shown, so it lands on that page's
  // own stack above the categories.
  router.push(ProductsRoute(category(7, "Drinks", 12)));
  EXPECT_EQ(router.currentPath(), "/local-auth/terminal-route/products");
  // Steps down from LocalAuthRoute through NoConnectionRoute to TerminalRoute; the name is
  // asserted before the deeper checks rely on it.
  auto* terminal = router.root()->top()->childRouter()->top()->childRouter()->top();
  ASSERT_EQ(terminal->name(), "TerminalRoute");
  EXPECT_EQ(terminal->childRouter()->depth(), 2);  // categories below products
  const auto* args = terminal->childRouter()->top()->info().argsAs<ProductsRouteArgs>();
  ASSERT_NE(args, nullptr);
  EXPECT_EQ(args->category.category.name, "Drinks");

  ASSERT_TRUE(router.pop());
  EXPECT_EQ(router.currentPath(), "/local-auth/terminal-route/categories");

  // ClientDetailsRoute is a sibling of TerminalRoute, so it goes one stack further out and
  // terminal-route leaves the shown path.
  router.push(ClientDetailsRoute("c-1"));
  EXPECT_EQ(router.currentPath(), "/local-auth/client-details-route");
  // Replace swaps the top page alone, so the next pop uncovers the terminal, not the client's
  // details.
  router.replace(SettingsRoute());
  EXPECT_EQ(router.currentPath(), "/local-auth/settings-route");
  ASSERT_TRUE(router.pop());
  EXPECT_EQ(router.currentPath(), "/local-auth/terminal-route/categories");
  EXPECT_FALSE(router.pop());
}

TEST(AppRouter, PushingANestedRouteFromOutsideEntersItsParentsWithoutTheirInitialPages) {
  AppRouter router;
  router.push(SettingsRoute());
  EXPECT_EQ(router.currentNames(),
            (QStringList{"LocalAuthRoute", "NoConnectionRoute", "SettingsRoute"}));
  auto* area = router.root()->top()->childRouter()->top()->childRouter();
  // Depth 1 means TerminalRoute, the initial child at this level, was not put beneath the settings
  // page.
  EXPECT_EQ(area->depth(), 1);
}

TEST(AppRouter, SignInReplacesEverythingShown) {
  AppRouter router;
  // Leaves the splash page at the bottom and three levels of parents above it, so the sign-in has
  // a deep stack to clear.
  router.push(ProductsRoute(category(7, "Drinks", 12)));
  ISignInNavigator& navigator = router;
  navigator.replaceWithSignIn();
  EXPECT_EQ(router.currentNames(), QStringList{"LoginFormRoute"});
  EXPECT_EQ(router.root()->depth(), 1);
  EXPECT_EQ(router.currentPath(), "/login-form-route");
}

// A late call of a lost session meets 401 while the user is already signing in again: the
// sign-in page stays, with what is typed there and the sheet of organisations over it.
TEST(AppRouter, SignInLeavesTheSignInPageShownAlone) {
  AppRouter router;
  router.replaceAll(LoginFormRoute());
  const RouteEntry* shown = router.root()->top();
  ISignInNavigator& navigator = router;
  navigator.replaceWithSignIn();
  // Compares pointers, not names: the very same entry has to survive, since a new one of the same
  // name would lose the page's state.
  EXPECT_EQ(router.root()->top(), shown);
  EXPECT_EQ(router.root()->depth(), 1);
}

TEST(AppRouter, RouteArgumentsCompareByTheirData) {
  const CategoryWithProductCount drinks = category(7, "Drinks", 12);
  // The key takes no part in equality, and the hash below has to leave it out as well, because
  // equal arguments must hash alike.
  EXPECT_EQ(ProductsRoute(drinks), ProductsRoute(drinks, QString("some key")));
  EXPECT_NE(ProductsRoute(drinks), ProductsRoute(category(8, "Bread", 3)));
  EXPECT_EQ(qHash(ProductsRouteArgs{{}, drinks}), qHash(ProductsRouteArgs{QString("k"), drinks}));

  int ended = 0;
  const SettingsSectionRoute a(
      SettingsSection::orders, [&] { ++ended; }, nullptr, nullptr);
  const SettingsSectionRoute b(
      SettingsSection::orders, nullptr, [] {}, [] {});
  // The two routes were given different callbacks; the section alone decides whether they are
  // equal.
  EXPECT_EQ(a, b);
  EXPECT_EQ(qHash(*a.argsAs<SettingsSectionRouteArgs>()),
            qHash(*b.argsAs<SettingsSectionRouteArgs>()));
  EXPECT_NE(a, SettingsSectionRoute(SettingsSection::clients, nullptr, nullptr, nullptr));
  EXPECT_EQ(ClientDetailsRoute("c-1"), ClientDetailsRoute("c-1"));
  EXPECT_NE(ClientDetailsRoute("c-1"), ClientDetailsRoute("c-2"));

  const Organization org{1, "Shop"};
  const PosTerminal pos{2, "Till"};
  // The trailing flag defaults to false, so leaving it out equals passing false and differs from
  // true. The list of organizations counts too, as the last comparison shows.
  EXPECT_EQ(SyncDataRoute(Tokens{"a", "r"}, org, pos, {org}, {pos}),
            SyncDataRoute(Tokens{"a", "r"}, org, pos, {org}, {pos}, false));
  EXPECT_NE(SyncDataRoute(Tokens{"a", "r"}, org, pos, {org}, {pos}),
            SyncDataRoute(Tokens{"a", "r"}, org, pos, {org}, {pos}, true));
  EXPECT_NE(SyncDataRoute(Tokens{"a", "r"}, org, pos, {org}, {pos}),
            SyncDataRoute(Tokens{"a", "r"}, org, pos, {}, {pos}));
}

TEST(AppRouter, RouteArgumentsPrintTheirFieldsButNoTokens) {
  const CategoryWithProductCount drinks = category(7, "Drinks", 12);
  EXPECT_EQ((ProductsRouteArgs{{}, drinks}).toString(),
            "ProductsRouteArgs{key: null, category: CategoryWithProductCount(category: " +
                drinks.category.toString() + ", productCount: 12)}");
  EXPECT_EQ((ClientDetailsRouteArgs{{}, "c-1"}).toString(),
            "ClientDetailsRouteArgs{key: null, clientId: c-1}");
  // A callback that is set prints as Closure and an empty one as null.
  const SettingsSectionRouteArgs s{{}, SettingsSection::staffShifts, nullptr, [] {}, nullptr};
  EXPECT_EQ(
      s.toString(),
      "SettingsSectionRouteArgs{key: null, section: SettingsSection.staffShifts, onEndSession: "
      "null, onLogoutOrganization: Closure, onGenerateCashierList: null}");
  // Both tokens contain the word "secret", so one search of the text covers the two. The last
  // field, agreedLosses, is not given and prints as an empty list.
  const SyncDataRouteArgs sync{
      {}, Tokens{"secret-access", "secret-refresh"}, {1, "Shop"}, {2, "Till"}, {}, {}, true};
  const QString text = sync.toString();
  EXPECT_TRUE(text.startsWith("SyncDataRouteArgs{key: null, tokens: "));
  EXPECT_TRUE(text.endsWith(
      "organizations: [], posTerminals: [], isMigration: true, agreedLosses: []}"));
  EXPECT_FALSE(text.contains("secret"));
}

}  // namespace
