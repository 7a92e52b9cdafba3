#include "root_view.h"

#include <QQmlContext>
#include <QQuickItem>
#include <QQuickWindow>

#include "core/l10n/message_lookup.h"
#include "generated/messages.h"
#include "generated/messages_qml.h"
#include "presentation/cashier_login_page/enter_terminal.h"
#include "presentation/core/no_connection_retry.h"
#include "presentation/settings/settings_utils/settings_utils.h"
#include "presentation/splash_page/splash_navigation.h"
#include "presentation/widgets/custom_notification.h"
#include "presentation/widgets/widgets_registration.h"

namespace kelvu {

AppWidget::AppWidget(QObject* parent)
    : QObject(parent),
      m_router(appInjector().get<AppRouter>()),
      m_theme(appInjector().get<AppTheme>()) {
  QQmlEngine::setObjectOwnership(m_router.get(), QQmlEngine::CppOwnership);
  QQmlEngine::setObjectOwnership(m_theme.get(), QQmlEngine::CppOwnership);
  registerMessagesForQml();
  registerWidgetTypes();
  // The messages follow the theme's language, at start and on every change.
  const auto followLanguage = [this] {
    if (l10n::currentLocaleName() == m_theme->locale() && l10n::hasLoaded()) return;
    S::load(m_theme->locale());
    m_toolkitTexts.apply(m_theme->locale());
    if (auto* engine = qobject_cast<QQmlEngine*>(this->parent())) engine->retranslate();
  };
  followLanguage();
  connect(m_theme.get(), &AppTheme::changed, this, followLanguage);
  m_theme->init();
  // After the wipe's own steps: the log-out has replaced the pages by then.
  connect(appInjector().get<StorageHelper>().get(), &StorageHelper::cleared, this,
          &AppWidget::forgetWhatWasStored, Qt::QueuedConnection);
}

void AppWidget::forgetWhatWasStored() {
  m_theme->forgetChosenLanguage();
  if (isCreated<TerminalWatcherBloc>())
    bloc<TerminalWatcherBloc>()->add(terminal_watcher_event::Forgotten{});
  if (isCreated<SyncBloc>()) bloc<SyncBloc>()->add(sync_event::Forgotten{});
  if (isCreated<TerminalLayoutBloc>()) bloc<TerminalLayoutBloc>()->add(terminal_layout_event::Started{});
  if (isCreated<SettingsPageBloc>())
    bloc<SettingsPageBloc>()->add(settings_page_event::Initialized{});
  if (isCreated<PriceTypeBloc>()) {
    bloc<PriceTypeBloc>()->add(price_type_event::Started{});
    bloc<PriceTypeBloc>()->add(price_type_event::LoadedAll{});
  }
  if (isCreated<LocalAuthBloc>()) bloc<LocalAuthBloc>()->add(local_auth_event::StoredDelayRead{});
}

AppWidget::~AppWidget() {
  std::apply([](auto&... blocs) { ((blocs ? blocs->close() : void()), ...); }, m_blocs);
}

void AppWidget::retrySync() {
  auto sync = bloc<SyncBloc>();
  if (m_syncFollower) m_syncFollower->passAskedFor();
  retrySynchronisation(*bloc<TerminalWatcherBloc>(), *sync);
}

void AppWidget::nextPassToldByScreen() {
  if (m_syncFollower) m_syncFollower->passToldElsewhere();
}

void AppWidget::refusalsListedOnScreen(bool listed) {
  if (m_syncFollower) m_syncFollower->setRefusalsListed(listed);
  if (listed) NotificationQueue::instance().removeAbout(CustomNotification::syncTopic());
}

bool AppWidget::followStartUpDecision() {
  return kelvu::followStartUpDecision(bloc<AuthBloc>()->state(), *bloc<LocalAuthBloc>(), *m_router);
}

void AppWidget::enterTerminal() {
  kelvu::enterTerminal(*bloc<LocalAuthBloc>(), *bloc<TerminalWatcherBloc>(), *m_router);
}

void AppWidget::endSession(QQuickItem* from) {
  QPointer<AppWidget> self(this);
  QPointer<QQuickItem> asking(from);
  SettingsUtils::endSession(*bloc<AuthBloc>(), *m_router, [self, asking](const QString& reason) {
    if (self)
      CustomNotification::show(asking ? asking.data() : self->windowItem(),
                               NotificationKind::Error, S::current().errorOccurred(reason));
  });
}

// The first events; the cart watcher and the synchronisation get theirs from their screens.
void AppWidget::sendFirstEvent(BuyersWatcherBloc& b) {
  b.add(buyers_watcher_event::WatchBuyersList{});
}
void AppWidget::sendFirstEvent(CartWatcherBloc&) {}
// The terminal row's layouts go to this view's layout holder.
void AppWidget::sendFirstEvent(TerminalWatcherBloc& b) {
  QPointer<AppWidget> self(this);
  b.handLayoutsTo([self](const QString& categoryLayout, const QString& productLayout) {
    if (!self) return;
    self->bloc<TerminalLayoutBloc>()->add(
        terminal_layout_event::LayoutLoadedFromTerminal{categoryLayout, productLayout});
  });
  b.add(terminal_watcher_event::FetchedTerminalAndStaffData{});
}
void AppWidget::sendFirstEvent(AuthBloc& b) { b.add(auth_event::CheckedAuth{}); }
void AppWidget::sendFirstEvent(SettingsPageBloc& b) { b.add(settings_page_event::Initialized{}); }
void AppWidget::sendFirstEvent(LocalAuthBloc& b) {
  b.add(local_auth_event::Initialized{.locked = true});
}
void AppWidget::sendFirstEvent(ConnectivityBloc& b) { b.add(connectivity_event::Started{}); }
// The price types and the organisation follow every synchronisation.
void AppWidget::sendFirstEvent(SyncBloc& b) {
  // Once the sign-in page shows, the account's session is gone: passes on it would only meet
  // 401 and send the user back to that page in the middle of signing in again, or of the first
  // download. The sales screen starts them again.
  std::weak_ptr<SyncBloc> weakSync = bloc<SyncBloc>();
  connect(m_router->root(), &StackRouter::changed, this, [this, weakSync] {
    const auto* top = m_router->root()->top();
    if (!top || top->name() != QLatin1String(LoginFormRoute::kName)) return;
    if (auto sync = weakSync.lock()) sync->add(sync_event::TimerStopped{});
  });
  QPointer<AppWidget> self(this);
  m_syncFollower = std::make_unique<SyncFollower>(
      &b, bloc<PriceTypeBloc>().get(), bloc<TerminalWatcherBloc>().get(), [self] {
        if (self)
          CustomNotification::show(self->windowItem(), NotificationKind::Warning,
                                   S::current().priceTypesUpdated(),
                                   CustomNotification::syncTopic());
      });
  // A failed pass is a notice, not a cover over the screen: the till goes on selling and the
  // next pass sends what is waiting.
  m_syncFollower->setFailureNotice([self](const NetworkFailure& failure) {
    if (self)
      CustomNotification::show(self->windowItem(), NotificationKind::Error,
                               syncFailureNotice(failure),
                               CustomNotification::syncTopic());
  });
  // What the server refused stays on this till: the cashier hears of it as the pass ends, not
  // only when the log-out will not go.
  m_syncFollower->setRefusalNotice([self](const QString& text) {
    if (self)
      CustomNotification::show(self->windowItem(), NotificationKind::Error, text,
                               CustomNotification::syncTopic());
  });
}
void AppWidget::sendFirstEvent(CategoriesWatcherBloc& b) {
  b.add(categories_watcher_event::FetchedCategoryList{});
}
void AppWidget::sendFirstEvent(TerminalLayoutBloc& b) { b.add(terminal_layout_event::Started{}); }
void AppWidget::sendFirstEvent(PriceTypeBloc& b) {
  connect(&b, &BlocBase::stateChanged, &m_priceTypeFollow, [this] { cartFollowsPriceType(); });
  b.add(price_type_event::Started{});
}

void AppWidget::cartFollowsPriceType() {
  if (!isCreated<CartWatcherBloc>() || !isCreated<PriceTypeBloc>()) return;
  const qint64 selected = bloc<PriceTypeBloc>()->selectedPriceTypeIdOrOwn();
  auto cart = bloc<CartWatcherBloc>();
  // A cart not watched yet takes the selection with its first watch.
  if (cart->buyerId() <= 0 || cart->requestedPriceTypeId() == selected) return;
  cart->changePriceType(selected);
}

QQuickItem* AppWidget::windowItem() const {
  auto* engine = qobject_cast<QQmlApplicationEngine*>(parent());
  if (!engine || engine->rootObjects().isEmpty()) return nullptr;
  auto* window = qobject_cast<QQuickWindow*>(engine->rootObjects().constFirst());
  if (!window) return nullptr;
  const auto items = window->contentItem()->childItems();
  return items.isEmpty() ? nullptr : items.constFirst();
}

bool runRootView(QQmlApplicationEngine& engine) {
  auto* root = new AppWidget(&engine);
  engine.rootContext()->setContextProperty(QStringLiteral("app"), root);
  engine.load(QUrl(QStringLiteral("qrc:/qml/AppWidget.qml")));
  if (engine.rootObjects().isEmpty()) return false;
  if (auto* window = qobject_cast<QQuickWindow*>(engine.rootObjects().constFirst())) {
    // Listed in the taskbar: never a tool or splash window.
    window->setFlags(window->flags() & ~(Qt::Tool | Qt::SplashScreen));
    if (!window->isVisible()) window->show();
  }
  return true;
}

}  // namespace kelvu

#include "moc_root_view.cpp"
