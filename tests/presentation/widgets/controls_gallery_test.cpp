// ctest-label: ui
#include "support/controls_gallery.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQmlProperty>
#include <QQuickItem>
#include <QQuickView>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>
#include <functional>
#include <map>

#include "generated/messages.h"
#include "presentation/widgets/confirmation_controller.h"
#include "presentation/widgets/custom_notification.h"
#include "presentation/widgets/resizable_width.h"
#include "presentation/widgets/small_displays.h"
#include "presentation/widgets/widgets_registration.h"
#include "support/accessibility_audit.h"
#include "support/async.h"
#include "support/out_of_reach.h"
#include "support/screenshots.h"
#include "support/still.h"
#include "support/window_keys.h"

using namespace kelvu;
using namespace std::chrono_literals;

namespace {

// Items made by repeaters hang in the item tree only, so the search follows child items.
QQuickItem* find(QQuickItem* from, const QString& name) {
  if (!from) return nullptr;
  for (QQuickItem* child : from->childItems()) {
    if (child->objectName() == name) return child;
    if (QQuickItem* deeper = find(child, name)) return deeper;
  }
  return nullptr;
}

QQuickItem* item(QQuickView& view, const char* name) {
  if (!view.rootObject()) throw std::runtime_error("the gallery did not load");
  auto* found = find(view.rootObject(), QString::fromLatin1(name));
  if (!found) ADD_FAILURE() << "no item " << name;
  return found;
}

// An item anywhere in the window, the dialogs over the gallery included.
QQuickItem* overGallery(QQuickView& view, const char* name) {
  QQuickItem* top = view.contentItem();
  while (top->parentItem()) top = top->parentItem();
  return find(top, QString::fromLatin1(name));
}

QVariant prop(QObject* object, const char* name) { return object->property(name); }

QPoint centreOf(QQuickItem* it) {
  return it->mapToScene(QPointF(it->width() / 2, it->height() / 2)).toPoint();
}

// Scrolls the gallery so that the item is inside the window.
QQuickItem* reveal(QQuickView& view, QQuickItem* it) {
  if (!it) return it;
  QQuickItem* root = view.rootObject();
  const qreal scrolled = root->property("scrollY").toReal();
  const qreal y = it->mapToItem(root, QPointF(0, 0)).y() + scrolled;
  root->setProperty("scrollY", std::max<qreal>(0, y - 40));
  test::waitStill(&view);
  return it;
}

// What the last change started has run to its end: queued events handled, the window at rest.
void settle(QQuickView& view) {
  test::waitIdle();
  test::waitStill(&view);
}

void click(QQuickView& view, QQuickItem* it) {
  QTest::mouseClick(&view, Qt::LeftButton, {}, centreOf(it));
  settle(view);
}

// The gallery moved up out of the window, so that nothing keeps the notices from the top.
void clearTheTop(QQuickView& view) {
  view.rootObject()->setProperty("scrollY", view.rootObject()->property("implicitHeight"));
  settle(view);
}

class ControlsGallery : public ::testing::Test {
 protected:
  void TearDown() override { NotificationQueue::instance().clear(); }
};

TEST_F(ControlsGallery, ScreenshotsAtThreeWidthsInBothThemes) {
  for (bool dark : test::shotThemes()) {
    for (int width : {1280, 800, 400}) {
      auto view = test::showControlsGallery(width, dark);
      ASSERT_TRUE(view->rootObject());
      const QString name = QStringLiteral("controls_%1_%2").arg(width).arg(dark ? "dark" : "light");
      EXPECT_GE(test::saveGalleryShots(*view, name), 1) << name.toStdString();
      // The gallery holds controls and texts from edge to edge, with no room for three notices
      // between them anywhere: they are shown over the page moved out of the window, where a
      // long one wraps and pushes the next down.
      clearTheTop(*view);
      CustomNotification::show(view->rootObject(), NotificationKind::Success, "Settings saved");
      CustomNotification::show(
          view->rootObject(), NotificationKind::Error,
          "Error while printing: the printer did not answer. Check that it is switched on and "
          "connected, then try again.");
      CustomNotification::show(view->rootObject(), NotificationKind::Warning, "No printers found");
      settle(*view);
      EXPECT_TRUE(test::saveWindowShot(*view, name + QStringLiteral("_notices")));
      NotificationQueue::instance().clear();
    }
  }
}

TEST_F(ControlsGallery, ButtonsWithoutAnActionAreDisabledAndInert) {
  auto view = test::showControlsGallery(1280, false);
  QObject* root = view->rootObject();
  QQuickItem* disabled = item(*view, "disabledFilledButton");
  ASSERT_TRUE(disabled);
  EXPECT_FALSE(disabled->isEnabled());
  click(*view, disabled);
  EXPECT_EQ(prop(root, "clicks").toInt(), 0);
  for (const char* name : {"filledButton", "outlinedButton", "squareButton"}) {
    QQuickItem* button = item(*view, name);
    ASSERT_TRUE(button);
    click(*view, button);
  }
  EXPECT_EQ(prop(root, "clicks").toInt(), 3);
  // The square button without a colour is white.
  EXPECT_EQ(QQmlProperty::read(item(*view, "squareButton"), "backgroundColor").value<QColor>(),
            QColor(Qt::white));
}

TEST_F(ControlsGallery, SearchFieldShowsClearOnlyWithText) {
  auto view = test::showControlsGallery(1280, false);
  QQuickItem* field = item(*view, "searchField");
  ASSERT_TRUE(field);
  QQuickItem* clear = find(field, "clearButton");
  ASSERT_TRUE(clear);
  EXPECT_FALSE(clear->isVisible());
  field->forceActiveFocus();
  for (char ch : std::string("milk")) QTest::keyClick(view.get(), ch);
  test::keysHandedOn();
  settle(*view);
  EXPECT_EQ(field->property("text").toString(), "milk");
  EXPECT_TRUE(clear->isVisible());
  click(*view, clear);  // the gallery clears the text, as a screen does
  EXPECT_EQ(field->property("text").toString(), "");
  EXPECT_FALSE(clear->isVisible());
}

TEST_F(ControlsGallery, TextFieldValidatesAndReportsTapsOutside) {
  auto view = test::showControlsGallery(1280, false);
  QQuickItem* field = item(*view, "nameField");
  ASSERT_TRUE(field);
  QVariant valid;
  QMetaObject::invokeMethod(field, "runValidation", Q_RETURN_ARG(QVariant, valid));
  EXPECT_FALSE(valid.toBool());
  EXPECT_EQ(field->property("errorText").toString(), "First name is required");
  auto* input = qvariant_cast<QQuickItem*>(field->property("field"));
  click(*view, input);
  EXPECT_TRUE(input->hasActiveFocus());
  for (char ch : std::string("Ann")) QTest::keyClick(view.get(), ch);
  test::keysHandedOn();
  EXPECT_EQ(field->property("errorText").toString(), "");  // typing checks again once shown
  EXPECT_EQ(view->rootObject()->property("tapsOutside").toInt(), 0);
  QTest::mouseClick(view.get(), Qt::LeftButton, {}, QPoint(5, 5));  // the page background
  settle(*view);
  EXPECT_EQ(view->rootObject()->property("tapsOutside").toInt(), 1);
}

TEST_F(ControlsGallery, EmptyStateShowsItsButtonOnlyWithAnAction) {
  auto view = test::showControlsGallery(1280, false);
  QQuickItem* with = item(*view, "emptyWithAction");
  QQuickItem* without = item(*view, "emptyWithoutAction");
  ASSERT_TRUE(with && without);
  EXPECT_TRUE(find(with, "emptyStateAction")->isVisible());
  EXPECT_FALSE(find(without, "emptyStateAction")->isVisible());
  // Without the button and its gap the widget is shorter by both.
  EXPECT_NEAR(with->implicitHeight() - without->implicitHeight(), 24 + 40, 1.0);
}

TEST_F(ControlsGallery, ConfirmationLayerFollowsTheController) {
  auto view = test::showControlsGallery(1280, false);
  QObject* root = view->rootObject();
  auto* controller = root->findChild<ConfirmationController*>("confirmationController");
  QQuickItem* stack = reveal(*view, item(*view, "confirmationStack"));
  ASSERT_TRUE(controller && stack);
  // Asked as every question is: in a dialog over the window, not inside the panel.
  EXPECT_EQ(find(stack, "confirmationLayer"), nullptr);
  controller->show();
  controller->show();
  settle(*view);
  QQuickItem* layer = overGallery(*view, "confirmationLayer");
  ASSERT_TRUE(layer);
  EXPECT_TRUE(layer->isVisible());
  controller->hide();
  settle(*view);
  EXPECT_FALSE(layer->isVisible());

  controller->show();
  settle(*view);
  click(*view, overGallery(*view, "confirmationNo"));
  EXPECT_EQ(prop(root, "cancels").toInt(), 1);
  EXPECT_FALSE(layer->isVisible());  // the gallery's cancel hides it
  controller->show();
  settle(*view);
  click(*view, overGallery(*view, "confirmationYes"));
  EXPECT_EQ(prop(root, "confirms").toInt(), 1);
}

TEST_F(ControlsGallery, PinPadKeysReportWithoutTouchingTheField) {
  auto view = test::showControlsGallery(1280, false);
  QObject* root = view->rootObject();
  QQuickItem* pin = reveal(*view, item(*view, "pinInput"));
  ASSERT_TRUE(pin);
  QQuickItem* zero = find(pin, "pinKey_0");
  QQuickItem* back = find(pin, "pinKey_backspace");
  QQuickItem* clear = find(pin, "pinKey_clear");
  ASSERT_TRUE(zero && back && clear);
  // Backspace left of 0, clear right of it, all on the last row.
  EXPECT_LT(centreOf(back).x(), centreOf(zero).x());
  EXPECT_GT(centreOf(clear).x(), centreOf(zero).x());
  EXPECT_EQ(centreOf(back).y(), centreOf(zero).y());
  EXPECT_GT(centreOf(zero).y(), centreOf(find(pin, "pinKey_8")).y());
  // Keys twice as wide as high, the pad 340 wide.
  EXPECT_NEAR(zero->width() + 4, 2 * (zero->height() + 4), 1.0);

  root->setProperty("pinError", true);  // the error look leaves the pad usable
  click(*view, find(pin, "pinKey_5"));
  click(*view, back);
  click(*view, clear);
  EXPECT_EQ(prop(root, "lastDigit").toString(), "5");
  EXPECT_EQ(prop(root, "backspaces").toInt(), 1);
  EXPECT_EQ(prop(root, "clears").toInt(), 1);
  EXPECT_EQ(prop(root, "pinLength").toInt(), 2);

  // Without the staff card asked for, no card and no gap.
  QQuickItem* card = find(pin, "staffCard");
  ASSERT_TRUE(card);
  EXPECT_TRUE(card->isVisible());
  const qreal withCard = pin->implicitHeight();
  pin->setProperty("showStaffCard", false);
  settle(*view);
  EXPECT_FALSE(card->isVisible());
  EXPECT_NEAR(withCard - pin->implicitHeight(), card->height() + 16, 1.0);
}

TEST_F(ControlsGallery, PaginationDisablesWhatCannotBeUsed) {
  auto view = test::showControlsGallery(1280, false);
  QObject* root = view->rootObject();
  QQuickItem* bar = reveal(*view, item(*view, "pagination"));
  ASSERT_TRUE(bar);
  EXPECT_FALSE(item(*view, "singlePage")->isVisible());
  EXPECT_EQ(item(*view, "singlePage")->implicitHeight(), 0);

  auto button = [&](const char* name) { return find(bar, name); };
  click(*view, button("pageButton4"));
  EXPECT_EQ(prop(root, "lastPage").toInt(), 4);
  settle(*view);
  EXPECT_EQ(find(bar, "paginationInfo")->property("text").toString(),
            "Showing 201-240 of 240 orders (Page 5 of 5)");
  EXPECT_FALSE(button("nextPageButton")->isEnabled());
  EXPECT_FALSE(button("lastPageButton")->isEnabled());
  EXPECT_TRUE(button("firstPageButton")->isEnabled());
  EXPECT_FALSE(button("pageButton4")->isEnabled());  // the current page does not react

  click(*view, button("firstPageButton"));
  EXPECT_EQ(prop(root, "lastPage").toInt(), 0);
  settle(*view);
  EXPECT_FALSE(button("firstPageButton")->isEnabled());
  EXPECT_FALSE(button("previousPageButton")->isEnabled());

  // A source that is loading: every button is off, the line still tells where the list is.
  QQuickItem* loading = item(*view, "loadingPagination");
  EXPECT_EQ(find(loading, "paginationInfo")->property("text").toString(),
            "Showing 301-350 of 600 products (Page 7 of 12)");
  for (const char* name : {"firstPageButton", "nextPageButton", "pageButton5"})
    EXPECT_FALSE(find(loading, name)->isEnabled()) << name;

  bar->setProperty("isLoading", true);
  settle(*view);
  for (const char* name : {"nextPageButton", "lastPageButton", "pageButton1"})
    EXPECT_FALSE(button(name)->isEnabled()) << name;
}

TEST_F(ControlsGallery, NoticeWidthFollowsTheWindow) {
  struct Case {
    int width;
    qreal cardX, cardWidth;
  };
  const Case cases[] = {{769, 769 - 16 - 400, 400}, {768, 16, 768 - 32}, {400, 16, 400 - 32}};
  for (const auto& c : cases) {
    auto view = test::showControlsGallery(c.width, false, 600);
    clearTheTop(*view);
    QMetaObject::invokeMethod(view->rootObject(), "notify",
                              Q_ARG(QVariant, QStringLiteral("Price types updated")));
    settle(*view);
    auto* notice =
        find(view->contentItem(),
             QStringLiteral("notice%1").arg(NotificationQueue::instance().notices().back().id));
    ASSERT_TRUE(notice) << c.width;
    EXPECT_EQ(notice->x(), c.cardX) << c.width;
    EXPECT_EQ(notice->width(), c.cardWidth) << c.width;
    EXPECT_EQ(notice->y(), 16) << c.width;
    NotificationQueue::instance().clear();
  }
}

// What a screen reader meets of a notice: a notification (an alert that is read out as it comes)
// named by its message, in the window's tree.
TEST_F(ControlsGallery, ANoticeIsANotificationNamedByItsMessage) {
  QAccessible::setActive(true);
  auto view = test::showControlsGallery(1280, false, 600);
  const QString message = QString::fromUtf8("Синхронизация не удалась");
  CustomNotification::show(view->rootObject(), NotificationKind::Error, message);
  // Walking down from the window, as a reader does.
  QStringList found;
  std::function<void(QAccessibleInterface*, int)> walk = [&](QAccessibleInterface* iface,
                                                             int depth) {
    if (!iface || depth > 100) return;
    if (iface->role() == QAccessible::Notification) found << iface->text(QAccessible::Name);
    for (int i = 0; i < iface->childCount(); ++i) walk(iface->child(i), depth + 1);
  };
  EXPECT_TRUE(test::waitUntil([&] {
    found.clear();
    walk(QAccessible::queryAccessibleInterface(view.get()), 0);
    return found == QStringList{message};
  })) << found.join(" | ").toStdString();
}

// A long notice pushes the next down, further when a narrower window wraps it onto more lines:
// the one below never lies over its last line.
TEST_F(ControlsGallery, LongNoticePushesTheNextDownAndCloseRemovesIt) {
  auto view = test::showControlsGallery(500, false, 600);
  clearTheTop(*view);
  auto& queue = NotificationQueue::instance();
  CustomNotification::show(view->rootObject(), NotificationKind::Error,
                           QString("A long failure text. ").repeated(12));
  CustomNotification::show(view->rootObject(), NotificationKind::Success, "Saved");
  settle(*view);
  ASSERT_EQ(queue.notices().size(), 2);
  const auto& first = queue.notices().front();
  EXPECT_GT(first.height, 60);
  auto* second =
      find(view->contentItem(), QStringLiteral("notice%1").arg(queue.notices().back().id));
  ASSERT_TRUE(second);
  EXPECT_NEAR(second->y(), 16 + first.height + 12, 0.5);
  const double wide = first.height;
  test::resizeForShot(*view, QSize(360, 600));
  EXPECT_TRUE(test::waitUntil([&] {
    return first.height > wide && std::abs(second->y() - (16 + first.height + 12)) < 0.5;
  })) << first.height << " " << second->y();

  auto* firstItem = find(view->contentItem(), QStringLiteral("notice%1").arg(first.id));
  click(*view, find(firstItem, "noticeClose"));
  ASSERT_TRUE(test::waitUntil([&] { return queue.notices().size() == 1; }, 1s));
  // The one below slides up.
  EXPECT_TRUE(test::waitUntil([&] { return std::abs(second->y() - 16) < 0.5; }, 2s)) << second->y();
}

// The answer to a press never hides the button that was pressed: where the stack would lie over
// it, the stack starts below it.
TEST_F(ControlsGallery, NoticesStackClearOfThePressedButton) {
  auto view = test::showControlsGallery(400, false, 600);
  QQuickItem* button = item(*view, "filledButton");
  ASSERT_TRUE(button);
  const QRectF pressed = button->mapRectToScene(QRectF(0, 0, button->width(), button->height()));
  ASSERT_LT(pressed.top(), 16 + 60) << "the button lies where the first notice would";
  click(*view, button);
  CustomNotification::show(view->rootObject(), NotificationKind::Success, "Settings saved");
  CustomNotification::show(view->rootObject(), NotificationKind::Warning, "No printers found");
  settle(*view);
  for (const auto& notice : NotificationQueue::instance().notices()) {
    QQuickItem* slot = find(view->contentItem(), QStringLiteral("notice%1").arg(notice.id));
    ASSERT_TRUE(slot);
    const QRectF card = slot->mapRectToScene(QRectF(0, 0, slot->width(), slot->height()));
    EXPECT_FALSE(card.intersects(pressed)) << notice.message.toStdString();
  }
  EXPECT_EQ(test::outOfReach(*view).filter(QStringLiteral("filledButton")), QStringList{});
}

// A notice keeps clear of the controls and the texts that stay put (a header's buttons and
// search field, a table's headings) and of the first rows of the list under them, which cannot be
// scrolled from under it, and lies over the rows below those, which can; a control pressed in
// that list, the one the notice answers, is kept clear as well. It comes in where it stays,
// never passing over what it keeps clear of.
TEST_F(ControlsGallery, NoticesKeepClearOfTheControlsThatStayPutAndTheFirstRows) {
  QQmlEngine engine;
  QQmlComponent component(&engine);
  component.setData(R"(
import QtQuick
import QtQuick.Controls
Item {
    width: 400; height: 800
    Row {
        objectName: "header"
        x: 16; y: 8; spacing: 8
        TextField { width: 240; height: 44 }
        Button { width: 44; height: 44 }
        Button { width: 44; height: 44 }
    }
    Row {
        objectName: "headings"
        x: 16; y: 60; spacing: 16
        Text { text: "PRODUCT" }
        Text { text: "PRICE" }
        Text { text: "IN STOCK" }
        Text { text: "BARCODE" }
    }
    ListView {
        objectName: "rows"
        y: 84; width: parent.width; height: parent.height - 84
        model: 40
        currentIndex: -1
        highlightFollowsCurrentItem: false
        delegate: Button { objectName: "row" + index; width: 368; x: 16; height: 48; text: "Row " + index }
    }
}
)",
                    QUrl());
  QQuickView view(&engine, nullptr);
  view.setContent(QUrl(), &component, component.create());
  ASSERT_TRUE(view.rootObject()) << component.errorString().toStdString();
  view.resize(400, 800);
  view.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
  settle(view);
  auto& queue = NotificationQueue::instance();
  const auto stack = [&] {
    const auto& first = queue.notices().front();
    QQuickItem* notice = find(view.contentItem(), QStringLiteral("notice%1").arg(first.id));
    return notice->mapRectToScene(QRectF(0, 0, notice->width(), notice->height()));
  };

