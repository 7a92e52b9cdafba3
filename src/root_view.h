#pragma once
// The root of the user interface: the theme, the router and the eleven long-lived state
// holders that every screen can look up. A holder is made, and sent its first event, when a
// view first asks for it, and closed when the root view goes.

#include <QObject>
#include <QQmlApplicationEngine>
#include <QQmlEngine>
#include <memory>
#include <tuple>

#include "application/auth/auth_bloc.h"
#include "application/buyers_watcher/buyers_watcher_bloc.h"
#include "application/cart_watcher/cart_watcher_bloc.h"
#include "application/categories_watcher/categories_watcher_bloc.h"
#include "application/connectivity/connectivity_bloc.h"
#include "application/local_auth/local_auth_bloc.h"
#include "application/price_type/price_type_bloc.h"
#include "application/settings_page/settings_page_bloc.h"
#include "application/sync/sync_bloc.h"
#include "application/terminal_layout/terminal_layout_bloc.h"
#include "application/terminal_watcher/terminal_watcher_bloc.h"
#include "core/injector.h"
#include "presentation/core/sync_followers.h"
#include "presentation/core/toolkit_translations.h"
#include "presentation/router/app_router.h"
#include "run_root_view.h"
#include "theme.h"

class QQuickItem;

namespace kelvu {

class AppWidget : public QObject {
  Q_OBJECT
  Q_PROPERTY(kelvu::AppTheme* theme READ theme CONSTANT)
  Q_PROPERTY(kelvu::AppRouter* router READ router CONSTANT)
  Q_PROPERTY(kelvu::BuyersWatcherBloc* buyersWatcherBloc READ buyersWatcherBloc CONSTANT)
  Q_PROPERTY(kelvu::CartWatcherBloc* cartWatcherBloc READ cartWatcherBloc CONSTANT)
  Q_PROPERTY(kelvu::TerminalWatcherBloc* terminalWatcherBloc READ terminalWatcherBloc CONSTANT)
  Q_PROPERTY(QObject* authBloc READ authBloc CONSTANT)
  Q_PROPERTY(kelvu::SettingsPageBloc* settingsPageBloc READ settingsPageBloc CONSTANT)
  Q_PROPERTY(QObject* localAuthBloc READ localAuthBloc CONSTANT)
  Q_PROPERTY(kelvu::ConnectivityBloc* connectivityBloc READ connectivityBloc CONSTANT)
  Q_PROPERTY(kelvu::SyncBloc* syncBloc READ syncBloc CONSTANT)
  Q_PROPERTY(
      kelvu::CategoriesWatcherBloc* categoriesWatcherBloc READ categoriesWatcherBloc CONSTANT)
  Q_PROPERTY(kelvu::TerminalLayoutBloc* terminalLayoutBloc READ terminalLayoutBloc CONSTANT)
  Q_PROPERTY(kelvu::PriceTypeBloc* priceTypeBloc READ priceTypeBloc CONSTANT)
 public:
  // Takes the router and a new theme from the registry and starts reading the stored theme.
  explicit AppWidget(QObject* parent = nullptr);
  ~AppWidget() override;

  AppTheme* theme() const { return m_theme.get(); }
  AppRouter* router() const { return m_router.get(); }

  // The holder, made and sent its first event on the first call.
  template <typename T>
  std::shared_ptr<T> bloc() {
    auto& slot = std::get<std::shared_ptr<T>>(m_blocs);
    if (!slot) {
      // The layout holder works with this view's terminal watcher, not a new one.
      if constexpr (std::is_same_v<T, TerminalLayoutBloc>)
        slot =
            appInjector().get<T, std::shared_ptr<TerminalWatcherBloc>>(bloc<TerminalWatcherBloc>());
      else
        slot = appInjector().get<T>();
      QQmlEngine::setObjectOwnership(slot.get(), QQmlEngine::CppOwnership);
      sendFirstEvent(*slot);
    }
    return slot;
  }
  // Whether a view has asked for the holder yet.
  template <typename T>
  bool isCreated() const {
    return std::get<std::shared_ptr<T>>(m_blocs) != nullptr;
  }

