#include "support/shell_window.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <QQmlComponent>
#include <QQmlContext>
#include <QTest>
#include <QtQuickTest/quicktest.h>

#include "domain/organizations/i_organizations_local_repository.h"
#include "domain/sessions/i_user_sessions_local_repository.h"
#include "domain/staff/i_staff_local_repository.h"
#include "domain/sync/sync_backlog.h"
#include "domain/terminal/i_terminal_local_repository.h"
#include "infrastructure/datasources/app_database.h"
#include "injection.h"
#include "support/async.h"
#include "support/temp_app_database.h"

namespace kelvu::test {

namespace {
// Runs the fake the test has set at this moment, if any, from a copy in this frame: the test's
// coroutine reads its captures through that copy, and the test may set another meanwhile.
template <typename Fake, typename Arg>
QCoro::Task<std::optional<NetworkFailure>> runFake(Fake fake, Arg arg) {
  if (!fake) co_return std::nullopt;
  co_return co_await fake(std::move(arg));
}
}  // namespace

void configureShellRegistry(ShellFakes& fakes) {
  auto& injector = appInjector();
  injector.reset();
  auto store = fakes.secureStore;
  await(configureInjection(injector, [store] { return store; }));
  auto reachability = fakes.reachability;
  injector.registerFactory<ReachabilityClient>(
      [reachability] { return std::static_pointer_cast<ReachabilityClient>(reachability); });
  auto terminals = fakes.terminals;
  injector.registerLazySingleton<TerminalThemeModeSource>(
      [terminals] { return std::static_pointer_cast<TerminalThemeModeSource>(terminals); });
  auto printers = fakes.printers;
  injector.registerLazySingleton<PrinterListing>(
      [printers] { return std::static_pointer_cast<PrinterListing>(printers); });
  const QString documents = fakes.documents->path();
  injector.registerLazySingleton<AppDatabase>(
      [documents] { return std::make_shared<AppDatabase>(testDatabaseOptions(documents)); });
  if (!fakes.decideStartUp) {
    injector.registerFactory<AuthBloc>([&injector] {
      return std::make_shared<UndecidedAuthBloc>(
          injector.get<ITerminalLocalRepository>(), injector.get<IOrganizationsLocalRepository>(),
          injector.get<StorageHelper>(), injector.get<IStaffLocalRepository>(),
          injector.get<IUserSessionsLocalRepository>(), injector.get<AppDatabase>(),
          injector.get<ISyncBacklogRepository>(), injector.get<ITillOwnerRepository>());
    });
  }
  ShellFakes* f = &fakes;
  injector.registerFactory<ISyncRepository>([f] {
    auto repository = std::make_shared<FakeSyncRepository>(
        [f](qint64 posId) { return runFake(f->sync, posId); },
        [f](const std::optional<LOrganization>& organization) {
          f->syncedOrganization = organization;
          return f->checkUpdates;
        },
        [f](QString orderId) { return runFake(f->resendOrder, std::move(orderId)); },
        [f](QString clientId) { return runFake(f->resendClient, std::move(clientId)); },
        [f](QString shiftId) { return runFake(f->resendShift, std::move(shiftId)); });
    repository->refusals = [f](SyncOutcome& outcome) {
      outcome.refusedOrders = std::exchange(f->refusedOrders, {});
      outcome.refusedClients = std::exchange(f->refusedClients, {});
      outcome.refusedShifts = std::exchange(f->refusedShifts, {});
    };
    return repository;
  });
}

QHash<QString, QString> signedInTerminalSettings() {
  return {{QStringLiteral("selectedOrganizationId"), QStringLiteral("1")},
          {QStringLiteral("selectedPosTerminalId"), QStringLiteral("5")},
          {QStringLiteral("lastSyncDate"), QStringLiteral("2026-01-05T09:00:00.000")},
          {QStringLiteral("sessionUserId"), QStringLiteral("7")},
          // A test window may lose the focus: the terminal must not lock itself meanwhile.
          {QStringLiteral("secondsForLock"), QStringLiteral("-1")}};
}

void seedSignedInTerminal() {
  await(appInjector().get<AppDatabase>()->run([](db::Connection& c) {
    c.execute(QStringLiteral(
        "INSERT INTO organizations (id, name, status, has_clients, multi_buyer, "
        "customize_cart_price, app_sync_interval) VALUES (1, 'Shop', 1, 1, 1, 0, 3)"));
    c.execute(QStringLiteral(
        "INSERT INTO terminals (id, name, theme_mode) VALUES (5, 'Till 5', 'light')"));
    c.execute(QStringLiteral(
        "INSERT INTO users (id, username, first_name, last_name) VALUES (7, 'ann', 'Ann', 'Lee')"));
    c.execute(QStringLiteral(
        "INSERT INTO staff_members (id, user_id, password, is_admin) VALUES (7, 7, '', 1)"));
    c.execute(QStringLiteral(
        "INSERT OR REPLACE INTO till_owner (id, organization_id, organization_name, "
        "pos_terminal_id, pos_terminal_name) VALUES (1, 1, 'Shop', 5, 'Till 5')"));
  }));
}

namespace {
// The popup an item of the window's popup layer shows, or null for any other item.
QObject* popupOf(const QQuickItem* item) {
  if (!item->inherits("QQuickPopupItem")) return nullptr;
  QObject* popup = item->parent();
  return popup && popup->inherits("QQuickPopup") ? popup : nullptr;
}
// The window's popup layer: the items there are the popups' own.
QList<QQuickItem*> popupItems(QQuickWindow* window) {
  QList<QQuickItem*> out;
  if (!window) return out;
  QQuickItem* root = window->contentItem();
  while (root->parentItem()) root = root->parentItem();
  QList<QQuickItem*> items{root};
  for (int i = 0; i < items.size(); ++i) {
    if (popupOf(items[i])) out << items[i];
    items << items[i]->childItems();
  }
  return out;
}
}  // namespace

bool inPlace(const QQuickItem* item) {
  if (!item || !item->window() || QQuickTest::qIsPolishScheduled(item->window())) return false;
  for (auto* a = item; a; a = a->parentItem()) {
    if (a->inherits("QQuickStackView") && a->property("busy").toBool()) return false;
    // Open, and its enter transition (a fade, a scale, a slide) at its end.
    if (QObject* popup = popupOf(a); popup && !popup->property("opened").toBool()) return false;
  }
  return true;
}

bool reachable(const QQuickItem* item) {
  if (!inPlace(item)) return false;
  // The popup the item is in, if any: popups beneath it do not matter.
  const QQuickItem* own = item;
  while (own && !popupOf(own)) own = own->parentItem();
  const auto above = [](const QQuickItem* a, const QQuickItem* b) {
    if (a->parentItem() != b->parentItem() || a->z() != b->z()) return a->z() > b->z();
    const auto siblings = a->parentItem()->childItems();
    return siblings.indexOf(a) > siblings.indexOf(b);
  };
  for (auto* popupItem : popupItems(item->window())) {
    if (popupItem == own || !popupItem->isVisible()) continue;
    if (own && !above(popupItem, own)) continue;
    // A modal one takes every click outside it, also while it closes.
    if (popupOf(popupItem)->property("modal").toBool()) return false;
  }
  return true;
}

namespace {
// From the topmost item at `point` down, the first that is `target` or would take a press
// there: shown, enabled and taking the left button. The popups' overlay takes a press only to
// close a popup, which reachable() judges.
QQuickItem* firstPressedAt(QQuickItem* item, QPointF point, const QQuickItem* target) {
  if (!item->isVisible()) return nullptr;
  const bool inside = item->contains(item->mapFromScene(point));
  if (!inside && item->clip()) return nullptr;
  const bool decides = inside && (item == target || (item->isEnabled() &&
                                                     item->acceptedMouseButtons() & Qt::LeftButton &&
                                                     !item->inherits("QQuickOverlay")));
  // Painted in the order of their z, the children below zero beneath their parent.
  auto children = item->childItems();
  std::stable_sort(children.begin(), children.end(),
                   [](const QQuickItem* a, const QQuickItem* b) { return a->z() < b->z(); });
  for (auto child = children.crbegin(); child != children.crend(); ++child) {
    if (decides && (*child)->z() < 0) return item;
    if (QQuickItem* found = firstPressedAt(*child, point, target)) return found;
  }
  return decides ? item : nullptr;
}
}  // namespace

QQuickItem* pressTakenFrom(const QQuickItem* item) {
  QQuickItem* root = item->window()->contentItem();
  while (root->parentItem()) root = root->parentItem();
  const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
  QQuickItem* first = firstPressedAt(root, centre, item);
  if (!first || first == item || item->isAncestorOf(first) || first->isAncestorOf(item))
    return nullptr;
  return first;
}

ShellWindow::ShellWindow(ShellFakes& fakes) {
  configureShellRegistry(fakes);
  m_engine = std::make_unique<QQmlApplicationEngine>();
}

ShellWindow::~ShellWindow() {
  // The scene goes first, while the engine is whole: its running animations and transitions
  // (a drawer or a notice closing, a spinner) stop with their items. Items already given to
  // deleteLater go before any timer runs again: an animation of theirs ticked after the
  // engine is gone would write into objects whose QML side is torn down.
  if (m_window) m_window->hide();
  m_window = nullptr;
  m_app = nullptr;
  qDeleteAll(m_engine->rootObjects());
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  m_engine.reset();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

bool ShellWindow::load() {
  if (!runRootView(*m_engine)) return false;
  m_app = m_engine->rootContext()->contextProperty(QStringLiteral("app")).value<AppWidget*>();
  m_window = qobject_cast<QQuickWindow*>(m_engine->rootObjects().constFirst());
  if (!m_window) return false;
  m_window->resize(1280, 800);
  return QTest::qWaitForWindowExposed(m_window, 10000);
}

QObject* ShellWindow::create(const QByteArray& qml) {
  QQmlComponent component(m_engine.get());
  component.setData(qml, QUrl(QStringLiteral("qrc:/tests/support/created.qml")));
  // Placed in the window before its bindings run, so that it finds the window's overlay.
  QObject* object = component.beginCreate(m_engine->rootContext());
  if (object) {
    object->setParent(m_window);
    if (auto* item = qobject_cast<QQuickItem*>(object)) {
      item->setParentItem(m_window->contentItem());
      item->setZ(100);
      item->setSize(m_window->contentItem()->size());
      QObject::connect(m_window->contentItem(), &QQuickItem::widthChanged, item,
                       [item, this] { item->setWidth(m_window->contentItem()->width()); });
      QObject::connect(m_window->contentItem(), &QQuickItem::heightChanged, item,
                       [item, this] { item->setHeight(m_window->contentItem()->height()); });
    }
    component.completeCreate();
  }
  for (const auto& error : component.errors()) ADD_FAILURE() << error.toString().toStdString();
  return object;
}

namespace {
// Items shown by a StackView or a Loader are not always QObject children of their parent
// item, so the visual tree is walked.
void collect(QQuickItem* item, QList<QQuickItem*>& out) {
  out << item;
  for (auto* child : item->childItems()) collect(child, out);
}
}  // namespace

QList<QQuickItem*> allItems(QQuickWindow* window) {
  QList<QQuickItem*> out;
  if (!window) return out;
  QQuickItem* root = window->contentItem();
  while (root->parentItem()) root = root->parentItem();
  collect(root, out);
  return out;
}

QQuickItem* ShellWindow::find(const QString& objectName) const {
  for (auto* item : allItems(m_window))
    if (item->objectName() == objectName) return item;
  return nullptr;
}

namespace {
bool effectivelyVisible(const QQuickItem* item) {
  for (auto* i = item; i; i = i->parentItem())
    if (!i->isVisible() || i->opacity() == 0) return false;
  return true;
}
}  // namespace

// Breadth first: of several shown items of one name, the one nearest the top of the tree.
QQuickItem* ShellWindow::shownItem(const QString& objectName) const {
  QList<QQuickItem*> items{m_window->contentItem()};
  for (int i = 0; i < items.size(); ++i) {
    items << items[i]->childItems();
    if (items[i]->objectName() == objectName && effectivelyVisible(items[i])) return items[i];
  }
  return nullptr;
}

bool ShellWindow::showsText(const QString& text) const {
  for (auto* item : allItems(m_window)) {
    const QVariant value = item->property("text");
    if (value.isValid() && value.toString() == text && effectivelyVisible(item)) return true;
  }
  return false;
}

QObject* ShellWindow::shownPopup(const QString& objectName) const {
  for (auto* popupItem : popupItems(m_window)) {
    QObject* popup = popupOf(popupItem);
    if (popup->objectName() == objectName && popup->property("visible").toBool()) return popup;
  }
  return nullptr;
}

void ShellWindow::click(QQuickItem* item) {
  const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
  QTest::mouseClick(m_window, Qt::LeftButton, {}, centre.toPoint());
}

}  // namespace kelvu::test