  // The first row, as high as the notice: below it.
  QQuickItem* first = find(view.contentItem(), QStringLiteral("row0"));
  ASSERT_TRUE(first);
  const QRectF firstRow = first->mapRectToScene(first->boundingRect());
  CustomNotification::show(view.rootObject(), NotificationKind::Error, "Synchronization failed");
  ASSERT_EQ(queue.notices().size(), 1);
  ASSERT_TRUE(test::waitUntil([&] {
    return find(view.contentItem(), QStringLiteral("notice%1").arg(queue.notices().front().id));
  }));
  const qreal entered = stack().top();
  settle(view);
  ASSERT_LE(stack().height(), firstRow.height());
  EXPECT_NEAR(stack().top(), firstRow.bottom() + 12, 0.5) << "just below the first row";
  EXPECT_NEAR(entered, stack().top(), 0.5) << "it came in where it stays";
  EXPECT_EQ(test::outOfReach(view), QStringList{});
  EXPECT_EQ(test::noticesPastTheWindow(view), QStringList{});
  queue.clear();

  // The second row pressed, where the stack would lie: the stack starts below it.
  QQuickItem* row = find(view.contentItem(), QStringLiteral("row1"));
  ASSERT_TRUE(row);
  click(view, row);
  CustomNotification::show(view.rootObject(), NotificationKind::Success, "Saved");
  settle(view);
  const QRectF pressed = row->mapRectToScene(row->boundingRect());
  EXPECT_NEAR(stack().top(), pressed.bottom() + 12, 0.5);
  EXPECT_EQ(test::outOfReach(view), QStringList{});
  queue.clear();
}

