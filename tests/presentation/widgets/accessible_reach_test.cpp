// ctest-label: ui
// What a screen reader or a desktop test tool can do to a control through the accessibility
// layer, for every kind of control and every place it can be: what a pointer could do there,
// and nothing where a pointer could not. A screen cover goes further: what it covers is not in
// the tree and says nothing.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QQuickWindow>
#include <functional>

#include "presentation/widgets/accessible_reach.h"
#include "presentation/widgets/widgets_registration.h"
#include "support/async.h"
#include "support/still.h"

using namespace kelvu;

namespace {

QQuickItem* findIn(QQuickItem* from, const QString& name) {
  if (!from) return nullptr;
  for (QQuickItem* child : from->childItems()) {
    if (child->objectName() == name) return child;
    if (QQuickItem* deeper = findIn(child, name)) return deeper;
  }
  return nullptr;
}

const QStringList kControls{"button",   "checkable", "pressArea",    "plainItem",
                            "row",      "field",     "readOnlyField", "secretField"};
const QStringList kActions{
    QAccessibleActionInterface::pressAction(),    QAccessibleActionInterface::toggleAction(),
    QAccessibleActionInterface::setFocusAction(), QAccessibleActionInterface::increaseAction(),
    QAccessibleActionInterface::decreaseAction(), QAccessibleActionInterface::showMenuAction()};

class AccessibleReachTest : public ::testing::Test {
 protected:
  void SetUp() override {
    QAccessible::setActive(true);
    registerWidgetTypes();
    view = std::make_unique<QQuickView>();
    view->setSource(QUrl(QStringLiteral("qrc:/tests/support/ReachPage.qml")));
    for (const auto& error : view->errors()) ADD_FAILURE() << error.toString().toStdString();
    ASSERT_TRUE(view->rootObject());
    view->show();
    ASSERT_TRUE(test::waitUntil([&] { return view->isExposed(); }));
    test::waitStill(view.get());
  }
  void TearDown() override {
    ScreenCover::instance().set(nullptr);
    view.reset();
  }

  QQuickItem* set(const char* name) {
    // Popups hang on the window's popup layer, beside the page.
    auto* found = findIn(view->contentItem(), QString::fromLatin1(name));
    if (!found) ADD_FAILURE() << "no set " << name;
    return found;
  }
  QObject* popup(const char* name) {
    return view->rootObject()->findChild<QObject*>(QString::fromLatin1(name));
  }
  void open(const char* name) {
    QObject* p = popup(name);
    QMetaObject::invokeMethod(p, "open");
    ASSERT_TRUE(test::waitUntil([&] { return p->property("opened").toBool(); })) << name;
  }
  void close(const char* name) {
    QObject* p = popup(name);
    QMetaObject::invokeMethod(p, "close");
    ASSERT_TRUE(test::waitUntil([&] { return !p->property("visible").toBool(); })) << name;
  }

  // What the controls of `set` are and say: their texts, the set's counts and where the focus
  // is, as one text.
  QString snapshot(QQuickItem* controls) {
    QStringList out{QStringLiteral("presses %1, toggles %2")
                        .arg(controls->property("presses").toInt())
                        .arg(controls->property("toggles").toInt())};
    for (const char* field : {"field", "readOnlyField", "secretField"}) {
      QQuickItem* f = findIn(controls, QString::fromLatin1(field));
      out << QStringLiteral("%1 '%2' cursor %3 selected %4")
                 .arg(field, f->property("text").toString())
                 .arg(f->property("cursorPosition").toInt())
                 .arg(f->property("selectedText").toString());
    }
    QQuickItem* focus = view->activeFocusItem();
    out << QStringLiteral("focus in the set: %1")
               .arg(focus && controls->isAncestorOf(focus) ? "yes" : "no");
    return out.join(u'\n');
  }

