/*
 * Keeps one atomic counter per source of work and, beside them, a mutex-guarded set of the holders
 * that are busy now. The counters answer whether anything is pending; the set only supplies the
 * names.
 */
#include "core/activity.h"

#include <QObject>
#include <QSet>
#include <QMutex>
#include <QMutexLocker>
#include <atomic>

namespace kelvu::activity {

namespace {
// Indexed by the value of Source, so a further enumerator needs a larger array.
std::atomic<int> g_counts[2];

std::atomic<int>& count(Source source) { return g_counts[static_cast<int>(source)]; }

// Never destroyed: state holders kept in static registries end at exit, possibly after
// these would have, and still note themselves idle.
QMutex& holdersMutex() {
  static auto* mutex = new QMutex;
  return *mutex;
}
QSet<const QObject*>& holders() {
  static auto* set = new QSet<const QObject*>;
  return *set;
}
}  // namespace

void begin(Source source) noexcept { count(source).fetch_add(1, std::memory_order_acq_rel); }
void end(Source source) noexcept { count(source).fetch_sub(1, std::memory_order_acq_rel); }
int pending(Source source) noexcept { return count(source).load(std::memory_order_acquire); }

QStringList busyStateHolders() {
  // Each holder is dereferenced under this lock, so it must have left the set before it is
  // destroyed.
  QMutexLocker lock(&holdersMutex());
  QStringList names;
  for (const QObject* holder : holders()) {
    QString name = QString::fromUtf8(holder->metaObject()->className());
    if (!holder->objectName().isEmpty()) name += QLatin1Char(' ') + holder->objectName();
    names << name;
  }
  // QSet has no fixed order; sorting makes the list repeatable.
  names.sort();
  return names;
}

void noteHolderBusy(const QObject* holder) {
  QMutexLocker lock(&holdersMutex());
  holders().insert(holder);
}

void noteHolderIdle(const QObject* holder) {
  QMutexLocker lock(&holdersMutex());
  holders().remove(holder);
}

}  // namespace kelvu::activity