TEST_F(ControlsGallery, DisabledHoverFrameStaysThin) {
  auto view = test::showControlsGallery(1280, false);
  QQuickItem* frame = reveal(*view, item(*view, "hoverFrame"));
  QQuickItem* disabled = item(*view, "disabledHoverFrame");
  ASSERT_TRUE(frame && disabled);
  // Windows of other tests share the X display and may send crossing events: keep pointing
  // until the frame answers.
  auto pointAt = [&](QQuickItem* target, const std::function<bool()>& until) {
    return test::waitUntil(
        [&] {
          QTest::mouseMove(view.get(), centreOf(target));
          return until();
        },
        3s);
  };
  ASSERT_TRUE(pointAt(frame, [&] { return frame->property("hovered").toBool(); }));
  ASSERT_TRUE(pointAt(disabled, [&] { return !frame->property("hovered").toBool(); }));
  settle(*view);
  EXPECT_FALSE(disabled->property("hovered").toBool());
  EXPECT_EQ(QQmlProperty::read(disabled, "border.width").toReal(), 1);
}

TEST_F(ControlsGallery, ResizableStripDragsAndStoresOnce) {
  std::map<QString, QString> stored{{"gallery_panel_width", "250.0"}};
  int writes = 0;
  ResizableWidthState::setDefaultStore(WidthStore{[&](const QString& k) -> std::optional<QString> {
                                                    auto it = stored.find(k);
                                                    return it == stored.end()
                                                               ? std::nullopt
                                                               : std::optional<QString>(it->second);
                                                  },
                                                  [&](const QString& k, const QString& v) {
                                                    stored[k] = v;
                                                    ++writes;
                                                  }});
  auto view = test::showControlsGallery(1280, false);
  ResizableWidthState::setDefaultStore(std::nullopt);
  QQuickItem* panel = reveal(*view, item(*view, "resizable"));
  ASSERT_TRUE(panel);
  EXPECT_EQ(panel->width(), 250);
  QQuickItem* strip = find(panel, "resizeStrip");
  const QPoint start = centreOf(strip);
  QTest::mousePress(view.get(), Qt::LeftButton, {}, start);
  for (int step = 1; step <= 5; ++step) QTest::mouseMove(view.get(), start - QPoint(10 * step, 0));
  settle(*view);
  EXPECT_EQ(writes, 0);
  QTest::mouseRelease(view.get(), Qt::LeftButton, {}, start - QPoint(50, 0));
  settle(*view);
  EXPECT_EQ(panel->width(), 300);  // 250 + 50, at the greatest width
  EXPECT_EQ(writes, 1);
  EXPECT_EQ(stored["gallery_panel_width"], "300.0");
}

