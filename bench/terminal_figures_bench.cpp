// The real program from outside, as a shop meets it: the first download of a large organisation
// (100,000 products with three price types, 1,000 categories, 10,000 customers) through the
// screens, the memory the program holds afterwards and after a day's worth of sales made with
// the keyboard, and a cold start of the binary with that database to the cashier login page. Needs
// an X display and the desktop tools of the end-to-end test; scripts/terminal-figures.sh runs it
// under Xvfb. The 1,000 sales take one to two hours (3.5 to 8 s a sale, most of it the walks of
// the window's accessibility tree that find each step's control).
//
// The renderer is Qt Quick's choice under Xvfb, Mesa's llvmpipe; QT_QUICK_BACKEND=software in
// the environment gives Qt's software scene graph instead (both are taken as the figures'
// renderer; llvmpipe holds about 60 MB more, its library and its compiled shaders). Every figure
// is printed with its aim (aim_...): the program's own memory may grow by at most 20 MB over
// the download from the sign-in page of an empty database, resident at most 200 MB after it, at
// most 0.02 MB a sale over the last 500 of 1,000 sales (a till runs for days), and the cold
// start may take 0.6 s plus one derivation of the database key measured here.
//
// The products step is timed by the fake back office's view: from the first request for
// products to the first request of the step after it, which starts once every page is stored.
// The fake back office serves one request at a time on a thread of its own, so the pages part
// includes its time to make each page.
#include <benchmark/benchmark.h>
#include <openssl/evp.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMap>
#include <QPointF>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <algorithm>
#include <atomic>
#include <optional>
#include <thread>

#include <unistd.h>

#include "support/async.h"
#include "support/terminal_rig.h"

using namespace kelvu;
using namespace kelvu::test;
using namespace std::chrono_literals;

namespace {

// Resident memory of a process in MB: all of it, its peak, and the part that is the program's
// own (anonymous) rather than pages of mapped files such as the libraries.
struct Memory {
  double rss = 0, peak = 0, anonymous = 0;
};

Memory memoryOf(qint64 pid) {
  QFile status(QStringLiteral("/proc/%1/status").arg(pid));
  Memory m;
  if (!status.open(QIODevice::ReadOnly)) return m;
  for (const QByteArray& line : status.readAll().split('\n')) {
    const auto kb = [&] { return line.simplified().split(' ').value(1).toDouble() / 1024.0; };
    if (line.startsWith("VmRSS:")) m.rss = kb();
    if (line.startsWith("VmHWM:")) m.peak = kb();
    if (line.startsWith("RssAnon:")) m.anonymous = kb();
  }
  return m;
}

// Waits until the process has been idle (under 5 % of a core) for a second, or a minute
// has passed: the download's last work, the search index's build and the release of the page
// cache after it, runs on after the screen already offers the staff list.
void waitUntilIdle(qint64 pid) {
  const auto cpuTicks = [pid] {
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly)) return -1LL;
    // The fields after the command's closing parenthesis; utime and stime are the 12th and 13th.
    const QByteArray line = stat.readAll();
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    return fields.size() > 12 ? fields[11].toLongLong() + fields[12].toLongLong() : -1LL;
  };
  const long ticksPerSecond = sysconf(_SC_CLK_TCK);
  QElapsedTimer waited;
  waited.start();
  qint64 before = cpuTicks();
  int quiet = 0;  // half seconds in a row
  while (before >= 0 && waited.elapsed() < 60000) {
    std::this_thread::sleep_for(500ms);
    const qint64 now = cpuTicks();
    if (now < 0) return;
    quiet = (now - before) * 1000 / ticksPerSecond < 25 ? quiet + 1 : 0;
    if (quiet == 2) return;
    before = now;
  }
}

