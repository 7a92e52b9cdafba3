// The sales screen in the running application over 100,000 products: the time from a scan's
// Enter to the frame that shows its cart line, and from a typed search letter to the frame that
// shows the matching tiles. Runs under a display (xvfb-run).
#include <benchmark/benchmark.h>

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include "bench_support.h"
#include "infrastructure/products/products_dao.h"
#include "presentation/terminal/terminal_page_model.h"
#include "support/shell_window.h"

using namespace kelvu;
using kelvu::bench::await;

namespace {

constexpr int kProducts = 100'000;
constexpr int kCategories = 40;

QString barCode(int id) { return QStringLiteral("479%1").arg(id, 10, 10, QLatin1Char('0')); }

QList<RemoteProductEntity> catalogue() {
  const QStringList kinds = QString::fromUtf8(
                                "Молоко|Хлеб|Сыр|Кефир|Йогурт|Сок|Чай|Кофе|Сахар|Рис|Печенье|"
                                "Milk|Bread|Cheese|Juice|Tea|Coffee|Rice|Soap|Water")
                                .split(QLatin1Char('|'));
  QList<RemoteProductEntity> list;
  list.reserve(kProducts);
  for (int id = 1; id <= kProducts; ++id) {
    RemoteProductEntity p;
    p.id = id;
    p.name = QStringLiteral("%1 %2 %3").arg(kinds[id % kinds.size()]).arg(id % 997).arg(id);
    p.category = RemoteCategoryEntity{id % kCategories + 1, {}, true, {}};
    p.price = 1000.0 + id % 977;
    p.inStock = 1000;
    p.barCode = barCode(id);
    p.status = true;
    list.append(p);
  }
  return list;
}

// The running application on the sales screen over the catalogue.
struct Screen {
  test::ShellFakes fakes;
  std::unique_ptr<test::ShellWindow> shell;
  TerminalPageModel* model = nullptr;

  Screen() {
    fakes.secureStore->entries = test::signedInTerminalSettings();
    fakes.secureStore->entries.insert(QStringLiteral("language"), QStringLiteral("en"));
    shell = std::make_unique<test::ShellWindow>(fakes);
    if (!shell->load()) throw std::runtime_error("the root view did not load");
    test::seedSignedInTerminal();
    auto dao = appInjector().get<ProductsDao>();
    QList<RemoteCategoryEntity> categories;
    for (int i = 1; i <= kCategories; ++i)
      categories.append({i, QStringLiteral("Category %1").arg(i), true, {}});
    await(dao->updateAllCategoriesEfficiently(categories));
    await(dao->updateAllProductsUltraEfficient(catalogue()));
    auto& app = shell->app();
    app.router()->navigateNamed(QStringLiteral("/local-auth"));
    app.terminalWatcherBloc()->fetchTerminalAndStaffData();
    if (!test::waitUntil(
            [&] {
              auto* page = shell->find(QStringLiteral("page_TerminalRoute"));
              model = page ? page->findChild<TerminalPageModel*>() : nullptr;
              return model && app.cartWatcherBloc()->buyerId() > 0 &&
                     shell->find(QStringLiteral("categoryGrid"));
            },
            std::chrono::minutes(2)))
      throw std::runtime_error("the sales screen did not open");
    // Half a second for the first frames and the periodic work of a fresh screen to pass, so
    // the timings start from a screen at rest (a benchmark's warm-up, not a test's wait).
    test::waitUntil([] { return false; }, std::chrono::milliseconds(500));
  }

  // Waits for the condition, then for the next frame on screen; the milliseconds since `start`.
  double untilShown(const QElapsedTimer& start, const std::function<bool()>& condition) {
    bool swapped = false;
    test::waitUntil(condition, std::chrono::minutes(1));
    auto connection =
        QObject::connect(shell->window(), &QQuickWindow::frameSwapped, [&] { swapped = true; });
    shell->window()->requestUpdate();
    test::waitUntil([&] { return swapped; }, std::chrono::minutes(1));
    QObject::disconnect(connection);
    return start.nsecsElapsed() / 1e6;
  }
};

Screen& screen() {
  static Screen s;
  return s;
}

int lineCount(Screen& s) { return s.shell->app().cartWatcherBloc()->lines()->rowCount(); }

// A different product each time, typed by the scanner into a screen whose focus is on no field.
void BM_ScanEnterToCartLine(benchmark::State& state) {
  auto& s = screen();
  s.shell->window()->contentItem()->forceActiveFocus();
  int next = 1;
  for (auto _ : state) {
    const QString code = barCode(next++ * 37 % kProducts + 1);
    const int before = lineCount(s);
    for (const QChar c : code) QTest::keyClick(s.shell->window(), c.toLatin1());
    QElapsedTimer start;
    start.start();
    QTest::keyClick(s.shell->window(), Qt::Key_Return);
    state.SetIterationTime(s.untilShown(start, [&] { return lineCount(s) > before; }) / 1000);
  }
  s.shell->app().cartWatcherBloc()->clearCart();
}

// The field holds a text of `range(0)` letters; one more letter is typed.
void BM_SearchLetterToTiles(benchmark::State& state) {
  auto& s = screen();
  const QString word = QString::fromUtf8("Молоко 12");
  const QString before = word.left(state.range(0));
  const QString after = word.left(state.range(0) + 1);
  auto* field = s.shell->find(QStringLiteral("searchField"));
  auto* bloc = s.model->searchProductBloc();
  const auto shows = [&](const QString& text) {
    auto* grid = s.shell->find(QStringLiteral("searchResultGrid"));
    return bloc->lastSearchString() == text && !bloc->isSearching() && grid &&
           grid->property("count").toInt() == bloc->foundedProducts()->rowCount();
  };
  for (auto _ : state) {
    s.model->search(before);
    test::waitUntil([&] { return shows(before); }, std::chrono::minutes(1));
    field->forceActiveFocus();
    QElapsedTimer start;
    start.start();
    const QChar letter = after.back();
    QTest::sendKeyEvent(QTest::Click, s.shell->window(), Qt::Key(letter.toUpper().unicode()),
                        QString(letter), Qt::NoModifier);
    state.SetIterationTime(s.untilShown(start, [&] { return shows(after); }) / 1000);
  }
  state.counters["results"] = bloc->foundedProducts()->rowCount();
  s.model->search(QString());
}

BENCHMARK(BM_ScanEnterToCartLine)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(30);
BENCHMARK(BM_SearchLetterToTiles)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10)
    ->Arg(2)
    ->Arg(3)
    ->Arg(6);

}  // namespace

int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
