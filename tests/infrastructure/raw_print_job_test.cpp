/*
 * Runs raw print jobs against a fake spooler that records each call in a journal and can fail,
 * raise or report a short write at a chosen step. The job has to go through open, document, page,
 * write and the matching ends in that order, and undo only what it had started. The tests compare
 * the journal, the result and the captured log lines. They then run the job through the service,
 * off the caller's thread, and check which IPP status codes count as accepted.
 */
#include <gtest/gtest.h>

#include <QStringList>
#include <QThread>
#include <stdexcept>

#include "core/logging.h"
#include "infrastructure/core/raw_printing/raw_print_spooler.h"
#include "presentation/terminal/order/platform_service/platform_service.h"
#include "support/async.h"
#include "support/qt_gtest_printers.h"

using namespace kelvu;

namespace {

// What a fake spooler was asked, kept apart so that it outlives the spooler.
struct Journal {
  QStringList calls;
  QByteArray received;
};

// Records the calls; `failAt` makes that call fail, `throwAt` makes it raise.
class FakeSpooler : public RawPrintSpooler {
 public:
  bool openPrinter(const QString& name) override { return step("open " + name); }
  int startDocument(const QString& document, const QString& type) override {
    // Any number but 0 stands for a started document; 0 is the failure the job looks for.
    return step("startDocument " + document + " " + type) ? 42 : 0;
  }
  bool startPage() override { return step("startPage"); }
  bool write(const QByteArray& data, qint64& written) override {
    // Set before step() runs, so the count is filled in even when the write is made to fail or
    // raise.
    written = data.size() - shortBy;
    journal->received = data;
    return step("write");
  }
  bool endPage() override { return step("endPage"); }
  bool endDocument() override { return step("endDocument"); }
  void closePrinter() override { step("close"); }

  QString failAt;
  QString throwAt;
  qint64 shortBy = 0;
  std::shared_ptr<Journal> journal = std::make_shared<Journal>();
  const QStringList& calls() const { return journal->calls; }