// With KELVU_FIGURES_SMAPS set to a folder, the process's memory map is kept there under `name`,
// to see which mappings hold the memory.
void keepMemoryMap(qint64 pid, const QString& name) {
  const QString dir = qEnvironmentVariable("KELVU_FIGURES_SMAPS");
  if (dir.isEmpty()) return;
  QDir().mkpath(dir);
  QFile map(QStringLiteral("/proc/%1/smaps").arg(pid));
  QFile kept(dir + QLatin1Char('/') + name);
  if (map.open(QIODevice::ReadOnly) && kept.open(QIODevice::WriteOnly | QIODevice::Truncate))
    kept.write(map.readAll());  // a file of /proc tells no size, so QFile::copy copies nothing
}

// The memory SQLite holds in the process (its page cache, statements and schema), in MB, asked
// of the running program through the debugger; none without one. The database's page cache fills
// up to its limit with the pages the sales read (each sale of another product reads other pages),
// so the growth per sale is told with and without it. Asked only while the program is idle
// between sales: the call takes SQLite's allocation lock on the program's main thread.
std::optional<double> sqliteMemoryOf(qint64 pid) {
  if (QStandardPaths::findExecutable(QStringLiteral("gdb")).isEmpty()) return {};
  QProcess gdb;
  gdb.start(QStringLiteral("gdb"),
            {QStringLiteral("-p"), QString::number(pid), QStringLiteral("-batch"),
             QStringLiteral("-ex"), QStringLiteral("call (long long)sqlite3_memory_used()")});
  if (!gdb.waitForFinished(60000)) {
    gdb.kill();
    gdb.waitForFinished();
    return {};
  }
  for (const QByteArray& line : gdb.readAllStandardOutput().split('\n'))
    if (line.startsWith("$1 = ")) return line.mid(5).toDouble() / (1024.0 * 1024.0);
  return {};
}

// Logs a cashier in and sells one of each code for cash, through the keyboard as in a shop:
// scan, Shift+Enter opens the drawer, Enter asks for the amounts, the cash is typed and
// confirmed, Escape leaves the receipt for the next sale.
QString sell(TerminalRig& rig, AppProcess& app, const QStringList& codes, int& lostScans,
             const std::function<void(qsizetype sold)>& afterSale) {
  if (const QString f = rig.logIn(app, QStringLiteral("cashier1")); !f.isEmpty()) return f;
  const auto& desktop = rig.desktop();
  const QString empty = TerminalRig::en("cartIsEmpty");
  for (qsizetype i = 0; i < codes.size(); ++i) {
    const QString sale = QStringLiteral("sale %1 of %2: ").arg(i + 1).arg(codes.size());
    if (QString f = rig.waitFor(QStringLiteral("label"), empty, 60s); !f.isEmpty()) return sale + f;
    // A scan that does not reach the cart is counted and made again, as a cashier would.
    bool inCart = false;
    for (int attempt = 0; attempt < 3 && !inCart; ++attempt) {
      if (QString f = rig.scan(codes[i]); !f.isEmpty()) return sale + f;
      inCart = waitUntil([&] { return !desktop.hasText(empty); }, 20s);
      if (!inCart) ++lostScans;
    }
    if (!inCart) return sale + QStringLiteral("the scan did not reach the cart:\n") + rig.shown();
    if (!pressKeys(QStringLiteral("shift+Return"))) return sale + QStringLiteral("no keyboard");
    if (!waitUntil(
            [&] {
              for (const auto& node : desktop.nodes())
                if (node.focused && node.role == QStringLiteral("push button") &&
                    node.name == TerminalRig::en("submitOrder"))
                  return true;
              return false;
            },
            60s))
      return sale + QStringLiteral("the drawer did not open:\n") + rig.shown();
    if (!pressKeys(QStringLiteral("Return"))) return sale + QStringLiteral("no keyboard");
    if (QString f = rig.waitFor(QStringLiteral("label"), TerminalRig::en("totalToBePaid"), 60s);
        !f.isEmpty())
      return sale + f;
    // The amounts form gives its cash field the keyboard once it has opened, which can be after
    // its total shows: keys typed before then are lost. The field follows the total in the tree.
    std::optional<DesktopNode> cash;
    const auto cashFocused = [&] {
      bool afterTotal = false;
      for (const auto& node : desktop.nodes()) {
        afterTotal = afterTotal || node.name == TerminalRig::en("totalToBePaid");
        if (afterTotal && node.showing && node.focused && node.role == QStringLiteral("text")) {
          cash = node;
          return true;
        }
      }
      return false;
    };
    if (!waitUntil(cashFocused, 60s))
      return sale + QStringLiteral("the cash field did not take the keyboard:\n") + rig.shown();
    const QString handedOver = QStringLiteral("1000000");
    if (!typeText(handedOver)) return sale + QStringLiteral("no keyboard");
    static const QRegularExpression notADigit(QStringLiteral("\\D"));
    if (!waitUntil([&] { return desktop.text(*cash).remove(notADigit) == handedOver; }, 60s))
      return sale + QStringLiteral("the cash typed did not reach its field:\n") + rig.shown();
    if (QString f = rig.pressHolding(TerminalRig::en("confirm")); !f.isEmpty()) return sale + f;
    if (!waitUntil([&] { return desktop.hasText(TerminalRig::en("refund")); }, 60s))
      return sale + QStringLiteral("no receipt view:\n") + rig.shown();
    if (!pressKeys(QStringLiteral("Escape"))) return sale + QStringLiteral("no keyboard");
    if (afterSale) afterSale(i + 1);
  }
  return rig.waitFor(QStringLiteral("label"), empty, 60s);
}