  // Every call the accessibility layer offers a reader to act on the controls of `set`, each
  // tried whether offered or not: every action, a new text, the cursor, a selection and a
  // value. Returns the actions they offered, one line each.
  QStringList tryEverything(QQuickItem* controls, const QString& text = QStringLiteral("777")) {
    QStringList offered;
    for (const QString& name : kControls) {
      QQuickItem* control = findIn(controls, name);
      QAccessibleInterface* iface = control ? QAccessible::queryAccessibleInterface(control) : nullptr;
      if (!iface) {
        ADD_FAILURE() << "no accessible " << name.toStdString();
        continue;
      }
      if (auto* actions = iface->actionInterface()) {
        if (!actions->actionNames().isEmpty())
          offered << name + QStringLiteral(": ") + actions->actionNames().join(u',');
        for (const QString& action : kActions) actions->doAction(action);
      }
      iface->setText(QAccessible::Value, text);
      if (auto* texts = iface->textInterface()) {
        texts->setCursorPosition(0);
        texts->setSelection(0, 0, 1);
        texts->addSelection(0, 1);
      }
      if (auto* value = iface->valueInterface()) value->setCurrentValue(5);
      if (auto* editable = iface->editableTextInterface()) editable->replaceText(0, 1, text);
    }
    test::waitIdle();
    return offered;
  }

  // The object names of the items a reader meets walking the tree down from the window, as it
  // does, that lie in `set`.
  QStringList metIn(QQuickItem* set) {
    QStringList met;
    std::function<void(QAccessibleInterface*)> walk = [&](QAccessibleInterface* node) {
      for (int i = 0; i < node->childCount(); ++i) {
        QAccessibleInterface* child = node->child(i);
        if (auto* item = qobject_cast<QQuickItem*>(child->object()); item && set->isAncestorOf(item))
          met << item->objectName();
        walk(child);
      }
    };
    walk(QAccessible::queryAccessibleInterface(view.get()));
    return met;
  }
  // Every control of the set says it is not shown and gives no name or text.
  void expectSaysNothing(QQuickItem* set) {
    for (const QString& name : kControls) {
      QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(findIn(set, name));
      EXPECT_TRUE(iface->state().invisible) << name.toStdString();
      EXPECT_FALSE(iface->state().focusable) << name.toStdString();
      EXPECT_EQ(iface->text(QAccessible::Name), "") << name.toStdString();
      EXPECT_EQ(iface->text(QAccessible::Value), "") << name.toStdString();
      if (auto* texts = iface->textInterface())
        EXPECT_EQ(texts->text(0, texts->characterCount()), "") << name.toStdString();
    }
  }