TEST_F(ControlsGallery, SmallDisplays) {
  auto view = test::showControlsGallery(1280, false);
  EXPECT_EQ(item(*view, "limitedText")->property("text").toString(), "Konstantin.");
  EXPECT_EQ(find(item(*view, "noNameAvatar"), "initials")->property("text"), "?");
  const QString version = item(*view, "versionText")->property("text").toString();
  EXPECT_TRUE(version.startsWith("Version: ") && version.endsWith(")") && version.size() > 12)
      << version.toStdString();
}

// The version is known when the program is built: the line shows it whole from the start, in
// the screen's language, never "Version: ()" on a first frame drawn before it was read.
TEST_F(ControlsGallery, TheVersionLineIsWholeOnItsFirstFrame) {
  registerWidgetTypes();
  const WidgetText known;
  for (const char* language : {"ru", "en", "uz"}) {
    SCOPED_TRACE(language);
    S::load(QString::fromLatin1(language));
    QQmlEngine engine;
    QQmlComponent component(&engine);
    component.setData(R"(
import QtQuick
import Kelvu.Widgets
Rectangle {
    width: 320; height: 48
    color: "white"
    property string whenMade
    AppVersionText {
        anchors.centerIn: parent
        Component.onCompleted: parent.whenMade = text
    }
}
)",
                      QUrl());
    QQuickView view(&engine, nullptr);
    view.setContent(QUrl(), &component, component.create());
    ASSERT_TRUE(view.rootObject()) << component.errorString().toStdString();
    const QString expected = S::current().appVersion(known.version(), known.buildNumber());
    EXPECT_EQ(view.rootObject()->property("whenMade").toString(), expected);
    // Drawn before the event loop has turned once: what a first frame shows.
    view.resize(320, 48);
    const QImage first = view.grabWindow();
    EXPECT_FALSE(first.isNull());
    test::savePicture(first, test::screenshotDir() +
                                 QStringLiteral("/version_line_first_frame_%1.png").arg(language));
  }
  S::load(QStringLiteral("en"));
}

}  // namespace