// The least-squares slope of y over x.
double slopeOf(const QList<QPointF>& points) {
  double sx = 0, sy = 0, sxx = 0, sxy = 0;
  for (const QPointF& p : points) {
    sx += p.x();
    sy += p.y();
    sxx += p.x() * p.x();
    sxy += p.x() * p.y();
  }
  const double n = double(points.size());
  const double spread = n * sxx - sx * sx;
  return spread > 0 ? (n * sxy - sx * sy) / spread : 0;
}

// One derivation of the database key as the program makes it at the opening (PBKDF2-HMAC-SHA512,
// 256,000 iterations): the cold start's aim allows one.
double keyDerivationMillis() {
  const QByteArray passphrase(64, 'k');
  const QByteArray salt(16, 's');
  unsigned char key[32];
  QElapsedTimer clock;
  clock.start();
  PKCS5_PBKDF2_HMAC(passphrase.constData(), int(passphrase.size()),
                    reinterpret_cast<const unsigned char*>(salt.constData()), int(salt.size()),
                    256000, EVP_sha512(), int(sizeof key), key);
  return clock.nsecsElapsed() / 1e6;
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
    // Plain products a cashier can sell one of, for the sales after the download.
    QStringList codes;
    for (const FakeProduct& p : org.products)
      if (codes.size() < state.range(1) && p.status && !p.isDeleted && p.inStock >= 1 &&
          p.measurement == 0 && p.price > 0 && p.price < 100000 && !p.barCode.isEmpty())
        codes << p.barCode;
    const QString terminal = org.terminals.first().name;
    TerminalRig rig;
    if (const QString failed = rig.start(std::move(org)); !failed.isEmpty()) {
      state.SkipWithError(failed.toUtf8().constData());
      return;
    }

    // The back office's view of the download, sampled on a thread of its own so that reading
    // the window does not blur it.
    std::atomic<bool> stop = false;
    const int productPages = (shape.products + 199) / 200;
    std::atomic<qint64> productsFirst = -1, productsLast = -1, nextStepFirst = -1;
    std::atomic<qint64> categoriesFirst = -1, staffFirst = -1, shownAt = -1;
    // The product pages are written once beforehand, so that the server's part of the figure
    // is small.
    rig.server().call([](FakeBackOffice& server) { server.writeProductJsonOnce(); });
    QElapsedTimer clock;
    clock.start();
    std::thread probe([&] {
      while (!stop) {
        int products = 0, next = 0, categories = 0, staff = 0;
        rig.server().call([&](FakeBackOffice& server) {
          products = server.countOf(FakeEndpoint::products);
          next = server.countOf(FakeEndpoint::paymentMethods);
          categories = server.countOf(FakeEndpoint::categories);
          staff = server.countOf(FakeEndpoint::staff);
        });
        if (categories > 0 && categoriesFirst < 0) categoriesFirst = clock.elapsed();
        if (staff > 0 && staffFirst < 0) staffFirst = clock.elapsed();
        if (products > 0 && productsFirst < 0) productsFirst = clock.elapsed();
        if (products >= productPages && productsLast < 0) productsLast = clock.elapsed();
        if (next > 0 && nextStepFirst < 0) nextStepFirst = clock.elapsed();
        std::this_thread::sleep_for(5ms);
      }
    });

    AppProcess first;
    Memory downloaded, signIn;
    const QString failed = rig.signInAndDownload(
        first, organization, terminal,
        [&] {
          shownAt = clock.elapsed();
          waitUntilIdle(first.process().processId());
          downloaded = memoryOf(first.process().processId());
          keepMemoryMap(first.process().processId(), QStringLiteral("after-download"));
        },
        [&] {
          signIn = memoryOf(first.process().processId());
          keepMemoryMap(first.process().processId(), QStringLiteral("sign-in"));
          return QString();
        });
    stop = true;
    probe.join();
    // With KELVU_FIGURES_TIMELINE set, the back office's view of the download goes to the error
    // output: per address, its first and last request, in ms from the first request for
    // categories, and how many came.
    if (qEnvironmentVariableIsSet("KELVU_FIGURES_TIMELINE")) {
      QList<FakeRequest> requests;
      rig.server().call([&](FakeBackOffice& server) { requests = server.requests(); });
      std::optional<std::chrono::steady_clock::time_point> origin;
      for (const FakeRequest& r : requests)
        if (!origin && r.path.contains(FakeEndpoint::categories)) origin = r.receivedAt;
      struct Span {
        qint64 first, last;
        int count;
      };
      QMap<QString, Span> spans;
      QStringList order;
      for (const FakeRequest& r : requests) {
        if (!origin) break;
        const qint64 at =
            std::chrono::duration_cast<std::chrono::milliseconds>(r.receivedAt - *origin).count();
        auto it = spans.find(r.path);
        if (it == spans.end()) {
          spans.insert(r.path, {at, at, 1});
          order << r.path;
        } else {
          it->last = at;
          ++it->count;
        }
      }
      for (const QString& path : order)
        std::fprintf(stderr, "timeline %6lld %6lld %5d %s\n", spans[path].first, spans[path].last,
                     spans[path].count, qPrintable(path));
    }
    if (!failed.isEmpty()) {
      state.SkipWithError(failed.toUtf8().constData());
      return;
    }
    const auto atLogin = memoryOf(first.process().processId());
    AppProcess::closeWindow(AppProcess::findWindow(QStringLiteral("Kelvu")));
    if (!first.process().waitForFinished(60000)) first.process().kill();
    // With KELVU_FIGURES_KEEP_HOME set to a folder, the home as the cold start finds it is
    // copied there, to start the program on it again by hand.
    if (const QString keep = qEnvironmentVariable("KELVU_FIGURES_KEEP_HOME"); !keep.isEmpty())
      QProcess::execute(
          QStringLiteral("cp"),
          {QStringLiteral("-a"), first.environment().value(QStringLiteral("HOME")), keep});

    // A cold start of the binary on the same home: the database exists, its key is derived
    // once, the cashier login page is the first page.
    AppProcess second;
    // With KELVU_FIGURES_WRAP set to a command (a profiler such as "heaptrack -o FILE"), the
    // started-cold program runs under it; the memory figures then are the command's own.
    const QString wrap = qEnvironmentVariable("KELVU_FIGURES_WRAP");
    const bool wrapped = !wrap.isEmpty();
    if (wrapped)
      second.wrapIn(wrap.split(QLatin1Char(' '), Qt::SkipEmptyParts));
    for (const char* name : {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME"})
      second.environment().insert(QString::fromLatin1(name),
                                  first.environment().value(QString::fromLatin1(name)));
    const double keyDerivationMs = keyDerivationMillis();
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
    const Memory started = memoryOf(second.process().processId());
    keepMemoryMap(second.process().processId(), QStringLiteral("cold-start"));

    // The sales, in the program started cold: a day at the till after a restart.
    QDir(second.homeDir()).mkpath(QStringLiteral("Documents/staff"));
    int lostScans = 0;
    QFile::copy(TerminalRig::staffList(first), TerminalRig::staffList(second));
    // The growth per sale is the slope of a straight line fitted to the memory after each sale,
    // from the tenth sale on (a fifth of the sales for short runs): the first sales load the
    // sales screen and fill the caches that the rest of the day reuses, and a fitted slope does
    // not hang on the noise of its last sample.
    const qsizetype settled = std::min<qsizetype>(10, codes.size() / 5);
    // A till runs for days: whether the memory has levelled off is told by the slope over the
    // last 500 sales of a long run (the last half of a shorter one), and how high it got by the
    // highest value after any sale.
    const qsizetype lastStretch = std::min<qsizetype>(500, codes.size() / 2);
    QList<QPointF> anonymousBySale, residentBySale, anonymousLastStretch;
    double anonymousPeak = 0;
    QList<std::pair<double, std::optional<double>>> sqliteBySale;
    // With KELVU_FIGURES_SERIES set to a file, the memory after every sale goes there: the
    // sale, own and resident MB, seconds since the download began, scans made again so far (a
    // scan that did not reach the cart went to the focused field as typing).
    QFile series(qEnvironmentVariable("KELVU_FIGURES_SERIES"));
    if (!series.fileName().isEmpty()) series.open(QIODevice::WriteOnly | QIODevice::Truncate);
    const auto afterSale = [&](qsizetype sold) {
      const Memory now = memoryOf(second.process().processId());
      if (sold == settled) keepMemoryMap(second.process().processId(), QStringLiteral("settled"));
      if (sold >= settled) {
        anonymousBySale.append({double(sold), now.anonymous});
        residentBySale.append({double(sold), now.rss});
      }
      if (sold > codes.size() - lastStretch) anonymousLastStretch.append({double(sold), now.anonymous});
      if (!wrapped && (sold == codes.size() - lastStretch + 1 || sold == codes.size())) {
        waitUntilIdle(second.process().processId());
        sqliteBySale.append({double(sold), sqliteMemoryOf(second.process().processId())});
      }
      anonymousPeak = std::max(anonymousPeak, now.anonymous);
      if (series.isOpen()) {
        series.write(QStringLiteral("%1 %2 %3 %4 %5\n")
                         .arg(sold)
                         .arg(now.anonymous)
                         .arg(now.rss)
                         .arg(clock.elapsed() / 1000.0)
                         .arg(lostScans)
                         .toUtf8());
        series.flush();
      }
    };
    if (const QString f = sell(rig, second, codes, lostScans, afterSale); !f.isEmpty()) {
      state.SkipWithError(f.toUtf8().constData());
      return;
    }
    const Memory afterSales = memoryOf(second.process().processId());
    keepMemoryMap(second.process().processId(), QStringLiteral("after-sales"));
    // Closed as the first one was, so that a profiler around it writes its record.
    AppProcess::closeWindow(AppProcess::findWindow(QStringLiteral("Kelvu")));
    if (!second.process().waitForFinished(120000)) second.process().kill();
    state.counters["scans_made_again"] = lostScans;

    // The whole download through the screens: from its first list (the categories, after the
    // account) to the staff list, its last request, by the server's clock; and to the offer
    // that ends it as the desktop's accessibility tree shows it, which adds the time to find it.
    // Under llvmpipe every frame draws the whole window on the processor, with cores the
    // download then lacks; the software scene graph draws only what changed.
    state.counters["download_s"] = (staffFirst - categoriesFirst) / 1000.0;
    state.counters["aim_download_s"] = 2.5;
    state.counters["download_shown_s"] = (shownAt - categoriesFirst) / 1000.0;
    state.counters["products_step_s"] = (nextStepFirst - productsFirst) / 1000.0;
    // Split at the last page's request: before it the pages come in, after it they are stored.
    state.counters["products_pages_s"] = (productsLast - productsFirst) / 1000.0;
    state.counters["products_store_s"] = (nextStepFirst - productsLast) / 1000.0;
    state.counters["anon_at_sign_in_MB"] = signIn.anonymous;
    state.counters["anon_growth_by_download_MB"] = downloaded.anonymous - signIn.anonymous;
    state.counters["aim_anon_growth_by_download_MB"] = 20;
    state.counters["rss_after_download_MB"] = downloaded.rss;
    state.counters["aim_rss_after_download_MB"] = 200;
    state.counters["anon_after_download_MB"] = downloaded.anonymous;
    state.counters["peak_rss_during_download_MB"] = downloaded.peak;
    state.counters["rss_at_cashier_login_MB"] = atLogin.rss;
    state.counters["sales"] = double(codes.size());
    state.counters["rss_after_sales_MB"] = afterSales.rss;
    state.counters["anon_after_sales_MB"] = afterSales.anonymous;
    if (anonymousBySale.size() >= 2) {
      state.counters["anon_per_sale_MB"] = slopeOf(anonymousBySale);
      state.counters["rss_per_sale_MB"] = slopeOf(residentBySale);
    }
    if (anonymousLastStretch.size() >= 2) {
      state.counters["anon_per_sale_last_sales_MB"] = slopeOf(anonymousLastStretch);
      state.counters["last_sales"] = double(anonymousLastStretch.size());
      state.counters["aim_per_sale_last_sales_MB"] = 0.02;
      if (sqliteBySale.size() == 2 && sqliteBySale[0].second && sqliteBySale[1].second) {
        const double sqliteGrowth = (*sqliteBySale[1].second - *sqliteBySale[0].second) /
                                    (sqliteBySale[1].first - sqliteBySale[0].first);
        state.counters["sqlite_MB_after_sales"] = *sqliteBySale[1].second;
        state.counters["sqlite_per_sale_last_sales_MB"] = sqliteGrowth;
        state.counters["anon_per_sale_last_sales_less_sqlite_MB"] =
            slopeOf(anonymousLastStretch) - sqliteGrowth;
      }
    }
    state.counters["anon_peak_after_a_sale_MB"] = anonymousPeak;
    state.counters["peak_rss_MB"] = afterSales.peak;
    state.counters["cold_start_window_ms"] = double(windowMs);
    state.counters["cold_start_cashier_login_ms"] = double(loginMs);
    state.counters["key_derivation_ms"] = keyDerivationMs;
    state.counters["aim_cold_start_cashier_login_ms"] = 600 + keyDerivationMs;
    state.counters["cold_start_rss_MB"] = started.rss;
    state.counters["cold_start_anon_MB"] = started.anonymous;
  }
}

}  // namespace

// Arguments: products in the catalogue, sales made after the download. KELVU_FIGURES_PRODUCTS and
// KELVU_FIGURES_SALES set others for a quicker look (memory per sale from two runs of different
// lengths); the published figures come from the defaults.
static int figuresArgument(const char* name, int fallback) {
  const int value = qEnvironmentVariableIntValue(name);
  return value > 0 ? value : fallback;
}

BENCHMARK(BM_TerminalFromOutside)
    ->Args({figuresArgument("KELVU_FIGURES_PRODUCTS", 100000),
            figuresArgument("KELVU_FIGURES_SALES", 1000)})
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
