/*
 * Keeps the notices as rows of a list model and moves each one through its life: shown, leaving,
 * gone. show() adds a row or rewrites the one about the same topic, then starts a timer that calls
 * remove(); remove() marks the row as leaving and a second timer takes it out once the exit has
 * run. Rows shift as others go, so timers carry ids and look the row up when they fire. Positions
 * are not stored: they are summed from the heights the cards report, and views are told to read
 * them again after a change above them.
 */
#include "presentation/widgets/notification_queue.h"

#include <QTimer>

#include "core/l10n/message_lookup.h"

namespace kelvu {

NotificationQueue::NotificationQueue(QObject* parent) : QAbstractListModel(parent) {}

NotificationQueue& NotificationQueue::instance() {
  // The pointer is set up once, on the first call, so the language connection is made a single
  // time however often instance() is called.
  static auto* queue = [] {
    auto* made = new NotificationQueue;  // lives as long as the process
    // A screen speaks one language: what was said in the one before goes with it.
    connect(&l10n::LanguageNotifier::instance(), &l10n::LanguageNotifier::languageChanged, made,
            &NotificationQueue::removeAll);
    return made;
  }();
  return *queue;
}

void NotificationQueue::removeAll() {
  // The ids are copied before the first exit starts, because remove() writes to m_notices and
  // emits signals, which must not happen in the middle of a loop over that list.
  QList<int> ids;
  for (const Notice& notice : std::as_const(m_notices)) ids << notice.id;
  for (const int id : std::as_const(ids)) remove(id);
}

void NotificationQueue::removeAbout(const QString& topic) {
  if (const int row = rowAbout(topic); row >= 0) remove(m_notices[row].id);
}

std::chrono::milliseconds NotificationQueue::durationOf(NotificationKind kind) {
  return kind == NotificationKind::Error ? std::chrono::milliseconds(4000)
                                         : std::chrono::milliseconds(3000);
}

// Each kind keeps the hue that says what it is, dark enough (or, for the orange, light
// enough) that its text reads at 4.5:1.
QColor NotificationQueue::colorOf(NotificationKind kind) {
  switch (kind) {
    case NotificationKind::Success:
      return QColor(0x2E, 0x7D, 0x32);
    case NotificationKind::Error:
      return QColor(0xD3, 0x2F, 0x2F);
    case NotificationKind::Info:
      return QColor(0x15, 0x65, 0xC0);
    case NotificationKind::Warning:
      return QColor(0xFF, 0x98, 0x00);
  }
  return {};
}

// White reads on the green, the red and the blue; on the orange only a near black does.
QColor NotificationQueue::inkOf(NotificationKind kind) {
  return kind == NotificationKind::Warning ? QColor(0x1F, 0x1F, 0x1F) : QColor(Qt::white);
}

QString NotificationQueue::iconOf(NotificationKind kind) {
  switch (kind) {
    case NotificationKind::Success:
      return QStringLiteral("check_circle");
    case NotificationKind::Error:
      return QStringLiteral("error");
    case NotificationKind::Info:
      return QStringLiteral("info");
    case NotificationKind::Warning:
      return QStringLiteral("warning");
  }
  return {};
}

int NotificationQueue::show(NotificationKind kind, const QString& message, const QString& topic) {
  // A leaving notice does not match here, so a message about its topic gets a row of its own
  // instead of vanishing with the old card. The row keeps its measured height until the card
  // reports another.
  if (const int row = rowAbout(topic); row >= 0) {
    // A new id: the timer of the notice replaced finds nothing to remove.
    Notice& notice = m_notices[row];
    notice.id = m_nextId++;
    notice.kind = kind;
    notice.message = message;
    // No roles are named, so views read all of them again: a new kind also changes the colour, the
    // ink and the icon.
    const QModelIndex at = index(row);
    emit dataChanged(at, at);
    startTimer(notice.id, kind);
    return notice.id;
  }

  // The oldest goes at once, without an exit; its timer later finds nothing to remove.
  while (m_notices.size() >= kMaxVisible) takeRow(0);

  Notice notice;
  notice.id = m_nextId++;
  notice.kind = kind;
  notice.message = message;
  notice.topic = topic;
  // The new row's number is the size before the append, and beginInsertRows() must announce it
  // before the list changes. The notice counts as 60 high until its card reports a height.
  const int row = static_cast<int>(m_notices.size());
  beginInsertRows({}, row, row);
  m_notices.append(notice);
  endInsertRows();
  emit countChanged();
  emit stackHeightChanged();
  startTimer(notice.id, kind);
  return notice.id;
}

void NotificationQueue::startTimer(int id, NotificationKind kind) {
  QTimer::singleShot(durationOf(kind), this, [this, id] { remove(id); });
}

void NotificationQueue::remove(int id) {
  const int row = rowOf(id);
  // A notice closed by hand at 2.9 s is still leaving when its 3 s timer fires; this check keeps
  // that timer from starting a second exit.
  if (row < 0 || m_notices[row].leaving) return;
  // A leaving notice keeps its row, its height and its place in the count until takeRow(), so
  // those below stay put during the exit.
  m_notices[row].leaving = true;
  const QModelIndex at = index(row);
  emit dataChanged(at, at, {LeavingRole});
  // The card runs its exit for the same time; only then does it leave the list.
  QTimer::singleShot(kAnimation, this, [this, id] {
    // During the 300 ms the notice may have been dropped as the oldest or by clear(), and its row
    // may have moved, so it is looked up again.
    const int r = rowOf(id);
    if (r < 0) return;
    takeRow(r);
  });
}

void NotificationQueue::reportHeight(int id, double height) {
  const int row = rowOf(id);
  // A card that reports the same height again causes no signals, so a layout that answers the
  // signals with a new report comes to rest.
  if (row < 0 || qFuzzyCompare(m_notices[row].height, height)) return;
  m_notices[row].height = height;
  const QModelIndex at = index(row);
  emit dataChanged(at, at, {HeightRole});
  // An offset depends on the rows above it, so the measured notice itself stays where it is.
  repositionFrom(row + 1);
  emit stackHeightChanged();
}

double NotificationQueue::offsetOf(int row) const {
  double top = kTopMargin;
  // With heights 60 and 80, row 2 stands at 16 + 60 + 12 + 80 + 12 = 180.
  for (int i = 0; i < row && i < m_notices.size(); ++i) top += m_notices[i].height + kGap;
  return top;
}

double NotificationQueue::stackHeight() const {
  // The offset just past the last row includes the top margin and one gap too many. Two notices of
  // 60 give 160 - 16 - 12 = 132, which is 60 + 12 + 60.
  return m_notices.isEmpty() ? 0 : offsetOf(static_cast<int>(m_notices.size())) - kTopMargin - kGap;
}

void NotificationQueue::clear() {
  if (m_notices.isEmpty()) return;
  beginResetModel();
  // Timers still running find nothing afterwards, since m_nextId is not reset and no later notice
  // gets an old id. The removed signal is not sent for these notices.
  m_notices.clear();
  endResetModel();
  emit countChanged();
  emit stackHeightChanged();
}

int NotificationQueue::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(m_notices.size());
}