// Screen readers and desktop test tools find controls by role and name: a button whose text sits
// in its content, an icon button, a field with a label above it all need a name of their own.
TEST_F(ControlsGallery, EveryControlHasAnAccessibleName) {
  QAccessible::setActive(true);
  auto view = test::showControlsGallery(1280, false);
  const auto controls = test::accessibleControls(view->rootObject());
  EXPECT_GE(controls.size(), 12);
  EXPECT_EQ(test::badlyNamedControls(view->rootObject()), QStringList{});

  std::map<QString, QString> names;
  for (const auto& c : controls) names[c.objectName] = c.name;
  EXPECT_EQ(names["filledButton"], "Save changes");            // the text of its content
  EXPECT_EQ(names["squareButton"], "Delete");                  // an icon button: what it does
  EXPECT_EQ(names["nameField"], "First name");                 // the label above the field
  EXPECT_EQ(names["searchField"], "Name, barcode, category");  // a field with a hint only
}

namespace {
// Controls made from QML with the accessibility layer on; null, with the test failed, when the
// QML does not load.
template <typename Root = QObject>
std::unique_ptr<Root> madeWithAReader(QQmlEngine& engine, const char* qml) {
  registerWidgetTypes();
  QAccessible::setActive(true);
  QQmlComponent component(&engine);
  component.setData(qml, QUrl());
  std::unique_ptr<Root> root(qobject_cast<Root*>(component.create()));
  if (!root) ADD_FAILURE() << component.errorString().toStdString();
  return root;
}
}  // namespace

