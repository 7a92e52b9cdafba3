#include <gtest/gtest.h>

#include <QQmlEngine>
#include <QSignalSpy>
#include <map>

#include "core/injector.h"
#include "generated/messages.h"
#include "presentation/widgets/confirmation_controller.h"
#include "presentation/widgets/notification_queue.h"
#include "presentation/widgets/pagination.h"
#include "presentation/widgets/resizable_width.h"
#include "presentation/widgets/small_displays.h"
#include "support/async.h"
#include "support/contrast.h"
#include "support/in_memory_secure_store.h"

using namespace kelvu;
using namespace std::chrono_literals;

namespace {

constexpr int G = kPageGap;

struct PagesCase {
  int current;
  int total;
  QList<int> pages;
};

TEST(Pagination, VisiblePages) {
  const PagesCase cases[] = {
      {0, 0, {}},
      {0, 1, {0}},
      {0, 2, {0, 1}},
      {6, 7, {0, 1, 2, 3, 4, 5, 6}},
      {3, 8, {0, 1, 2, 3, 4, G, 7}},
      {4, 8, {0, G, 3, 4, 5, 6, 7}},  // 4 >= 8 - 4: the last five
      {2, 12, {0, 1, 2, 3, 4, G, 11}},
      {3, 12, {0, 1, 2, 3, 4, G, 11}},
      {4, 12, {0, G, 3, 4, 5, G, 11}},
      {6, 12, {0, G, 5, 6, 7, G, 11}},
      {7, 12, {0, G, 6, 7, 8, G, 11}},
      {8, 12, {0, G, 7, 8, 9, 10, 11}},
      {11, 12, {0, G, 7, 8, 9, 10, 11}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(paginationVisiblePages(c.current, c.total), c.pages)
        << "current " << c.current << " of " << c.total;

  // Five places on a narrow window: the first and the last page always, the current one always.
  const PagesCase narrow[] = {
      {4, 5, {0, 1, 2, 3, 4}},
      {0, 6, {0, 1, 2, G, 5}},
      {2, 6, {0, 1, 2, G, 5}},
      {3, 6, {0, G, 3, 4, 5}},
      {5, 12, {0, G, 5, G, 11}},
      {8, 12, {0, G, 8, G, 11}},
      {9, 12, {0, G, 9, 10, 11}},
      {11, 12, {0, G, 9, 10, 11}},
  };
  for (const auto& c : narrow)
    EXPECT_EQ(paginationVisiblePages(c.current, c.total, 5), c.pages)
        << "current " << c.current << " of " << c.total << " in five places";
}

TEST(Pagination, TotalPagesAndInfoLine) {
  EXPECT_EQ(paginationTotalPages(50, 50), 1);
  EXPECT_EQ(paginationTotalPages(51, 50), 2);
  EXPECT_EQ(paginationTotalPages(0, 50), 0);
  EXPECT_EQ(paginationTotalPages(10, 0), 0);  // no division by zero
  EXPECT_EQ(paginationTotalPages(240, 50), 5);

  EXPECT_EQ(paginationInfoText(1, 50, 240, "orders"), "Showing 51-100 of 240 orders (Page 2 of 5)");
  EXPECT_EQ(paginationInfoText(4, 50, 240, "orders"),
            "Showing 201-240 of 240 orders (Page 5 of 5)");
  EXPECT_EQ(paginationInfoText(0, 20, 21, "sessions"), "Showing 1-20 of 21 sessions (Page 1 of 2)");
}

struct FakeHistoryState {
  int currentPage = 3;
  int totalOrdersCount = 240;
  bool isLoading = true;
};

TEST(Pagination, AdapterReadsTheStateFields) {
  using Adapter = PaginationAdapter<FakeHistoryState, &FakeHistoryState::totalOrdersCount>;
  EXPECT_EQ(Adapter::from(FakeHistoryState{}), (PaginationData{240, 3, true}));
  // QML reads the same three fields from it.
  QQmlEngine engine;
  engine.globalObject().setProperty("source",
                                    engine.toScriptValue(Adapter::from(FakeHistoryState{})));
  EXPECT_EQ(engine.evaluate("[source.totalCount, source.currentPage, source.isLoading].join()")
                .toString(),
            "240,3,true");
}

TEST(SmallDisplays, LimitedText) {
  const std::pair<QString, QString> cases[] = {
      {"Jo", "Jo."},
      {"", "."},
      {"Maximilian", "Maximilian."},
      {"Maximiliana", "Maximilian."},
      {"Konstantin Petrov", "Konstantin."},
      {"Ann Lee", "Ann Lee."},
      // A character of two UTF-16 units at the cut is not split in half.
      {QString("Maximilia") + QString::fromUtf8("\xF0\x9F\x98\x80") + "x", QString("Maximilia.")},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(limitedText(in, 10), out) << in.toStdString();
}

// A wrapped name never leaves a unit alone on its last line: the unit is joined to its amount,
// and nothing else is.
TEST(SmallDisplays, AUnitStaysWithItsAmount) {
  const QString nbsp(QChar(0x00A0));
  const std::pair<QString, QString> cases[] = {
      {QString::fromUtf8("Молоко 3,2% 1 л"), QString::fromUtf8("Молоко 3,2% 1") + nbsp + QString::fromUtf8("л")},
      {"Bottled water 1.5 l", "Bottled water 1.5" + nbsp + "l"},
      {QString::fromUtf8("Сахар 500 г, пакет"), QString::fromUtf8("Сахар 500") + nbsp + QString::fromUtf8("г, пакет")},
      {QString::fromUtf8("Салфетки 20 шт."), QString::fromUtf8("Салфетки 20") + nbsp + QString::fromUtf8("шт.")},
      {"Green tea, 100 bags", "Green tea, 100 bags"},     // a word, not a unit
      {"Milk 3.2%", "Milk 3.2%"},
      {"7 Up", "7" + nbsp + "Up"},
      {"Set of 2 large plates", "Set of 2 large plates"},
  };
  for (const auto& [in, out] : cases)
    EXPECT_EQ(unitsKeptWithTheirAmounts(in), out) << in.toStdString();
}

TEST(SmallDisplays, AvatarInitialsAndColour) {
  const QString smile = QString::fromUtf8("\xF0\x9F\x98\x80");
  struct Case {
    QString first, last, initials;
    QRgb color;
  };
  const Case cases[] = {
      {"", "", "?", 0xFF9E9E9E},             // grey
      {"anna", "", "A", 0xFF00BCD4},         // 97 % 18 = 7: cyan
      {"", "Lee", "L", 0xFFF44336},          // no first name: index 0, red
      {"ivan", "petrov", "IP", 0xFFFF5722},  // 105 % 18 = 15: deep orange
      {QString::fromUtf8("\xD1\x8F"), "", QString::fromUtf8("\xD0\xAF"),
       0xFF2196F3},  // 1103 % 18 = 5: blue
      // A character of two UTF-16 units stays whole in the initials.
      {smile + "x", "b", smile + "B", 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(avatarInitials(c.first, c.last), c.initials) << c.first.toStdString();
    if (c.color) EXPECT_EQ(avatarColor(c.first, c.last).rgba(), c.color) << c.first.toStdString();
  }
}

TEST(SmallDisplays, VersionLine) {
  S::load(QStringLiteral("en"));
  EXPECT_EQ(versionText("1.4.2", "37"), "Version: 1.4.2(37)");
  EXPECT_EQ(versionText("", ""), "Version: ()");
  S::load(QStringLiteral("ru"));
  EXPECT_EQ(versionText("1.4.2", "37"), QStringLiteral("Версия: 1.4.2(37)"));
}

// ---- resizable panel ----

struct MemoryStore {
  std::map<QString, QString> values;
  int writes = 0;
  WidthStore store() {
    return {[this](const QString& key) -> std::optional<QString> {
              auto it = values.find(key);
              if (it == values.end()) return std::nullopt;
              return it->second;
            },
            [this](const QString& key, const QString& value) {
              values[key] = value;
              ++writes;
            }};
  }
};

TEST(ResizableWidth, StoredWidthIsParsedAndClamped) {
  const std::pair<std::optional<QString>, double> cases[] = {
      {std::nullopt, 470}, {"900", 700}, {"120.5", 300}, {"512.5", 512.5}, {"abc", 470},
      {"", 470},           {"nan", 470}, {"inf", 470},   {" 520.0 ", 520}, {"-5", 300},
  };
  for (const auto& [stored, expected] : cases) {
    MemoryStore memory;
    if (stored) memory.values["resizable_widget_width"] = *stored;
    ResizableWidthState state;
    state.setStore(memory.store());
    state.load();
    EXPECT_EQ(state.width(), expected) << (stored ? stored->toStdString() : "none");
  }
}

TEST(ResizableWidth, DragClampsAndStoresOnceAtTheEnd) {
  MemoryStore memory;
  ResizableWidthState state;
  state.setStore(memory.store());
  state.load();
  state.dragBy(-20);
  state.dragBy(-30);  // 50 to the left in all
  EXPECT_EQ(state.width(), 520);
  EXPECT_EQ(memory.writes, 0);
  state.dragEnded();
  EXPECT_EQ(memory.writes, 1);
  EXPECT_EQ(memory.values["resizable_widget_width"], "520.0");

  state.load();
  state.dragBy(-50);
  state.dragBy(+400);  // 400 to the right from 520 would be 120
  EXPECT_EQ(state.width(), 300);
  state.dragEnded();
  EXPECT_EQ(memory.values["resizable_widget_width"], "300.0");
}

TEST(ResizableWidth, KeepsItsWidthInTheSecureStoreOfTheRegistry) {
  auto settings = test::makeTestSettings({{"resizable_widget_width", "612.5"}});
  appInjector().registerSingleton<SecureStorageService>(settings.service);
  {
    ResizableWidthState state;
    state.load();
    EXPECT_EQ(state.width(), 612.5);
    state.dragBy(+12.5);
    state.dragEnded();
  }
  ASSERT_TRUE(test::waitUntil(
      [&] { return settings.store->entries.value("resizable_widget_width") == "600.0"; }));
  // A store that refuses the write leaves the panel as it is.
  settings.store->failWrites = true;
  ResizableWidthState state;
  state.load();
  state.dragBy(-100);
  const int writes = settings.store->writes;
  state.dragEnded();
  ASSERT_TRUE(test::waitUntil([&] { return settings.store->writes == writes + 1; }));
  ASSERT_TRUE(test::waitIdle());
  EXPECT_EQ(state.width(), 700);
  appInjector().reset();
}

TEST(ResizableWidth, WidthText) {
  EXPECT_EQ(formatStoredWidth(520), "520.0");
  EXPECT_EQ(formatStoredWidth(512.5), "512.5");
  EXPECT_EQ(formatStoredWidth(333.25), "333.25");
  EXPECT_EQ(parseStoredWidth(formatStoredWidth(1.0 / 3 * 1000)), 1.0 / 3 * 1000);
}

// ---- confirmation layer ----

TEST(ConfirmationController, ShownTwiceHiddenOnce) {
  ConfirmationController controller;
  QSignalSpy changes(&controller, &ConfirmationController::visibleChanged);
  EXPECT_FALSE(controller.isVisible());
  controller.show();
  controller.show();
  EXPECT_TRUE(controller.isVisible());
  controller.hide();
  EXPECT_FALSE(controller.isVisible());
  EXPECT_EQ(changes.count(), 2);
}

// ---- notification queue ----

QList<QString> messages(const NotificationQueue& queue) {
  QList<QString> out;
  for (const auto& n : queue.notices()) out << n.message;
  return out;
}

// Each kind keeps the hue of its meaning (green, red, blue, orange), and its text and icons
// read on it at 4.5:1.
TEST(NotificationQueue, KindsHaveTheirColourIconAndDurationAndReadOnIt) {
  struct Case {
    NotificationKind kind;
    int hue;  // of the colour the kind is known by
    const char* icon;
    std::chrono::milliseconds duration;
  };
  const Case cases[] = {
      {NotificationKind::Success, QColor(0x4C, 0xAF, 0x50).hue(), "check_circle", 3s},
      {NotificationKind::Error, QColor(0xF4, 0x43, 0x36).hue(), "error", 4s},
      {NotificationKind::Info, QColor(0x21, 0x96, 0xF3).hue(), "info", 3s},
      {NotificationKind::Warning, QColor(0xFF, 0x98, 0x00).hue(), "warning", 3s},
  };
  for (const auto& c : cases) {
    const QColor colour = NotificationQueue::colorOf(c.kind);
    EXPECT_LE(std::abs(colour.hue() - c.hue), 6) << colour.name().toStdString();
    EXPECT_GE(test::contrastRatio(NotificationQueue::inkOf(c.kind), colour), 4.5)
        << colour.name().toStdString();
    EXPECT_EQ(NotificationQueue::iconOf(c.kind), c.icon);
    EXPECT_EQ(NotificationQueue::durationOf(c.kind), c.duration);
  }
}

TEST(NotificationQueue, AFourthNoticeDropsTheOldestAtOnce) {
  NotificationQueue queue;
  QSignalSpy removed(&queue, &NotificationQueue::removed);
  const int first = queue.show(NotificationKind::Info, "one");
  queue.show(NotificationKind::Info, "two");
  queue.show(NotificationKind::Info, "three");
  queue.reportHeight(first, 100);
  EXPECT_EQ(queue.offsetOf(1), 16 + 100 + 12);

  queue.show(NotificationKind::Error, "four");
  EXPECT_EQ(messages(queue), (QList<QString>{"two", "three", "four"}));
  ASSERT_EQ(removed.count(), 1);
  EXPECT_EQ(removed.at(0).at(0).toInt(), first);
  EXPECT_FALSE(queue.notices().front().leaving);  // the others move up, nothing leaves
  EXPECT_EQ(queue.offsetOf(0), 16);
  EXPECT_EQ(queue.offsetOf(2), 16 + 2 * (60 + 12));

  // The dropped notice's timer finds nothing; the others leave on their own time.
  ASSERT_TRUE(test::waitUntil([&] { return queue.notices().size() == 1; }, 5s));
  EXPECT_EQ(messages(queue), (QList<QString>{"four"}));  // the error stays longer
  EXPECT_EQ(removed.count(), 3);
  ASSERT_TRUE(test::waitUntil([&] { return queue.notices().isEmpty(); }, 5s));
  EXPECT_EQ(removed.count(), 4);
}

// A newer notice about the same topic takes the older one's place with its own kind, message
// and a full time on screen, instead of contradicting it beside it; the older one's time running
// out removes nothing. Notices about nothing in particular, or about another topic, stack; one
// already leaving is not brought back.
TEST(NotificationQueue, ANewerNoticeAboutTheSameTopicTakesTheOlderOnesPlace) {
  NotificationQueue queue;
  QSignalSpy inserted(&queue, &QAbstractItemModel::rowsInserted);
  const int failed = queue.show(NotificationKind::Error, "sync failed", "sync");
  queue.show(NotificationKind::Info, "saved");
  queue.reportHeight(failed, 90);
  const int done = queue.show(NotificationKind::Success, "done", "sync");
  EXPECT_EQ(messages(queue), (QList<QString>{"done", "saved"}));
  EXPECT_EQ(inserted.count(), 2);
  EXPECT_NE(done, failed);
  EXPECT_EQ(queue.notices().front().id, done);
  EXPECT_EQ(queue.notices().front().kind, NotificationKind::Success);
  EXPECT_EQ(queue.offsetOf(1), 16 + 90 + 12) << "where it stood, until measured again";
  queue.remove(failed);  // the time of the notice replaced running out
  EXPECT_FALSE(queue.notices().front().leaving);

  queue.show(NotificationKind::Info, "saved");
  EXPECT_EQ(messages(queue), (QList<QString>{"done", "saved", "saved"}));
  queue.remove(done);
  queue.show(NotificationKind::Error, "sync failed again", "sync");
  EXPECT_EQ(messages(queue), (QList<QString>{"saved", "saved", "sync failed again"}))
      << "the leaving one went as the oldest; the new one stands on its own";
  queue.clear();
}

TEST(NotificationQueue, ClosedThenExpiredIsRemovedOnce) {
  NotificationQueue queue;
  QSignalSpy removed(&queue, &NotificationQueue::removed);
  const int id = queue.show(NotificationKind::Success, "saved");
  queue.remove(id);  // the close button
  EXPECT_TRUE(queue.notices().front().leaving);
  queue.remove(id);  // a second press while it leaves
  ASSERT_TRUE(test::waitUntil([&] { return queue.notices().isEmpty(); }, 1s));
  EXPECT_EQ(removed.count(), 1);
  // Long gone: its own time running out later, which calls the same, does nothing.
  queue.remove(id);
  EXPECT_EQ(removed.count(), 1);
}

TEST(NotificationQueue, EveryMeasuredHeightMovesTheOthers) {
  NotificationQueue queue;
  const int a = queue.show(NotificationKind::Info, "a long message that wraps");
  queue.show(NotificationKind::Info, "b");
  QSignalSpy moved(&queue, &NotificationQueue::dataChanged);
  queue.reportHeight(a, 90);
  EXPECT_EQ(queue.offsetOf(1), 16 + 90 + 12);
  EXPECT_GE(moved.count(), 1);
  EXPECT_EQ(queue.stackHeight(), 90 + 12 + 60);
  // Measured again on a narrower window, where it wraps onto more lines.
  queue.reportHeight(a, 120);
  EXPECT_EQ(queue.offsetOf(1), 16 + 120 + 12);
  queue.clear();
  EXPECT_EQ(queue.stackHeight(), 0);
}

}  // namespace