  std::unique_ptr<QQuickView> view;
};

// Free, or beside a layer laid over its neighbour, every control takes what a reader does to
// it; hidden, disabled or under a layer laid over its panel or its row, none offers or takes
// anything.
TEST_F(AccessibleReachTest, AControlTakesWhatAReaderDoesOnlyWhereAPointerCouldReachIt) {
  for (const char* place : {"free", "besideLayer"}) {
    SCOPED_TRACE(place);
    QQuickItem* controls = set(place);
    const QString before = snapshot(controls);
    EXPECT_EQ(tryEverything(controls).size(), kControls.size()) << "each offers an action";
    // The button, the press area, the plain item and the row once each, the checkable button
    // by its press and its toggle; the field takes the new text, the read-only and the secret
    // one do not.
    EXPECT_EQ(controls->property("presses").toInt(), 4);
    EXPECT_EQ(controls->property("toggles").toInt(), 1);
    EXPECT_EQ(findIn(controls, "field")->property("text").toString(), "777");
    EXPECT_EQ(findIn(controls, "readOnlyField")->property("text").toString(), "fixed");
    EXPECT_EQ(findIn(controls, "secretField")->property("text").toString(), "1234");
    EXPECT_NE(snapshot(controls), before);
  }

  for (const char* place :
       {"hidden", "inHiddenPanel", "inDisabledPanel", "underLayer", "underRowLayer"}) {
    SCOPED_TRACE(place);
    QQuickItem* controls = set(place);
    const QString was = snapshot(controls);
    EXPECT_EQ(tryEverything(controls), QStringList{});
    EXPECT_EQ(snapshot(controls), was);
  }
}

// A text set by a reader is one the keyboard could type: the field's validator and length hold.
TEST_F(AccessibleReachTest, ATextSetByAReaderObeysTheFieldsRules) {
  QQuickItem* field = findIn(set("free"), "field");
  QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(field);
  ASSERT_TRUE(iface);
  for (const char* refused : {"abc", "-5", "1234567"}) {
    iface->setText(QAccessible::Value, QString::fromLatin1(refused));
    EXPECT_EQ(field->property("text").toString(), "12") << refused;
  }
  iface->setText(QAccessible::Value, "123456");
  EXPECT_EQ(field->property("text").toString(), "123456");
  EXPECT_EQ(iface->text(QAccessible::Value), "123456");
}

// A modal popup takes every press beneath it: only its own controls act.
TEST_F(AccessibleReachTest, UnderAModalPopupOnlyItsOwnControlsAct) {
  ASSERT_NO_FATAL_FAILURE(open("modal"));
  QQuickItem* free = set("free");
  const QString was = snapshot(free);
  EXPECT_EQ(tryEverything(free), QStringList{});
  EXPECT_EQ(snapshot(free), was);

  QQuickItem* inModal = set("inModal");
  EXPECT_EQ(tryEverything(inModal).size(), kControls.size());
  EXPECT_EQ(inModal->property("presses").toInt(), 4);
  EXPECT_EQ(findIn(inModal, "field")->property("text").toString(), "777");
  ASSERT_NO_FATAL_FAILURE(close("modal"));
  EXPECT_EQ(tryEverything(free).size(), kControls.size()) << "free again once it closed";
}

// Under a screen cover, a reader finds only the cover in the window: what lies beneath is out of
// the tree, says it is not shown, gives no name or text and takes nothing, while the cover's own
// controls act. Lifted, all is as before.
TEST_F(AccessibleReachTest, UnderAScreenCoverAReaderMeetsOnlyTheCover) {
  ASSERT_NO_FATAL_FAILURE(open("coverPopup"));
  auto* cover = popup("coverPopup")->property("contentItem").value<QQuickItem*>();
  ASSERT_TRUE(cover);
  ScreenCover::instance().set(cover);

  // Walking the tree down from the window, as a reader does.
  QStringList met;
  std::function<void(QAccessibleInterface*)> walk = [&](QAccessibleInterface* node) {
    for (int i = 0; i < node->childCount(); ++i) {
      QAccessibleInterface* child = node->child(i);
      if (auto* item = qobject_cast<QQuickItem*>(child->object());
          item && item != cover->parentItem() && !cover->isAncestorOf(item))
        met << item->objectName() + u' ' + child->text(QAccessible::Name);
      walk(child);
    }
  };
  QAccessibleInterface* window = QAccessible::queryAccessibleInterface(view.get());
  ASSERT_TRUE(window);
  walk(window);
  EXPECT_EQ(met, QStringList{}) << "met beneath the cover";

  QQuickItem* free = set("free");
  expectSaysNothing(free);
  const QString was = snapshot(free);
  EXPECT_EQ(tryEverything(free), QStringList{});
  EXPECT_EQ(snapshot(free), was);

  QQuickItem* inCover = set("inCover");
  EXPECT_EQ(tryEverything(inCover).size(), kControls.size());
  EXPECT_EQ(inCover->property("presses").toInt(), 4);

  ScreenCover::instance().set(nullptr);
  ASSERT_NO_FATAL_FAILURE(close("coverPopup"));
  EXPECT_EQ(QAccessible::queryAccessibleInterface(findIn(free, "field"))->text(QAccessible::Value),
            "12");
  EXPECT_EQ(tryEverything(free).size(), kControls.size());
  EXPECT_EQ(free->property("presses").toInt(), 4);
}

// A page left behind is not there for a reader either: a stacked page under the one in front,
// with the popup it opened, and the page under a sheet that stands in front as a page of its own.
// A reader meets none of it in the tree; it says it is not shown, gives no text and takes nothing,
// while the page in front acts. Back in front, a page is heard again.
TEST_F(AccessibleReachTest, APageLeftBehindIsNotThereForAReader) {
  ASSERT_NO_FATAL_FAILURE(open("lowerPagePopup"));
  const auto leftBehind = [&](QQuickItem* controls) {
    EXPECT_EQ(metIn(controls), QStringList{});
    expectSaysNothing(controls);
    const QString was = snapshot(controls);
    EXPECT_EQ(tryEverything(controls), QStringList{});
    EXPECT_EQ(snapshot(controls), was);
  };
  const auto inFront = [&](QQuickItem* controls) {
    EXPECT_FALSE(metIn(controls).isEmpty());
    const int presses = controls->property("presses").toInt();
    EXPECT_EQ(tryEverything(controls).size(), kControls.size());
    EXPECT_EQ(controls->property("presses").toInt(), presses + 4);
  };
  for (const char* behind : {"onLowerPage", "inLowerPagePopup"}) {
    SCOPED_TRACE(behind);
    leftBehind(set(behind));
  }
  inFront(set("onFrontPage"));

  QMetaObject::invokeMethod(view->rootObject(), "popStack");
  inFront(set("onLowerPage"));
  inFront(set("inLowerPagePopup"));
  ASSERT_NO_FATAL_FAILURE(close("lowerPagePopup"));

  ASSERT_NO_FATAL_FAILURE(open("frontSheet"));
  {
    SCOPED_TRACE("under the front sheet");
    leftBehind(set("free"));
    leftBehind(set("onLowerPage"));
  }
  inFront(set("onFrontSheet"));
  ASSERT_NO_FATAL_FAILURE(close("frontSheet"));
  inFront(set("free"));
}

}  // namespace