// A switch made while the accessibility layer is on can carry two attached accessibility objects,
// an empty one before the one its QML names: a screen reader still hears a check box by its name,
// and whether it is on, as it is now.
TEST(ControlAccessibility, ASwitchAndACheckBoxKeepTheirRoleNameAndCheckedState) {
  QQmlEngine engine;
  auto root = madeWithAReader(engine, R"(
      import QtQuick
      import QtQuick.Controls
      Item {
          Switch { objectName: "several"; Accessible.name: "Several" }
          CheckBox { objectName: "keep"; Accessible.name: "Keep signed in"; checked: true }
      })");
  ASSERT_TRUE(root);
  struct Case {
    const char* control;
    const char* name;
  };
  for (const Case c : {Case{"several", "Several"}, Case{"keep", "Keep signed in"}}) {
    SCOPED_TRACE(c.control);
    auto* control = root->findChild<QQuickItem*>(QString::fromLatin1(c.control));
    ASSERT_TRUE(control);
    QObject* declared = nullptr;
    for (QObject* child : control->children())
      if (child->inherits("QQuickAccessibleAttached")) declared = child;
    ASSERT_TRUE(declared);
    // An attached object of the layer's own, first among the control's children.
    qmlAttachedPropertiesFunction(nullptr, declared->metaObject())(control);
    declared->setParent(nullptr);
    declared->setParent(control);

    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(control);
    ASSERT_TRUE(iface);
    EXPECT_EQ(iface->role(), QAccessible::CheckBox);
    EXPECT_EQ(iface->text(QAccessible::Name), c.name);
    const bool on = control->property("checked").toBool();
    EXPECT_TRUE(iface->state().checkable);
    EXPECT_EQ(bool(iface->state().checked), on);
    QMetaObject::invokeMethod(control, "toggle");
    EXPECT_EQ(bool(iface->state().checked), !on);
    EXPECT_EQ(test::misrepresentedControls(qobject_cast<QQuickItem*>(root.get())), QStringList{});
  }
}

