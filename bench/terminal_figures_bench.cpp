// The real program from outside, as a shop meets it: the first download of a large organisation
// (100,000 products with three price types, 1,000 categories, 10,000 customers) through the
// screens, the memory the program holds afterwards, and a cold start of the binary with that
// database to the cashier login page. Needs an X display and the desktop tools of the
// end-to-end test; scripts/terminal-figures.sh runs it under Xvfb.
//
// The products step is timed by the fake back office's view: from the first request for
// products to the first request of the step after it, which starts once every page is stored.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <atomic>
#include <thread>

#include "support/async.h"
#include "support/terminal_rig.h"

using namespace kelvu;
using namespace kelvu::test;
using namespace std::chrono_literals;

namespace {

// Resident and peak resident memory of a process, in MB.
std::pair<double, double> memoryOf(qint64 pid) {
  QFile status(QStringLiteral("/proc/%1/status").arg(pid));
  double rss = 0, peak = 0;
  if (!status.open(QIODevice::ReadOnly)) return {rss, peak};
  for (const QByteArray& line : status.readAll().split('\n')) {
    const auto kb = [&] { return line.simplified().split(' ').value(1).toDouble() / 1024.0; };
    if (line.startsWith("VmRSS:")) rss = kb();
    if (line.startsWith("VmHWM:")) peak = kb();
  }
  return {rss, peak};
}

void BM_TerminalFromOutside(benchmark::State& state) {
  if (const QString missing = TerminalRig::missingTools(); !missing.isEmpty()) {
    state.SkipWithError(missing.toUtf8().constData());
    return;
  }
  for (auto _ : state) {
    OrganizationShape shape;
    shape.products = int(state.range(0));
    shape.categories = 1000;
    shape.customers = 10000;
    shape.priceTypes = 3;
    FakeOrganization org = FakeOrganization::generate(shape);
    const QString organization = org.name;
    const QString terminal = org.terminals.first().name;
    TerminalRig rig;
    if (const QString failed = rig.start(std::move(org)); !failed.isEmpty()) {
      state.SkipWithError(failed.toUtf8().constData());
      return;
    }

    // The back office's view of the download, sampled on a thread of its own so that reading
    // the window does not blur it.
    std::atomic<bool> stop = false;
    std::atomic<qint64> productsFirst = -1, nextStepFirst = -1;
    QElapsedTimer clock;
    clock.start();
    std::thread probe([&] {
      while (!stop) {
        int products = 0, next = 0;
        rig.server().call([&](FakeBackOffice& server) {
          products = server.countOf(FakeEndpoint::products);
          next = server.countOf(FakeEndpoint::paymentMethods);
        });
        if (products > 0 && productsFirst < 0) productsFirst = clock.elapsed();
        if (next > 0 && nextStepFirst < 0) nextStepFirst = clock.elapsed();
        std::this_thread::sleep_for(5ms);
      }
    });

    AppProcess first;
    std::pair<double, double> downloaded;
    const QString failed = rig.signInAndDownload(
        first, organization, terminal, [&] { downloaded = memoryOf(first.process().processId()); });
    stop = true;
    probe.join();
    if (!failed.isEmpty()) {
      state.SkipWithError(failed.toUtf8().constData());
      return;
    }
    const auto atLogin = memoryOf(first.process().processId());
    AppProcess::closeWindow(AppProcess::findWindow(QStringLiteral("Kelvu")));
    if (!first.process().waitForFinished(60000)) first.process().kill();

    // A cold start of the binary on the same home: the database exists, its key is derived
    // once, the cashier login page is the first page.
    AppProcess second;
    for (const char* name : {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME"})
      second.environment().insert(QString::fromLatin1(name),
                                  first.environment().value(QString::fromLatin1(name)));
    QElapsedTimer cold;
    cold.start();
    if (const QString f = rig.launch(second); !f.isEmpty()) {
      state.SkipWithError(f.toUtf8().constData());
      return;
    }
    const qint64 windowMs = cold.elapsed();
    if (const QString f =
            rig.waitFor(QStringLiteral("label"), TerminalRig::en("selectAProfile"), 60s);
        !f.isEmpty()) {
      state.SkipWithError(f.toUtf8().constData());
      return;
    }
    const qint64 loginMs = cold.elapsed();

    state.counters["products_step_s"] = (nextStepFirst - productsFirst) / 1000.0;
    state.counters["rss_after_download_MB"] = downloaded.first;
    state.counters["peak_rss_during_download_MB"] = downloaded.second;
    state.counters["rss_at_cashier_login_MB"] = atLogin.first;
    state.counters["cold_start_window_ms"] = double(windowMs);
    state.counters["cold_start_cashier_login_ms"] = double(loginMs);
    state.counters["cold_start_rss_MB"] = memoryOf(second.process().processId()).first;
  }
}

}  // namespace

BENCHMARK(BM_TerminalFromOutside)
    ->Arg(100000)
    ->Unit(benchmark::kSecond)
    ->Iterations(1)
    ->UseRealTime();

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
