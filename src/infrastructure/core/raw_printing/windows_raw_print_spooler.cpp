// The Windows print spooler; elsewhere CUPS serves (cups_raw_print_spooler.cpp).
#ifdef _WIN32

#include <windows.h>
#include <winspool.h>

#include <string>

#include "infrastructure/core/raw_printing/raw_print_spooler.h"

namespace kelvu {

namespace {

// Holds one printer handle from openPrinter() to closePrinter() and hands it to each spooler call
// in between. The non-zero results of the Windows functions become true.
class WindowsRawPrintSpooler final : public RawPrintSpooler {
 public:
  ~WindowsRawPrintSpooler() override { closePrinter(); }

  bool openPrinter(const QString& printerName) override {
    // A non-const copy, because OpenPrinterW takes a pointer to writable characters.
    std::wstring name = printerName.toStdWString();
    HANDLE printer = nullptr;
    if (!OpenPrinterW(name.data(), &printer, nullptr) || !printer) return false;
    // Set only on success, so a failed open leaves the destructor nothing to close.
    m_printer = printer;
    return true;
  }

  int startDocument(const QString& documentName, const QString& dataType) override {
    // Both strings must outlive StartDocPrinterW, since info only points into them.
    std::wstring document = documentName.toStdWString();
    std::wstring type = dataType.toStdWString();
    DOC_INFO_1W info{};
    info.pDocName = document.data();
    // With no output file named, the job goes to the printer's own port.
    info.pOutputFile = nullptr;
    info.pDatatype = type.data();
    return int(StartDocPrinterW(m_printer, 1, reinterpret_cast<LPBYTE>(&info)));
  }

  bool startPage() override { return StartPagePrinter(m_printer) != 0; }

  bool write(const QByteArray& data, qint64& written) override {
    DWORD count = 0;
    const BOOL ok =
        WritePrinter(m_printer, const_cast<char*>(data.constData()), DWORD(data.size()), &count);
    written = qint64(count);
    return ok != 0;
  }

  bool endPage() override { return EndPagePrinter(m_printer) != 0; }
  bool endDocument() override { return EndDocPrinter(m_printer) != 0; }

  void closePrinter() override {
    if (m_printer) ClosePrinter(m_printer);
    // Cleared so that the destructor does not close the handle again after an explicit close.
    m_printer = nullptr;
  }

 private:
  HANDLE m_printer = nullptr;
};

}  // namespace

std::unique_ptr<RawPrintSpooler> makeSystemRawPrintSpooler() {
  return std::make_unique<WindowsRawPrintSpooler>();
}

}  // namespace kelvu

#endif