  BuyersWatcherBloc* buyersWatcherBloc() { return bloc<BuyersWatcherBloc>().get(); }
  CartWatcherBloc* cartWatcherBloc() { return bloc<CartWatcherBloc>().get(); }
  TerminalWatcherBloc* terminalWatcherBloc() { return bloc<TerminalWatcherBloc>().get(); }
  QObject* authBloc() { return bloc<AuthBloc>().get(); }
  SettingsPageBloc* settingsPageBloc() { return bloc<SettingsPageBloc>().get(); }
  QObject* localAuthBloc() { return bloc<LocalAuthBloc>().get(); }
  ConnectivityBloc* connectivityBloc() { return bloc<ConnectivityBloc>().get(); }
  SyncBloc* syncBloc() { return bloc<SyncBloc>().get(); }
  CategoriesWatcherBloc* categoriesWatcherBloc() { return bloc<CategoriesWatcherBloc>().get(); }
  TerminalLayoutBloc* terminalLayoutBloc() { return bloc<TerminalLayoutBloc>().get(); }
  PriceTypeBloc* priceTypeBloc() { return bloc<PriceTypeBloc>().get(); }

  // The no-connection cover's Retry.
  Q_INVOKABLE void retrySync();
  // A screen that asked for the next pass tells its outcome itself (the log-out dialog): no
  // notice tells it again.
  Q_INVOKABLE void nextPassToldByScreen();
  // A screen that lists what the back office refused (the log-out dialog) opens or closes: while
  // it shows, refusals are not told by notices over it, and the notice about the
  // synchronisation that stands when it opens goes.
  Q_INVOKABLE void refusalsListedOnScreen(bool listed);
  // The splash page: opens what the start-up decision asks for; false while there is none.
  Q_INVOKABLE bool followStartUpDecision();
  // A correct PIN on the cashier login: unlocked, on to the terminal.
  Q_INVOKABLE void enterTerminal();
  // Ends the session cashier's session and returns to the cashier login. A failure is told in a
  // notice about `from`, the control that asked (the passcode lock's own, under the lock).
  Q_INVOKABLE void endSession(QQuickItem* from = nullptr);

  // A wipe emptied the settings, and the database before them: the holders made so far read
  // them again or let go of what they held, so that no screen shows, or writes back, what the
  // till no longer holds.
  void forgetWhatWasStored();

 private:
  void sendFirstEvent(BuyersWatcherBloc& b);
  void sendFirstEvent(CartWatcherBloc& b);
  void sendFirstEvent(TerminalWatcherBloc& b);
  void sendFirstEvent(AuthBloc& b);
  void sendFirstEvent(SettingsPageBloc& b);
  void sendFirstEvent(LocalAuthBloc& b);
  void sendFirstEvent(ConnectivityBloc& b);
  void sendFirstEvent(SyncBloc& b);
  void sendFirstEvent(CategoriesWatcherBloc& b);
  void sendFirstEvent(TerminalLayoutBloc& b);
  void sendFirstEvent(PriceTypeBloc& b);
  // The cart sells at the selected price type, also when the selection falls back to the
  // products' own prices because its price type is gone.
  void cartFollowsPriceType();
  // An item of the root window, through which notices find it; null without a window.
  QQuickItem* windowItem() const;

  std::shared_ptr<AppRouter> m_router;
  std::shared_ptr<AppTheme> m_theme;
  ToolkitTranslations m_toolkitTexts;
  std::tuple<std::shared_ptr<BuyersWatcherBloc>, std::shared_ptr<CartWatcherBloc>,
             std::shared_ptr<TerminalWatcherBloc>, std::shared_ptr<AuthBloc>,
             std::shared_ptr<SettingsPageBloc>, std::shared_ptr<LocalAuthBloc>,
             std::shared_ptr<ConnectivityBloc>, std::shared_ptr<SyncBloc>,
             std::shared_ptr<CategoriesWatcherBloc>, std::shared_ptr<TerminalLayoutBloc>,
             std::shared_ptr<PriceTypeBloc>>
      m_blocs;
  // Made with the synchronisation; goes before the holders it follows.
  std::unique_ptr<SyncFollower> m_syncFollower;
  // Holds the cart's following of the selected price type; goes before the holders.
  QObject m_priceTypeFollow;
};

}  // namespace kelvu