 private:
  // Records the call before it fails or raises, so the journal also shows the step that went
  // wrong. Only the first word is compared: "open Counter" matches "open". An empty failAt or
  // throwAt matches no step.
  bool step(const QString& call) {
    journal->calls << call;
    const QString name = call.section(' ', 0, 0);
    if (name == throwAt) throw std::runtime_error("spooler went away");
    return name != failAt;
  }
};

TEST(RawPrintJob, EveryStepThatFailsEndsWhatWasStartedAndClosesOnce) {
  // The length is given explicitly: the escape byte, "@" and the seven letters of "receipt" make
  // 9.
  const QByteArray data("\x1b@receipt", 9);
  const QStringList all = {"open Counter", "startDocument My Document RAW",
                           "startPage",    "write",
                           "endPage",      "endDocument",
                           "close"};
  struct Case {
    QString failAt;
    bool printed;
    QString logged;  // the one error line
    QStringList calls;
  };
  // A failed open closes nothing, and a failed startDocument only closes the printer. After a
  // failed startPage the document is ended but not the page. From write onwards a failure still
  // runs all the remaining steps, so those cases expect the full list.
  const Case cases[] = {
      {{}, true, {}, all},
      {"open", false, "can not open", {"open Counter"}},
      {"startDocument", false, "dwJob == 0", {all[0], all[1], "close"}},
      {"startPage",
       false,
       "StartPagePrinter == 0",
       {all[0], all[1], all[2], "endDocument", "close"}},
      {"write", false, "WritePrinter == 0", all},
      {"endPage", false, "EndPagePrinter == 0", all},
      {"endDocument", false, "EndDocPrinter == 0", all},
  };
  for (const auto& c : cases) {
    FakeSpooler spooler;
    spooler.failAt = c.failAt;
    LogCapture log;
    EXPECT_EQ(printRawJob(spooler, data, "Counter"), c.printed) << c.failAt.toStdString();
    EXPECT_EQ(spooler.calls(), c.calls) << c.failAt.toStdString();
    QStringList errors;
    for (const auto& line : log.lines())
      if (!line.contains("szPrinterName: Counter")) errors << line;
    EXPECT_EQ(errors,
              c.logged.isEmpty() ? QStringList() : QStringList{"[PlatformService] " + c.logged})
        << c.failAt.toStdString();
  }
}

TEST(RawPrintJob, ShortWritesPrintButAreLoggedAndErrorsNeverEscape) {
  const QByteArray data(300, 'x');
  {
    FakeSpooler spooler;
    // Reports 299 of 300 bytes. The job still counts as printed, and only the log tells of the
    // difference.
    spooler.shortBy = 1;
    LogCapture log;
    EXPECT_TRUE(printRawJob(spooler, data, "Counter"));
    EXPECT_EQ(spooler.journal->received, data);
    EXPECT_TRUE(log.contains("dwBytesWritten.value != dwCount"));
  }
  {
    FakeSpooler spooler;
    spooler.throwAt = "write";
    LogCapture log;
    EXPECT_FALSE(printRawJob(spooler, data, "Counter"));
    // An exception in the middle of the job must still release the printer, as the last call and
    // only once.
    EXPECT_EQ(spooler.calls().last(), "close");
    EXPECT_EQ(spooler.calls().count("close"), 1);
    EXPECT_TRUE(log.contains("spooler went away"));
  }
  {
    // A spooler that raises on closing is still closed only once, and the job is false.
    FakeSpooler spooler;
    spooler.throwAt = "close";
    EXPECT_FALSE(printRawJob(spooler, data, "Counter"));
    EXPECT_EQ(spooler.calls().count("close"), 1);
  }
}

// The log line equals that of a failed open, so only the empty journal shows that the name was
// rejected before any call.
TEST(RawPrintJob, AnEmptyPrinterNameNeverReachesTheSpooler) {
  FakeSpooler spooler;
  LogCapture log;
  EXPECT_FALSE(printRawJob(spooler, "receipt", ""));
  EXPECT_TRUE(spooler.calls().isEmpty());
  EXPECT_EQ(log.lines(), QStringList{"[PlatformService] can not open"});
}

TEST(PlatformService, RunsTheJobOffTheCallersThreadAndNeverRaises) {
  Qt::HANDLE jobThread = nullptr;
  // The service owns the spooler it gets from the factory, so the test keeps a share of the
  // journal to read after the job.
  auto journal = std::make_shared<Journal>();
  // The factory runs as part of the job, so the thread id it stores is the job's. It is read only
  // after await has returned.
  PlatformService service([&jobThread, journal] {
    jobThread = QThread::currentThreadId();
    auto spooler = std::make_unique<FakeSpooler>();
    spooler->journal = journal;
    return spooler;
  });
  EXPECT_TRUE(test::await(service.printDirectWindows("receipt", "Counter")));
  EXPECT_EQ(journal->received, "receipt");
  EXPECT_EQ(journal->calls.size(), 7);
  EXPECT_NE(jobThread, nullptr);
  EXPECT_NE(jobThread, QThread::currentThreadId());

  // A factory that raises gives a false result and a log line, just like a failing step; the
  // exception does not reach the caller.
  PlatformService failing(
      []() -> std::unique_ptr<RawPrintSpooler> { throw std::runtime_error("no print system"); });
  LogCapture log;
  EXPECT_FALSE(test::await(failing.printDirectWindows("receipt", "Counter")));
  EXPECT_TRUE(log.contains("no print system"));
}

}  // namespace

// Accepted codes run from 0x0000 to 0x00FF. The table checks both ends and the neighbours just
// outside, -1 and 0x0100.
TEST(RawPrintJob, EverySuccessfulIppStatusCountsAsTakenAndNoOtherDoes) {
  const std::pair<int, bool> cases[] = {
      {0x0000, true},   // successful-ok
      {0x0001, true},   // successful-ok-ignored-or-substituted-attributes
      {0x0002, true},   // successful-ok-conflicting-attributes
      {0x0007, true},   // successful-ok-events-complete
      {0x00FF, true},   // the class's last value
      {0x0100, false},  // informational
      {0x0300, false},  // redirection
      {0x0400, false},  // client-error-bad-request
      {0x0406, false},  // client-error-not-found
      {0x0500, false},  // server-error-internal-error
      {-1, false},
  };
  for (const auto& [status, accepted] : cases)
    EXPECT_EQ(ippStatusAccepted(status), accepted) << std::hex << status;
}
