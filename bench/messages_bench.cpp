// Message lookups happen on every repaint of a text, so a lookup must stay one hash lookup and
// an argument message must reuse its compiled pattern.
#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include "core/l10n/formatting.h"
#include "generated/messages.h"

using namespace kelvu;

static void BM_ConstantMessage(benchmark::State& state) {
  S::load(QStringLiteral("ru"));
  for (auto _ : state) benchmark::DoNotOptimize(S().settings());
}
BENCHMARK(BM_ConstantMessage);

static void BM_ConstantMessageEnglishFallback(benchmark::State& state) {
  S::load(QStringLiteral("de"));
  for (auto _ : state) benchmark::DoNotOptimize(S().settings());
}
BENCHMARK(BM_ConstantMessageEnglishFallback);

static void BM_PluralMessage(benchmark::State& state) {
  S::load(QStringLiteral("ru"));
  int count = 0;
  for (auto _ : state) benchmark::DoNotOptimize(S().numberProducts(++count % 200));
}
BENCHMARK(BM_PluralMessage);

static void BM_FormatNumber(benchmark::State& state) {
  double x = 0;
  for (auto _ : state) benchmark::DoNotOptimize(formatNumber(x += 1234.567));
}
BENCHMARK(BM_FormatNumber);

BENCHMARK_MAIN();
