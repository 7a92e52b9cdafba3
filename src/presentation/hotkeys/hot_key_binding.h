#pragma once
// A screen's shortcut in QML: while the binding exists and is active, its key calls the
// binding's `activated` signal. The binding holds the token of its own registration, so a
// screen that goes after a newer screen took the same shortcut leaves the newer one bound.
//
//   import Kelvu.HotKeys
//   HotKeyBinding { action: HotKeyBinding.Print; onActivated: printer.print() }

#include <QObject>
#include <QQmlParserStatus>
#include <memory>

#include "presentation/hotkeys/hot_keys_service.h"

namespace kelvu {

class HotKeyBinding : public QObject, public QQmlParserStatus {
  Q_OBJECT
  Q_INTERFACES(QQmlParserStatus)
  Q_PROPERTY(Action action READ action WRITE setAction NOTIFY actionChanged)
  Q_PROPERTY(bool active READ isActive WRITE setActive NOTIFY activeChanged)
  Q_PROPERTY(bool bound READ isBound NOTIFY boundChanged)
 public:
  enum Action { Print, MakeOrder, LockScreen, ToggleTheme };
  Q_ENUM(Action)

  // Without a service, the registry's one.
  explicit HotKeyBinding(QObject* parent = nullptr);
  HotKeyBinding(std::shared_ptr<HotKeysService> service, QObject* parent = nullptr);
  ~HotKeyBinding() override;

  Action action() const { return m_action; }
  void setAction(Action action);
  bool isActive() const { return m_active; }
  void setActive(bool active);
  bool isBound() const { return m_token.isValid(); }

  void classBegin() override {}
  void componentComplete() override;

  // Registers the QML type (import Kelvu.HotKeys); called once before QML loads.
  static void registerQmlType();

 signals:
  void activated();
  void actionChanged();
  void activeChanged();
  void boundChanged();

 private:
  void update();
  void unbind();
  HotKeysService& service();

  std::shared_ptr<HotKeysService> m_service;
  Action m_action = Print;
  bool m_active = true;
  bool m_complete = false;
  HotKeyToken m_token;
};

}  // namespace kelvu
