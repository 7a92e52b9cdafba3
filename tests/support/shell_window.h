#pragma once
// The real root view in a window, over the production registry with fakes for the machine:
// an in-memory secret store, a settable reachability, terminal theme, printers and
// synchronisation.

#include <QHash>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <memory>

#include "application/connectivity/reachability_client.h"
#include "root_view.h"
#include "support/in_memory_secure_store.h"
#include "support/shell_fakes.h"

namespace kelvu::test {

struct ShellFakes {
  std::shared_ptr<InMemorySecureStore> secureStore = std::make_shared<InMemorySecureStore>();
  std::shared_ptr<FakeReachabilityClient> reachability = std::make_shared<FakeReachabilityClient>();
  std::shared_ptr<FakeTerminalThemeModeSource> terminals =
      std::make_shared<FakeTerminalThemeModeSource>();
  std::shared_ptr<FakePrinterListing> printers = std::make_shared<FakePrinterListing>();
  // Runs each synchronisation; succeeds when unset.
  SyncRunner sync;
  // Send one order, customer or shift again; succeed when unset.
  Resender resendOrder;
  Resender resendClient;
  Resender resendShift;
  // What the next synchronisation found refused (ids), reported by that pass only, however it
  // ends.
  QStringList refusedOrders;
  QStringList refusedClients;
  QStringList refusedShifts;
  // What a successful synchronisation's update check reports.
  AboutSyncDataEntity checkUpdates;
  // The organisation row the last synchronisation was given.
  std::optional<LOrganization> syncedOrganization;
  // Where the database goes, in place of the documents folder.
  std::shared_ptr<QTemporaryDir> documents = std::make_shared<QTemporaryDir>();
  // The splash page decides where the application goes; off, it stays on the splash page.
  bool decideStartUp = false;
};

// The ids a terminal that a cashier has signed in to keeps in its settings: organisation 1
// "Shop", terminal 5 "Till 5" and cashier 7 "Ann Lee"; the auto-lock is off.
QHash<QString, QString> signedInTerminalSettings();
// Writes the rows those ids name into the registry's database, and sets it up for that till.
void seedSignedInTerminal();

// Resets the process registry, configures it as production does, then puts the fakes in.
void configureShellRegistry(ShellFakes& fakes);

// Whether the item is where it stays: no stack around it still pushing or popping, no popup
// around it still running its enter transition, and the window's layouts polished. For
// waitUntil, before a click or a picture, in place of waiting for transitions a fixed time.
bool inPlace(const QQuickItem* item);

// Whether a click at the item's centre reaches it: it is in place, and no modal popup that it
// is not part of (nor one still closing) lies over the window.
bool reachable(const QQuickItem* item);
// Every item of the window, depth first from its root item, so that the overlay with its popups
// and dialogs is included.
QList<QQuickItem*> allItems(QQuickWindow* window);

// The control that a press at the item's centre would go to in its place, one lying over it
// there (a notice's close button for the notice's few seconds), or null when the press reaches
// the item, a part of it or the control it is part of.
QQuickItem* pressTakenFrom(const QQuickItem* item);

class ShellWindow {
 public:
  explicit ShellWindow(ShellFakes& fakes);
  ~ShellWindow();

  // Loads the root view; false when it failed to load.
  bool load();
  AppWidget& app() { return *m_app; }
  QQmlApplicationEngine& engine() { return *m_engine; }
  // Makes an object from QML text in the root view's context (so it sees `app`); an item is
  // laid over the whole window. Null, with the errors as test failures, when it fails.
  QObject* create(const QByteArray& qml);
  QQuickWindow* window() const { return m_window; }
  // The first item with this object name, or null.
  QQuickItem* find(const QString& objectName) const;
  // A visible item with this object name whose text is shown, or null.
  bool showsText(const QString& text) const;
  // The first item of that name that is on screen (others of the name may be hidden), or null.
  QQuickItem* shownItem(const QString& objectName) const;
  // Clicks at the centre of the item.
  void click(QQuickItem* item);
  // The popup (a dialog, sheet, drawer or menu) with this object name that is shown in the
  // window, or null. Popups are not items: find() does not see them.
  QObject* shownPopup(const QString& objectName) const;

 private:
  std::unique_ptr<QQmlApplicationEngine> m_engine;
  AppWidget* m_app = nullptr;
  QQuickWindow* m_window = nullptr;
};

}  // namespace kelvu::test
