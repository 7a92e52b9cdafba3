/*
 * Creates, uses and destroys a FakeBackOffice on a worker thread by sending blocking calls to a
 * context object that lives there.
 */
#include "support/fake_server/fake_back_office_thread.h"

namespace kelvu::test {

FakeBackOfficeThread::FakeBackOfficeThread() {
  m_context = new QObject;
  m_context->moveToThread(&m_thread);
  m_thread.start();
  QMetaObject::invokeMethod(
      m_context,
      [this] {
        m_server = new FakeBackOffice;
        m_baseUrl = m_server->baseUrl();
      },
      Qt::BlockingQueuedConnection);
}

FakeBackOfficeThread::~FakeBackOfficeThread() {
  // Deletion comes before quit(), while the thread's event loop can still run the queued call.
  QMetaObject::invokeMethod(
      m_context,
      [this] {
        delete m_server;
        delete m_context;
      },
      Qt::BlockingQueuedConnection);
  m_thread.quit();
  m_thread.wait();
}

void FakeBackOfficeThread::call(const std::function<void(FakeBackOffice&)>& work) {
  QMetaObject::invokeMethod(
      m_context, [&] { work(*m_server); }, Qt::BlockingQueuedConnection);
}

}  // namespace kelvu::test
