#pragma once
// Work in progress across the program's asynchronous machinery: events queued to state holders
// and handlers still running, calls queued to or running on the database thread, and the values
// of watched queries on their way back. When every count is zero the program is idle: nothing
// it has been asked to do is left to happen, so a test can check that something did NOT happen.
//
// The counts are plain atomic counters, changed where work is queued and where it ends; nothing
// polls them in the program.

#include <QStringList>

class QObject;

namespace kelvu::activity {

enum class Source { StateHolder, Database };

void begin(Source source) noexcept;
void end(Source source) noexcept;
int pending(Source source) noexcept;
inline bool idle() noexcept {
  return pending(Source::StateHolder) == 0 && pending(Source::Database) == 0;
}

// Names of the state holders with work pending (class and object name), for failure messages.
QStringList busyStateHolders();
// Kept by the state holders themselves: one entry while a holder has any work pending.
void noteHolderBusy(const QObject* holder);
void noteHolderIdle(const QObject* holder);

// Counts one piece of database work for as long as it (or a copy) lives: captured by the
// functions posted between the threads, it is released when they ran or were discarded.
class Mark {
 public:
  explicit Mark(Source source = Source::Database) noexcept : m_source(source) { begin(m_source); }
  Mark(const Mark& other) noexcept : m_source(other.m_source) { begin(m_source); }
  Mark& operator=(const Mark&) = delete;
  ~Mark() { end(m_source); }

 private:
  Source m_source;
};

}  // namespace kelvu::activity
