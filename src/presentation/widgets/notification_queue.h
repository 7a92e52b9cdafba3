#pragma once
// The notices on screen, oldest first, shared by the whole process. The queue decides which
// notices are shown, for how long and where each stands; NotificationLayer.qml draws them.

#include <QAbstractListModel>
#include <QColor>
#include <QList>
#include <QString>
#include <chrono>

namespace kelvu {

enum class NotificationKind { Success, Error, Info, Warning };

class NotificationQueue : public QAbstractListModel {
  Q_OBJECT
  Q_PROPERTY(int count READ rowCount NOTIFY countChanged)
  // From the top of the first notice to the bottom of the last; 0 without notices.
  Q_PROPERTY(double stackHeight READ stackHeight NOTIFY stackHeightChanged)

 public:
  static constexpr int kMaxVisible = 3;
  static constexpr double kInitialHeight = 60.0;
  static constexpr double kTopMargin = 16.0;
  static constexpr double kGap = 12.0;
  static constexpr std::chrono::milliseconds kAnimation{300};

  enum Role {
    IdRole = Qt::UserRole + 1,
    KindRole,
    MessageRole,
    ColorRole,
    InkRole,
    IconRole,
    HeightRole,
    OffsetRole,
    LeavingRole,
  };

  struct Notice {
    int id = 0;
    NotificationKind kind = NotificationKind::Info;
    QString message;
    // What the notice is about; a newer notice about the same takes its place. Empty: nothing
    // in particular.
    QString topic;
    double height = kInitialHeight;
    bool leaving = false;
  };

  explicit NotificationQueue(QObject* parent = nullptr);
  static NotificationQueue& instance();

  static std::chrono::milliseconds durationOf(NotificationKind kind);
  static QColor colorOf(NotificationKind kind);
  // The colour of the text and the icons on a notice of that kind.
  static QColor inkOf(NotificationKind kind);
  static QString iconOf(NotificationKind kind);

  // Shows a notice and returns its id; a fourth notice drops the oldest at once. A notice still
  // shown about the same `topic` is replaced where it stands, with the new kind and message and
  // a full time on screen, instead of being contradicted beside it.
  int show(NotificationKind kind, const QString& message, const QString& topic = {});
  // Starts the exit of a notice; a notice that is gone or already leaving is left alone.
  Q_INVOKABLE void remove(int id);
  // Starts the exit of every notice shown (their language is no longer the screen's).
  void removeAll();
  // Starts the exit of the notice shown about `topic`, where there is one (a screen now tells
  // what it told).
  void removeAbout(const QString& topic);
  // The card's measured height, again whenever it changes (a narrower window wraps the
  // message onto more lines): the notices below move to keep their gap.
  Q_INVOKABLE void reportHeight(int id, double height);

  const QList<Notice>& notices() const { return m_notices; }
  // Distance of the notice's top edge below the window's top safe area.
  double offsetOf(int row) const;
  double stackHeight() const;
  // Drops every notice without animation (tests start from an empty queue).
  void clear();

  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QHash<int, QByteArray> roleNames() const override;

 signals:
  void countChanged();
  void stackHeightChanged();
  // A notice left the list (dropped as the oldest or after its exit).
  void removed(int id);

 private:
  int rowOf(int id) const;
  int rowAbout(const QString& topic) const;
  void takeRow(int row);
  void startTimer(int id, NotificationKind kind);
  void repositionFrom(int row);

  QList<Notice> m_notices;
  int m_nextId = 1;
};

}  // namespace kelvu
