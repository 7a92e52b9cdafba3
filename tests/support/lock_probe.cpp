#include "support/lock_probe.h"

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
  QWindow* w = window.window();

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

  QStringList faults;
  if (!lock->isLocked()) faults << QStringLiteral("the lock came off without the PIN");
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
  if (const auto now = openOnScreen(window); now != open)
    faults << QStringLiteral("on screen after the PIN:\n") + now + QStringLiteral("\nbefore:\n") +
                  open;
  return faults.join(u'\n');
}

}  // namespace kelvu::test
