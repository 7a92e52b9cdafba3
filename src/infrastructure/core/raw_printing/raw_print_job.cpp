/*
 * Takes one raw job through a spooler in a fixed order: open, start document, start page, write,
 * end page, end document, close. A step runs only when the one before it succeeded. After a
 * failure the step is logged, what was already begun is ended in reverse order and the caller gets
 * false.
 */
#include "core/logging.h"
#include "infrastructure/core/raw_printing/raw_print_spooler.h"

namespace kelvu {

namespace {
const QString kSource = QStringLiteral("PlatformService");
void fail(const char* step) { devLogError(QString::fromLatin1(step), kSource); }
}  // namespace

// For example 0x0001 counts as taken, while 0x0400 (1024, a client error) and a negative value do
// not.
bool ippStatusAccepted(int status) { return status >= 0 && status <= 0x00FF; }

bool printRawJob(RawPrintSpooler& spooler, const QByteArray& data, const QString& printerName) {
  bool open = false;
  // The flag drops before the call, so if closePrinter() throws, the close() after the handlers
  // does not call it a second time.
  const auto close = [&] {
    if (!open) return;
    open = false;
    spooler.closePrinter();
  };
  try {
    if (printerName.isEmpty() || !spooler.openPrinter(printerName)) {
      fail("can not open");
      return false;
    }
    open = true;
    devLog(QStringLiteral("szPrinterName: ") + printerName, kSource);
    if (spooler.startDocument(QStringLiteral("My Document"), QStringLiteral("RAW")) == 0) {
      fail("dwJob == 0");
      close();
      return false;
    }
    if (!spooler.startPage()) {
      fail("StartPagePrinter == 0");
      spooler.endDocument();
      close();
      return false;
    }
    qint64 written = 0;
    if (!spooler.write(data, written)) {
      fail("WritePrinter == 0");
      // The CUPS spooler stopped sending when its write failed, so endPage() gives false there and
      // endDocument() then cancels the job.
      spooler.endPage();
      spooler.endDocument();
      close();
      return false;
    }
    if (!spooler.endPage()) {
      fail("EndPagePrinter == 0");
      spooler.endDocument();
      close();
      return false;
    }
    if (!spooler.endDocument()) {
      fail("EndDocPrinter == 0");
      close();
      return false;
    }
    if (written != data.size()) fail("dwBytesWritten.value != dwCount");
    close();
    return true;
  } catch (const std::exception& e) {
    devLogError(QString::fromUtf8(e.what()), kSource);
  } catch (...) {
    devLogError(QStringLiteral("unknown error while printing"), kSource);
  }
  try {
    close();
  } catch (...) {
  }
  return false;
}

}  // namespace kelvu
