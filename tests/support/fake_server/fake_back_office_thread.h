#pragma once
// A fake back office on a thread of its own, so that the server's work never shows up as a
// stall of the caller's event loop (benchmarks of the UI thread). Set it up through `call`.

#include <QObject>
#include <QThread>
#include <functional>
#include <memory>

#include "support/fake_server/fake_back_office.h"

namespace kelvu::test {

class FakeBackOfficeThread {
 public:
  FakeBackOfficeThread();
  ~FakeBackOfficeThread();
  FakeBackOfficeThread(const FakeBackOfficeThread&) = delete;
  FakeBackOfficeThread& operator=(const FakeBackOfficeThread&) = delete;

  // Runs `work` on the server's thread and waits for it.
  void call(const std::function<void(FakeBackOffice&)>& work);
  QString baseUrl() const { return m_baseUrl; }

 private:
  QThread m_thread;
  QObject* m_context = nullptr;
  FakeBackOffice* m_server = nullptr;
  QString m_baseUrl;
};

}  // namespace kelvu::test
