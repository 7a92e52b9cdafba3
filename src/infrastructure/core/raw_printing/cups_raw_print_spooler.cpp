// The CUPS spooler; Windows has its own (windows_raw_print_spooler.cpp).
#ifndef _WIN32

#include <cups/cups.h>

#include "infrastructure/core/raw_printing/raw_print_spooler.h"

namespace kelvu {

namespace {

// One raw job through the CUPS API on a connection of its own: the job is created, its only
// document sent as "application/vnd.cups-raw" and finished. A job whose data did not arrive
// whole, or that the scheduler answered with an error, is cancelled rather than finished, so a
// printer never gets half a receipt.
class CupsRawPrintSpooler final : public RawPrintSpooler {
 public:
  ~CupsRawPrintSpooler() override { closePrinter(); }

  bool openPrinter(const QString& printerName) override {
    m_name = printerName.toUtf8();
    m_http = httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1, 30000,
                          nullptr);
    if (!m_http) return false;
    cups_dest_t* dest = cupsGetNamedDest(m_http, m_name.constData(), nullptr);
    bool usable = dest != nullptr;
    if (dest) {
      // A stopped queue would keep the receipt and print it whenever it is restarted.
      const char* state = cupsGetOption("printer-state", dest->num_options, dest->options);
      if (state && atoi(state) == IPP_PSTATE_STOPPED) usable = false;
      cupsFreeDests(1, dest);
    }
    if (!usable) closePrinter();
    return usable;
  }

  int startDocument(const QString& documentName, const QString&) override {
    m_document = documentName.toUtf8();
    m_job = cupsCreateJob(m_http, m_name.constData(), m_document.constData(), 0, nullptr);
    return m_job;
  }

  bool startPage() override {
    m_sending = cupsStartDocument(m_http, m_name.constData(), m_job, m_document.constData(),
                                  CUPS_FORMAT_RAW, 1) == HTTP_STATUS_CONTINUE;
    return m_sending;
  }

  bool write(const QByteArray& data, qint64& written) override {
    written = 0;
    if (!m_sending) return false;
    if (cupsWriteRequestData(m_http, data.constData(), size_t(data.size())) !=
        HTTP_STATUS_CONTINUE) {
      m_sending = false;
      return false;
    }
    written = data.size();
    return true;
  }

  bool endPage() override {
    if (!m_sending) return false;
    m_sending = false;
    // A scheduler that substituted or ignored an attribute still printed the job.
    m_finished = ippStatusAccepted(cupsFinishDocument(m_http, m_name.constData()));
    return m_finished;
  }

  bool endDocument() override {
    if (m_finished) return true;
    if (m_job > 0) cupsCancelJob2(m_http, m_name.constData(), m_job, 0);
    return false;
  }

  void closePrinter() override {
    if (m_http) httpClose(m_http);
    m_http = nullptr;
  }

 private:
  http_t* m_http = nullptr;
  QByteArray m_name;
  QByteArray m_document;
  int m_job = 0;
  bool m_sending = false;
  bool m_finished = false;
};

}  // namespace

std::unique_ptr<RawPrintSpooler> makeSystemRawPrintSpooler() {
  return std::make_unique<CupsRawPrintSpooler>();
}

}  // namespace kelvu

#endif
