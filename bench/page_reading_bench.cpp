// Reading one later page of the first download, as a worker does: 200 products (three price
// types) or 50 customers, through a QJsonDocument tree and straight from the bytes (the way
// taken for pages as the server writes them). The pages are the fake back office's.
#include <benchmark/benchmark.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "bench_support.h"
#include "infrastructure/organizations/organization_dtos.h"
#include "infrastructure/organizations/page_reading.h"
#include "support/fake_server/fake_organization.h"

using namespace kelvu;
using namespace kelvu::test;

namespace {

// Builds the page as compact JSON bytes. Only `results` has real content: `count` claims 100,000
// products while 200 are present, and the `next` offset of 400 fits the second page of 200.
QByteArray productPage() {
  OrganizationShape shape;
  shape.products = 200;
  shape.categories = 20;
  shape.priceTypes = 3;
  const auto organization = FakeOrganization::generate(shape);
  QJsonArray results;
  for (const auto& p : organization.products) results.append(organization.productJson(p));
  return QJsonDocument(QJsonObject{{QStringLiteral("count"), 100000},
                                   {QStringLiteral("next"), QStringLiteral("http://h/?offset=400")},
                                   {QStringLiteral("previous"), QJsonValue()},
                                   {QStringLiteral("results"), results}})
      .toJson(QJsonDocument::Compact);
}

void BM_ProductPageThroughDocument(benchmark::State& state) {
  // Built once outside the loop, so neither generating nor serialising the page is timed.
  const QByteArray page = productPage();
  for (auto _ : state) {
    auto read = page_reading::throughDocument<RemoteProductsDto>(page);
    // Keeps a failed or partial read from being timed as a fast one. The 200 must match
    // `shape.products` in `productPage`.
    if (!read || read->results.size() != 200) return state.SkipWithError("page not read");
    benchmark::DoNotOptimize(read);
  }
  state.counters["bytes"] = double(page.size());
}

void BM_ProductPageRead(benchmark::State& state) {
  const QByteArray page = productPage();
  // Tried once before timing: if the direct reader refuses the page, the benchmark stops with an
  // error instead of reporting a figure that would not stand for the direct way.
  if (!http::readJsonRecordDirect<RemoteProductsDto>(page))
    return state.SkipWithError("the page was not read directly");
  for (auto _ : state) {
    auto read = page_reading::read<RemoteProductsDto>(page);
    if (!read || read->results.size() != 200) return state.SkipWithError("page not read");
    benchmark::DoNotOptimize(read);
  }
  state.counters["bytes"] = double(page.size());
}

// Same envelope as the product page, with 50 records; an offset of 100 in `next` again fits a
// second page.
QByteArray customerPage() {
  OrganizationShape shape;
  shape.customers = 50;
  const auto organization = FakeOrganization::generate(shape);
  QJsonArray results;
  for (const auto& c : organization.customers) results.append(organization.customerJson(c));
  return QJsonDocument(QJsonObject{{QStringLiteral("count"), 10000},
                                   {QStringLiteral("next"), QStringLiteral("http://h/?offset=100")},
                                   {QStringLiteral("previous"), QJsonValue()},
                                   {QStringLiteral("results"), results}})
      .toJson(QJsonDocument::Compact);
}

// One body for both ways, so the page, the size check and the counter are the same and only the
// reader differs.
template <bool kDirect>
void BM_CustomerPage(benchmark::State& state) {
  const QByteArray page = customerPage();
  // With `kDirect` false the condition short-circuits and the direct reader is not tried.
  if (kDirect && !http::readJsonRecordDirect<RemoteClientsDto>(page))
    return state.SkipWithError("the page was not read directly");
  for (auto _ : state) {
    // The flag is a compile-time constant, but both calls are still compiled and must yield a
    // common type.
    auto read = kDirect ? page_reading::read<RemoteClientsDto>(page)
                        : page_reading::throughDocument<RemoteClientsDto>(page);
    if (!read || read->results.size() != 50) return state.SkipWithError("page not read");
    benchmark::DoNotOptimize(read);
  }
  state.counters["bytes"] = double(page.size());
}

}  // namespace

BENCHMARK(BM_ProductPageThroughDocument)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ProductPageRead)->Unit(benchmark::kMicrosecond);
// `Name` replaces the template spelling, so the customer results pair up with the product ones in
// the report.
BENCHMARK(BM_CustomerPage<false>)->Name("BM_CustomerPageThroughDocument")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CustomerPage<true>)->Name("BM_CustomerPageRead")->Unit(benchmark::kMicrosecond);

KELVU_BENCHMARK_MAIN()