QVariant NotificationQueue::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= m_notices.size()) return {};
  const Notice& n = m_notices[index.row()];
  switch (role) {
    case IdRole:
      return n.id;
    case KindRole:
      return static_cast<int>(n.kind);
    case MessageRole:
    case Qt::DisplayRole:
      return n.message;
    case ColorRole:
      return colorOf(n.kind);
    case InkRole:
      return inkOf(n.kind);
    case IconRole:
      return iconOf(n.kind);
    case HeightRole:
      return n.height;
    case OffsetRole:
      return offsetOf(index.row());
    case LeavingRole:
      return n.leaving;
  }
  return {};
}

QHash<int, QByteArray> NotificationQueue::roleNames() const {
  return {{IdRole, "noticeId"},        {KindRole, "kind"},          {MessageRole, "message"},
          {ColorRole, "noticeColor"},  {InkRole, "noticeInk"},      {IconRole, "iconName"},
          {HeightRole, "measuredHeight"}, {OffsetRole, "offset"},   {LeavingRole, "leaving"}};
}

int NotificationQueue::rowAbout(const QString& topic) const {
  // Without this, notices with no topic would match and replace one another.
  if (topic.isEmpty()) return -1;
  for (int i = 0; i < m_notices.size(); ++i)
    if (m_notices[i].topic == topic && !m_notices[i].leaving) return i;
  return -1;
}

int NotificationQueue::rowOf(int id) const {
  for (int i = 0; i < m_notices.size(); ++i)
    if (m_notices[i].id == id) return i;
  return -1;
}

void NotificationQueue::takeRow(int row) {
  // The id is read first because the row no longer exists when removed is emitted.
  const int id = m_notices[row].id;
  beginRemoveRows({}, row, row);
  m_notices.removeAt(row);
  endRemoveRows();
  emit countChanged();
  emit stackHeightChanged();
  emit removed(id);
  // After the removal this number belongs to the notice that stood below, the first one to move
  // up.
  repositionFrom(row);
}

void NotificationQueue::repositionFrom(int row) {
  // When the last row was taken or measured there is nothing below, and index(row) would be
  // invalid.
  if (row >= m_notices.size()) return;
  emit dataChanged(index(row), index(static_cast<int>(m_notices.size()) - 1), {OffsetRole});
}

}  // namespace kelvu

#include "moc_notification_queue.cpp"