namespace {

// A list and a wide strip, each with its scroll bar, in a window of their own.
std::unique_ptr<QQuickWindow> scrollingWindow(QQmlEngine& engine) {
  QQmlComponent component(&engine);
  component.setData(R"(
      import QtQuick
      import QtQuick.Controls
      Window {
          width: 400
          height: 300
          visible: true
          ListView {
              objectName: "list"
              width: 200
              height: 200
              clip: true
              model: 40
              delegate: Text { text: "Row " + modelData; height: 25 }
              ScrollBar.vertical: ScrollBar { objectName: "listBar" }
          }
          Flickable {
              objectName: "strip"
              x: 220
              width: 160
              height: 100
              contentWidth: 640
              contentHeight: 100
              ScrollBar.horizontal: ScrollBar { objectName: "stripBar" }
          }
      })",
                    QUrl());
  auto* window = qobject_cast<QQuickWindow*>(component.create());
  if (!window) ADD_FAILURE() << component.errorString().toStdString();
  return std::unique_ptr<QQuickWindow>(window);
}

}  // namespace

// A reader scrolls a view by its scroll bar: Increase and Decrease move the view a step each way,
// a value set moves it there, and neither goes past either end.
TEST(ScrollBarAccessibility, IncreaseDecreaseAndAValueMoveTheView) {
  registerWidgetTypes();
  QQmlEngine engine;
  auto window = scrollingWindow(engine);
  ASSERT_TRUE(window);
  ASSERT_TRUE(test::waitUntil([&] { return window->isExposed(); }));
  // Switched on after the controls were made, as when a reader starts after the till.
  QAccessible::setActive(true);
  struct Case {
    const char* view;
    const char* bar;
    const char* offset;  // the view's content position the bar moves
    qreal end;           // the greatest offset: the content less the view
  };
  for (const Case c : {Case{"list", "listBar", "contentY", 40 * 25 - 200},
                       Case{"strip", "stripBar", "contentX", 640 - 160}}) {
    SCOPED_TRACE(c.bar);
    auto* view = window->findChild<QQuickItem*>(QString::fromLatin1(c.view));
    auto* bar = window->findChild<QQuickItem*>(QString::fromLatin1(c.bar));
    ASSERT_TRUE(view && bar);
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(bar);
    ASSERT_TRUE(iface);
    EXPECT_EQ(iface->role(), QAccessible::ScrollBar);
    QAccessibleActionInterface* actions = iface->actionInterface();
    ASSERT_TRUE(actions);
    ASSERT_TRUE(actions->actionNames().contains(QAccessibleActionInterface::increaseAction()));
    const auto offset = [&] { return view->property(c.offset).toReal(); };

    actions->doAction(QAccessibleActionInterface::increaseAction());
    EXPECT_GT(offset(), 0) << "a step on";
    const qreal step = offset();
    actions->doAction(QAccessibleActionInterface::increaseAction());
    EXPECT_NEAR(offset(), 2 * step, 1);
    actions->doAction(QAccessibleActionInterface::decreaseAction());
    EXPECT_NEAR(offset(), step, 1) << "a step back";

    QAccessibleValueInterface* value = iface->valueInterface();
    ASSERT_TRUE(value);
    value->setCurrentValue(value->maximumValue());
    EXPECT_NEAR(offset(), c.end, 1) << "at the end";
    EXPECT_NEAR(value->currentValue().toReal(), value->maximumValue().toReal(), 1e-6);
    for (int i = 0; i < 3; ++i) actions->doAction(QAccessibleActionInterface::increaseAction());
    EXPECT_NEAR(offset(), c.end, 1) << "not past the end";
    value->setCurrentValue(-1.0);
    EXPECT_NEAR(offset(), 0, 1) << "not before the start";
    actions->doAction(QAccessibleActionInterface::decreaseAction());
    EXPECT_NEAR(offset(), 0, 1);
  }
}
