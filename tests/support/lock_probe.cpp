#include "support/lock_probe.h"

#include <QAccessible>
#include <QGuiApplication>
#include <QQuickWindow>
#include <QTest>
#include <functional>

#include "application/local_auth/local_auth_bloc.h"
#include "core/injector.h"
#include "infrastructure/datasources/app_database.h"
#include "support/async.h"
#include "support/shell_window.h"

namespace kelvu::test {

namespace {

bool showing(QQuickItem* item) {
  if (!item) return false;
  for (auto* i = item; i; i = i->parentItem())
    if (!i->isVisible() || i->opacity() == 0) return false;
  return true;
}

// Lets what the last input started run to its end: posted events, then the database's queue.
void settle() {
  auto db = appInjector().get<AppDatabase>();
  for (int round = 0; round < 3; ++round) {
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    await(db->run([](db::Connection&) {}));
  }
}

void collectPopups(QQuickItem* item, QStringList& out) {
  for (auto* child : item->childItems()) {
    const QString type = QString::fromLatin1(child->metaObject()->className());
    if (type.startsWith(QLatin1String("QQuickPopupItem")) && child->isVisible()) {
      QString name = child->objectName();
      for (auto* c : child->childItems())
        if (name.isEmpty()) name = c->objectName();
      if (name != QLatin1String("lockCover"))
        // Where it is, not its size: a receipt grows as its pictures arrive.
        out << QStringLiteral("%1 %2 at %3,%4").arg(type, name).arg(child->x()).arg(child->y());
    }
    collectPopups(child, out);
  }
}

// The lock's own items: its cover's popup, and the notices, which lie above it.
bool isTheLocksOwn(const QQuickItem* item, const QQuickItem* cover) {
  for (const QQuickItem* up = item; up; up = up->parentItem()) {
    if (up->objectName() == QLatin1String("kelvuNotificationLayer")) return true;
    if (cover && up->inherits("QQuickPopupItem") && up->isAncestorOf(cover)) return true;
  }
  return item == cover;
}

// The text of every field beneath the lock, with its name; not the drop-downs' own, which show
// their choice (the auto-lock timer's own changes that of its delay).
QString fieldTexts(QQuickWindow* window, const QQuickItem* cover) {
  QStringList out;
  for (QQuickItem* item : allItems(window))
    if ((item->inherits("QQuickTextInput") || item->inherits("QQuickTextEdit")) &&
        !(item->parentItem() && item->parentItem()->inherits("QQuickComboBox")) &&
        !isTheLocksOwn(item, cover))
      out << item->objectName() + u'=' + item->property("text").toString();
  return out.join(u'\n');
}

// Tries everything the accessibility bus lets a client do to an item, on every item beneath the
// lock that the accessibility layer knows: each action, offered or not (Press, Toggle, SetFocus,
// Increase, Decrease, ShowMenu), a new text (what a reader's "set value" does), the cursor, a
// selection and a value. Says what a reader could find or do there: an action offered, a name
// or a text read, a node of the tree, the keyboard focus taken from the lock.
QStringList reachThroughTheBus(QQuickWindow* window, QQuickItem* cover) {
  QStringList faults;
  const QStringList actions{
      QAccessibleActionInterface::pressAction(),    QAccessibleActionInterface::toggleAction(),
      QAccessibleActionInterface::setFocusAction(), QAccessibleActionInterface::increaseAction(),
      QAccessibleActionInterface::decreaseAction(), QAccessibleActionInterface::showMenuAction()};
  int tried = 0;
  for (QQuickItem* item : allItems(window)) {
    if (isTheLocksOwn(item, cover)) continue;
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(item);
    if (!iface || !iface->isValid()) continue;
    ++tried;
    const QString where = QString::fromLatin1(item->metaObject()->className()) + u' ' +
                          item->objectName();
    if (!iface->text(QAccessible::Name).isEmpty() || !iface->text(QAccessible::Value).isEmpty())
      faults << QStringLiteral("reads '%1' beneath the lock: %2")
                    .arg(iface->text(QAccessible::Name) + iface->text(QAccessible::Value), where);
    if (!iface->state().invisible) faults << QStringLiteral("shown beneath the lock: ") + where;
    if (auto* act = iface->actionInterface()) {
      if (!act->actionNames().isEmpty())
        faults << QStringLiteral("offers %1 beneath the lock: %2")
                      .arg(act->actionNames().join(u','), where);
      for (const QString& action : actions) act->doAction(action);
    }
    iface->setText(QAccessible::Value, QStringLiteral("900000"));
    if (auto* text = iface->textInterface()) {
      text->setCursorPosition(0);
      text->setSelection(0, 0, 1);
      text->addSelection(0, 1);
    }
    if (auto* value = iface->valueInterface()) value->setCurrentValue(1);
    if (auto* editable = iface->editableTextInterface())
      editable->insertText(0, QStringLiteral("900000"));
  }
  if (tried == 0) faults << QStringLiteral("nothing beneath the lock was tried");
  // A reader walking the tree from the window meets the lock alone.
  std::function<void(QAccessibleInterface*)> walk = [&](QAccessibleInterface* node) {
    for (int i = 0; i < node->childCount(); ++i) {
      QAccessibleInterface* child = node->child(i);
      if (!child) continue;
      if (auto* item = qobject_cast<QQuickItem*>(child->object());
          item && !isTheLocksOwn(item, cover) && !item->isAncestorOf(cover))
        faults << QStringLiteral("in the tree beneath the lock: %1 '%2'")
                      .arg(QString::fromLatin1(item->metaObject()->className()),
                           child->text(QAccessible::Name));
      walk(child);
    }
  };
  if (QAccessibleInterface* root = QAccessible::queryAccessibleInterface(window)) walk(root);
  if (QQuickItem* focus = window->activeFocusItem(); focus && !isTheLocksOwn(focus, cover))
    faults << QStringLiteral("the keyboard focus left the lock for ") +
                  QString::fromLatin1(focus->metaObject()->className()) + u' ' +
                  focus->objectName();
  return faults;
}

}  // namespace

const char* lockWayName(LockWay way) {
  switch (way) {
    case LockWay::button:
      return "the lock button";
    case LockWay::hotkey:
      return "the lock hotkey";
    case LockWay::timer:
      return "the auto-lock timer";
  }
  return "";
}

QString openOnScreen(ShellWindow& window) {
  QStringList out;
  collectPopups(window.window()->contentItem(), out);
  out << QStringLiteral("routes: ") + window.app().router()->currentNames().join(u' ');
  out << QStringLiteral("dark: ") +
             (window.app().theme()->isDarkTheme() ? QStringLiteral("yes") : QStringLiteral("no"));
  return out.join(u'\n');
}

QString storedState(ShellWindow& window) {
  QStringList out;
  const QStringList tables{"orders",  "orders_products", "order_payment_methods", "cart_items",
                           "carts",   "clients",         "client_transactions",   "staff_members",
                           "sessions"};
  for (const auto& table : tables) {
    const auto rows = await(appInjector().get<AppDatabase>()->run([table](db::Connection& c) {
      return c.select(QStringLiteral("SELECT * FROM ") + table + QStringLiteral(" ORDER BY rowid"));
    }));
    for (const auto& row : rows) {
      QStringList fields;
      for (auto it = row.begin(); it != row.end(); ++it)
        fields << it.key() + u'=' + it.value().toString();
      out << table + u' ' + fields.join(u',');
    }
  }
  Q_UNUSED(window);
  return out.join(u'\n');
}

QString pokeThroughTheLock(ShellWindow& window, LockWay way, const QList<QQuickItem*>& targets,
                           const QString& pin) {
  auto lock = window.app().bloc<LocalAuthBloc>();
  QList<QPointer<QQuickItem>> aims;
  QList<QPointF> points;
  for (auto* t : targets) {
    aims << t;
    points << (t ? t->mapToScene(QPointF(t->width() / 2, t->height() / 2)) : QPointF());
  }
  settle();
  const QString stored = storedState(window);
  const QString open = openOnScreen(window);
  QQuickWindow* w = window.window();
  const QString typed = fieldTexts(w, window.find(QStringLiteral("lockCover")));

  switch (way) {
    case LockWay::button: {
      // The button sits under the open dialog, out of the pointer's reach; its action is
      // what it would do.
      auto* button = window.find(QStringLiteral("lockButton"));
      if (!button) return QStringLiteral("no lock button");
      QMetaObject::invokeMethod(button, "clicked");
      break;
    }
    case LockWay::hotkey:
      QTest::keyClick(w, Qt::Key_K, Qt::MetaModifier);
      break;
    case LockWay::timer:
      lock->timerChanged(1);
      emit qApp->applicationStateChanged(Qt::ApplicationInactive);
      break;
  }
  if (!waitUntil([&] { return lock->isLocked() && showing(window.find("lockPad")); }))
    return QStringLiteral("the till did not lock by ") + QString::fromLatin1(lockWayName(way));
  if (way == LockWay::timer) emit qApp->applicationStateChanged(Qt::ApplicationActive);
  QQuickItem* cover = window.find(QStringLiteral("lockCover"));
  // The lock puts the keyboard into its PIN field once shown.
  waitUntil([&] { return w->activeFocusItem() && cover->isAncestorOf(w->activeFocusItem()); });
  QStringList faults;

  // A screen reader first: everything the accessibility bus offers, on everything beneath.
  QAccessible::setActive(true);
  faults << reachThroughTheBus(w, cover);
  settle();

  for (const auto& p : points)
    if (!p.isNull()) QTest::mouseClick(w, Qt::LeftButton, {}, p.toPoint());
  // A second round, at whatever a first click could have opened.
  for (const auto& p : points)
    if (!p.isNull()) QTest::mouseClick(w, Qt::LeftButton, {}, p.toPoint());
  for (const auto key : {Qt::Key_Escape, Qt::Key_Return, Qt::Key_Space, Qt::Key_Tab})
    QTest::keyClick(w, key);
  for (const QChar c : QStringLiteral("4780000000001")) QTest::keyClick(w, c.toLatin1());
  QTest::keyClick(w, Qt::Key_Return);
  QTest::keyClick(w, Qt::Key_Return, Qt::ControlModifier);
  QTest::keyClick(w, Qt::Key_Return, Qt::ShiftModifier);
  QTest::keyClick(w, Qt::Key_T, Qt::MetaModifier);
  QTest::keyClick(w, Qt::Key_P, Qt::ControlModifier);
  settle();

  if (!lock->isLocked()) faults << QStringLiteral("the lock came off without the PIN");
  if (const auto now = fieldTexts(w, cover); now != typed)
    faults << QStringLiteral("typed while locked:\n") + now + QStringLiteral("\nbefore:\n") +
                  typed;
  if (const auto now = storedState(window); now != stored)
    faults << QStringLiteral("stored while locked:\n") + now;
  if (const auto now = openOnScreen(window); now != open)
    faults << QStringLiteral("on screen while locked:\n") + now + QStringLiteral("\nbefore:\n") +
                  open;

  // The digits of the scan filled the pad; cleared, the PIN opens the lock. The keys are the
  // lock's own: a PIN change dialog beneath has keys of the same names.
  QQuickItem* pad = window.find(QStringLiteral("lockPad"));
  const auto padKey = [pad](const QString& name) -> QQuickItem* {
    std::function<QQuickItem*(QQuickItem*)> within = [&](QQuickItem* item) -> QQuickItem* {
      for (QQuickItem* child : item->childItems()) {
        if (child->objectName() == name) return child;
        if (QQuickItem* found = within(child)) return found;
      }
      return nullptr;
    };
    return pad ? within(pad) : nullptr;
  };
  auto* clear = padKey(QStringLiteral("pinKey_clear"));
  if (!clear) return QStringLiteral("no clear key on the pad");
  window.click(clear);
  for (const QChar d : pin) {
    auto* key = padKey(QStringLiteral("pinKey_") + d);
    if (!key) return QStringLiteral("no key ") + d + QStringLiteral(" on the pad");
    window.click(key);
  }
  if (!waitUntil([&] { return !lock->isLocked() && !showing(window.find("lockCover")); }))
    faults << QStringLiteral("the PIN did not open the lock");
  settle();
  if (const auto now = storedState(window); now != stored)
    faults << QStringLiteral("stored after the PIN:\n") + now;
  if (const auto now = fieldTexts(w, cover); now != typed)
    faults << QStringLiteral("typed after the PIN:\n") + now + QStringLiteral("\nbefore:\n") +
                  typed;
  if (const auto now = openOnScreen(window); now != open)
    faults << QStringLiteral("on screen after the PIN:\n") + now + QStringLiteral("\nbefore:\n") +
                  open;
  return faults.join(u'\n');
}

}  // namespace kelvu::test