// A control that draws itself as the chosen one of several (a segment, a tile, a page number) is
// taken by the audit for what a reader hears of it: silent about the choice, or saying it of
// the wrong one, it is named; checked or selected as drawn, it passes.
TEST(ControlAccessibility, TheAuditHearsWhichOfSeveralChoicesIsTheChosenOne) {
  QQmlEngine engine;
  // Shown: a reader hears nothing of a control no window shows.
  QQuickWindow window;
  auto root = madeWithAReader<QQuickItem>(engine, R"(
      import QtQuick
      import QtQuick.Controls
      Row {
          AbstractButton { objectName: "silent"; text: "58mm"; property bool selected: true }
          AbstractButton {
              objectName: "stale"; text: "80mm"; readonly property bool chosen: false
              Accessible.checkable: true
              Accessible.onCheckableChanged: Accessible.checkable = true
              checked: true
          }
          AbstractButton {
              objectName: "segment"; text: "72mm"; readonly property bool selected: true
              Accessible.role: Accessible.RadioButton
              Accessible.checkable: true
              Accessible.onCheckableChanged: Accessible.checkable = true
              checked: selected
          }
          AbstractButton {
              objectName: "page"; text: "2"; readonly property bool current: false
              Accessible.selectable: true
              Accessible.selected: current
          }
      })");
  ASSERT_TRUE(root);
  root->setParentItem(window.contentItem());
  window.resize(400, 100);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  const QStringList faults = test::misrepresentedControls(root.get());
  ASSERT_EQ(faults.size(), 2) << faults.join('\n').toStdString();
  EXPECT_TRUE(faults[0].contains("neither checkable nor selectable") &&
              faults[0].contains("\"silent\""))
      << faults[0].toStdString();
  EXPECT_TRUE(faults[1].contains("said checked while it is drawn not chosen") &&
              faults[1].contains("\"stale\""))
      << faults[1].toStdString();
}

// A button drawn from its own label (a text button, a chip with an icon and a number) is heard by
// the text it shows, as it shows it now; a name given, or the button's own text, comes first.
TEST(ControlAccessibility, AButtonWithoutANameIsNamedByTheTextItShows) {
  QQmlEngine engine;
  auto root = madeWithAReader(engine, R"(
      import QtQuick
      import QtQuick.Controls
      import Kelvu.Widgets
      Item {
          AbstractButton { objectName: "label"; contentItem: Label { objectName: "shown"; text: "Sign in" } }
          AbstractButton {
              objectName: "chip"
              contentItem: Item { Row { SvgGenImage { path: "file"; width: 12; height: 12 }
                                        Label { text: "#A1B2" } } }
          }
          AbstractButton {
              objectName: "hiddenFirst"
              contentItem: Item { Label { visible: false; text: "Wait" } Label { text: "Retry" } }
          }
          Button { objectName: "ownText"; text: "Save" }
          AbstractButton {
              objectName: "named"
              Accessible.name: "Open the order"
              contentItem: Label { text: "#C3" }
          }
      })");
  ASSERT_TRUE(root);
  const auto nameOf = [&](const char* control) {
    auto* item = root->findChild<QQuickItem*>(QString::fromLatin1(control));
    QAccessibleInterface* iface = item ? QAccessible::queryAccessibleInterface(item) : nullptr;
    return iface ? iface->text(QAccessible::Name) : QStringLiteral("(no interface)");
  };
  const std::pair<const char*, const char*> cases[] = {{"label", "Sign in"},
                                                       {"chip", "#A1B2"},
                                                       {"hiddenFirst", "Retry"},
                                                       {"ownText", "Save"},
                                                       {"named", "Open the order"}};
  for (const auto& [control, name] : cases) EXPECT_EQ(nameOf(control), name) << control;
  // The label in another language: the name follows it.
  root->findChild<QQuickItem*>(QStringLiteral("shown"))->setProperty("text", QStringLiteral("Войти"));
  EXPECT_EQ(nameOf("label"), QStringLiteral("Войти"));
}

