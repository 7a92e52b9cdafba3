#pragma once
// The operating system's print queue, as one raw job needs it: open a printer by name, start a
// document and a page, write the bytes, end both, close. Each platform has its own (CUPS
// here, the print spooler on Windows); printRawJob() drives them the same way.

#include <QByteArray>
#include <QString>
#include <memory>

namespace kelvu {

class RawPrintSpooler {
 public:
  virtual ~RawPrintSpooler() = default;
  // False when the printer cannot take a job; nothing is left open then.
  virtual bool openPrinter(const QString& printerName) = 0;
  // The job's number, 0 on failure.
  virtual int startDocument(const QString& documentName, const QString& dataType) = 0;
  virtual bool startPage() = 0;
  // `written` receives how many bytes the queue took.
  virtual bool write(const QByteArray& data, qint64& written) = 0;
  virtual bool endPage() = 0;
  virtual bool endDocument() = 0;
  virtual void closePrinter() = 0;
};

// Whether an IPP answer's status means the request was taken: any status of the successful
// class (0x0000 to 0x00FF), such as "successful-ok-ignored-or-substituted-attributes", and not
// only "successful-ok". Informational, redirection and error statuses are not.
bool ippStatusAccepted(int status);

// The spooler of this platform.
std::unique_ptr<RawPrintSpooler> makeSystemRawPrintSpooler();

// Sends `data` unchanged as one raw job "My Document" to the named printer. True once the whole
// job was written and closed; false otherwise, with one log line that names the failed step.
// Never raises; the printer is closed exactly once on every path that opened it. An empty name
// is refused before the spooler is asked: some spoolers take it for the default printer.
bool printRawJob(RawPrintSpooler& spooler, const QByteArray& data, const QString& printerName);

}  // namespace kelvu