// The audits of every screen catch a button of icons alone that a reader would hear in no
// language of the screen: named after its icon file, or in English on a Russian screen.
TEST(ControlAccessibility, AnIconButtonNamedOutsideTheLanguageIsFound) {
  QQmlEngine engine;
  S::load(QStringLiteral("en"));
  auto window = madeWithAReader<QQuickWindow>(engine, R"(
      import QtQuick
      import QtQuick.Controls
      import Kelvu.Messages
      import Kelvu.Widgets
      Window {
          visible: true
          width: 300
          height: 100
          Row {
              AbstractButton {
                  objectName: "iconNamed"; text: "backspace"; width: 40; height: 40
                  contentItem: SvgGenImage { path: "backspace" }
              }
              AbstractButton {
                  objectName: "english"; text: "Clear"; width: 40; height: 40
                  contentItem: SvgGenImage { path: "clear" }
              }
              AbstractButton {
                  objectName: "inTheLanguage"; text: S.deleteLastDigit; width: 40; height: 40
                  contentItem: SvgGenImage { path: "backspace" }
              }
          }
      })");
  ASSERT_TRUE(window);
  ASSERT_TRUE(test::waitUntil([&] { return window->isExposed(); }));
  const auto found = [&] {
    QStringList names;
    for (const QString& line : test::badlyNamedControls(window->contentItem()))
      names << line.section(u'"', -2, -2);
    return names;
  };
  EXPECT_EQ(found(), QStringList{"iconNamed"});
  S::load(QStringLiteral("ru"));
  EXPECT_EQ(found(), (QStringList{"iconNamed", "english"}));
  S::load(QStringLiteral("en"));
}

// A screen reader or a desktop test tool presses a button through its accessible press action:
// it must do what a tap does, on every kind of button the screens are built from.
TEST_F(ControlsGallery, ThePressActionDoesWhatATapDoes) {
  QAccessible::setActive(true);
  auto view = test::showControlsGallery(1280, false);
  QObject* root = view->rootObject();
  struct Case {
    const char* owner;  // the item holding the button, or null for the gallery itself
    const char* button;
    const char* counter;  // the gallery's property that a tap changes
    QVariant after;
  };
  const Case cases[] = {
      {nullptr, "filledButton", "clicks", 1},
      {nullptr, "outlinedButton", "clicks", 2},
      {nullptr, "squareButton", "clicks", 3},
      {"emptyWithAction", "emptyStateAction", "clicks", 4},
      {"pinInput", "pinKey_7", "lastDigit", "7"},
      {"pinInput", "pinKey_clear", "clears", 1},
      {"pagination", "pageButton2", "lastPage", 2},
      {"pagination", "lastPageButton", "lastPage", 4},
  };
  for (const auto& c : cases) {
    QQuickItem* owner = c.owner ? item(*view, c.owner) : view->rootObject();
    QQuickItem* button = owner ? find(owner, QString::fromLatin1(c.button)) : nullptr;
    ASSERT_TRUE(button) << c.button;
    ASSERT_TRUE(test::pressAccessibly(button)) << c.button << " has no press action";
    EXPECT_TRUE(test::waitUntil([&] { return prop(root, c.counter) == c.after; }))
        << c.button << ": " << prop(root, c.counter).toString().toStdString();
  }
  // A button without an action stays inert, as under a tap.
  test::pressAccessibly(item(*view, "disabledFilledButton"));
  settle(*view);
  EXPECT_EQ(prop(root, "clicks").toInt(), 4);

  auto* controller = root->findChild<ConfirmationController*>("confirmationController");
  controller->show();
  ASSERT_TRUE(test::waitUntil([&] {
    QQuickItem* layer = overGallery(*view, "confirmationLayer");
    return layer && layer->isVisible();
  }));
  ASSERT_TRUE(test::pressAccessibly(overGallery(*view, "confirmationYes")));
  EXPECT_TRUE(test::waitUntil([&] { return prop(root, "confirms").toInt() == 1; }));
}
