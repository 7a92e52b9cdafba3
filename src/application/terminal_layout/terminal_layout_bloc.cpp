/*
 * Loads, changes and resets the tile layouts and the custom price percentages, and shows them as
 * one state. Input from the screens is checked in the public methods and then queued as events, so
 * the state does not change at the call itself. The handlers for a user's choice go through
 * storeThenShow, which writes first and shows the choice only after the write succeeded. When a
 * write fails, showStoredAfter reads the store back, so the screen follows what was kept. The
 * paired watcher supplies the terminal whose row receives the layouts as well.
 */
#include "application/terminal_layout/terminal_layout_bloc.h"

#include <algorithm>

#include "core/error_text.h"

namespace kelvu {

template class Bloc<TerminalLayoutEvent, TerminalLayoutState>;

namespace {

// One template serves both the category and the product grid, since their configs share these
// fields. The keys are the names a reader of the map has to use.
template <typename Type>
QVariantMap configMap(const LayoutConfig<Type>& c) {
  return {
      {QStringLiteral("itemWidth"), c.itemWidth},   {QStringLiteral("itemHeight"), c.itemHeight},
      {QStringLiteral("minColumns"), c.minColumns}, {QStringLiteral("maxColumns"), c.maxColumns},
      {QStringLiteral("padding"), c.padding},       {QStringLiteral("spacing"), c.spacing}};
}

// The same four values the state starts with. onResetToDefault shows them without reading the
// store back, so they have to agree with what resetToDefaults() stores.
const QList<double> kDefaultPercentages{15, 20, 30, 50};

// The failure state: the layouts and percentages stay; `stopLoading` for the handlers that set
// the loading flag.
void emitFailure(const Emitter<TerminalLayoutState>& emitter, std::exception_ptr error,
                 bool stopLoading) {
  // Starts from the current state, so only the error fields and, if asked, the loading flag differ
  // afterwards.
  auto s = emitter.state();
  s.hasError = true;
  s.errorMessage = errorText(error);
  if (stopLoading) s.isLoading = false;
  emitter(s);
}

// Clears hasError but leaves the last errorMessage in place, so hasError is what tells whether
// that text applies.
void emitLoading(const Emitter<TerminalLayoutState>& emitter) {
  auto s = emitter.state();
  s.isLoading = true;
  s.hasError = false;
  emitter(s);
}

}  // namespace

TerminalLayoutBloc::TerminalLayoutBloc(std::shared_ptr<ITerminalLayoutService> layoutService,
                                       std::shared_ptr<ITerminalLocalRepository> terminals,
                                       std::shared_ptr<TerminalWatcherBloc> terminalWatcher)
    : Bloc(TerminalLayoutState::initial()),
      m_layouts(std::move(layoutService)),
      m_terminals(std::move(terminals)),
      m_watcher(std::move(terminalWatcher)) {
  using namespace terminal_layout_event;
  on<Started>(&TerminalLayoutBloc::onStarted);
  on<LayoutLoadedFromTerminal>(&TerminalLayoutBloc::onLayoutLoadedFromTerminal);
  on<ProductLayoutChanged>(&TerminalLayoutBloc::onProductLayoutChanged);
  on<CategoryLayoutChanged>(&TerminalLayoutBloc::onCategoryLayoutChanged);
  on<ResetToDefault>(&TerminalLayoutBloc::onResetToDefault);
  on<CustomPricePercentagesChanged>(&TerminalLayoutBloc::onPercentagesChanged);
}

QVariantMap TerminalLayoutBloc::categoryConfig() const {
  return configMap(state().currentCategoryConfig);
}
QVariantMap TerminalLayoutBloc::productConfig() const {
  return configMap(state().currentProductConfig);
}

QVariantList TerminalLayoutBloc::customPricePercentages() const {
  QVariantList out;
  for (double p : state().customPricePercentages) out << p;
  return out;
}

void TerminalLayoutBloc::changeCategoryLayout(int index) {
  // The index is checked before the cast because a number outside the enum would otherwise travel
  // on as a layout type. With the five layouts, 0 to 4 pass, while -1 and 5 are ignored without an
  // event.
  if (index < 0 || index >= int(kLayoutMemberNames.size())) return;
  add(terminal_layout_event::CategoryLayoutChanged{static_cast<CategoryLayoutType>(index)});
}

void TerminalLayoutBloc::changeProductLayout(int index) {
  if (index < 0 || index >= int(kLayoutMemberNames.size())) return;
  add(terminal_layout_event::ProductLayoutChanged{static_cast<ProductLayoutType>(index)});
}

bool TerminalLayoutBloc::addCustomPricePercentage(double percentage) {
  // Written as a negation so that NaN is refused too: every ordered comparison with NaN is false.
  // Infinity passes the first test and is caught by the second.
  if (!(percentage > 0) || !std::isfinite(percentage)) return false;
  // Works on a copy; the state follows once the event's write has succeeded. Adding 25 to 15, 20,
  // 30, 50 queues 15, 20, 25, 30, 50. An equal value is not filtered out, so adding 20 gives two
  // entries of 20. The result true means queued, not stored.
  auto list = state().customPricePercentages;
  list << percentage;
  std::sort(list.begin(), list.end());
  add(terminal_layout_event::CustomPricePercentagesChanged{list});
  return true;
}

void TerminalLayoutBloc::changeCustomPricePercentages(const QVariantList& percentages) {
  QList<double> list;
  for (const auto& p : percentages) {
    bool ok = false;
    const double value = p.toDouble(&ok);
    // One entry that is not a finite number drops the whole call, so a partly converted list is
    // not stored. The order is kept as given, and an empty list passes.
    if (!ok || !std::isfinite(value)) return;
    list << value;
  }
  add(terminal_layout_event::CustomPricePercentagesChanged{list});
}

void TerminalLayoutBloc::removeCustomPricePercentage(double percentage) {
  auto list = state().customPricePercentages;
  // Compares doubles exactly, so the caller should pass a value taken from the list itself.
  // Without a match nothing is queued; with 15, 20, 20 removing 20 leaves 15, 20.
  if (!list.removeOne(percentage)) return;
  add(terminal_layout_event::CustomPricePercentagesChanged{list});
}

// Asks the watcher anew at each call, so a terminal that was loaded or dropped meanwhile counts.
// Empty when there is no watcher or it holds no terminal; the layout is then stored in the
// settings alone.
std::optional<qint64> TerminalLayoutBloc::heldTerminalId() const {
  if (!m_watcher || !m_watcher->state().terminal) return std::nullopt;
  return m_watcher->state().terminal->id;
}

QCoro::Task<> TerminalLayoutBloc::onStarted(terminal_layout_event::Started, Emit emitter) {
  auto layouts = m_layouts;
  emitLoading(emitter);
  try {
    // All three values are read before any is shown, so a failing read leaves the previous layouts
    // and percentages together.
    const auto category = co_await layouts->getCurrentCategoryLayout();
    const auto product = co_await layouts->getCurrentProductLayout();
    const auto percentages = co_await layouts->getCustomPricePercentages();
    auto s = emitter.state();
    s.setLayouts(category, product);
    s.customPricePercentages = percentages;
    s.isLoading = false;
    s.hasError = false;
    emitter(s);
  } catch (...) {
    emitFailure(emitter, std::current_exception(), true);
  }
}

QCoro::Task<> TerminalLayoutBloc::onLayoutLoadedFromTerminal(
    terminal_layout_event::LayoutLoadedFromTerminal e, Emit emitter) {
  auto layouts = m_layouts;
  try {
    auto category = co_await layouts->getCurrentCategoryLayout();
    auto product = co_await layouts->getCurrentProductLayout();
    // What this installation chose itself wins over the terminal row.
    if (!layouts->hasLocalCategoryLayout()) {
      // Each layout is decided on its own: with a local category but no local product layout, the
      // category stays and only the product layout comes from the terminal. The adopted value is
      // also stored, through the service that onStarted reads from.
      category = layoutFromString<CategoryLayoutType>(e.categoryLayout);
      co_await layouts->setCategoryLayout(category);
    }
    if (!layouts->hasLocalProductLayout()) {
      product = layoutFromString<ProductLayoutType>(e.productLayout);
      co_await layouts->setProductLayout(product);
    }
    // Taken after the waits, so percentages or a loading flag set by another handler in between
    // are carried over.
    auto s = emitter.state();
    s.setLayouts(category, product);
    s.hasError = false;
    emitter(s);
  } catch (...) {
    // This handler did not set the loading flag, so it leaves the flag to the handler that did.
    emitFailure(emitter, std::current_exception(), false);
  }
}

QCoro::Task<> TerminalLayoutBloc::storeThenShow(Emit emitter, bool loading,
                                                std::function<QCoro::Task<>()> write,
                                                std::function<void(TerminalLayoutState&)> choose) {
  if (loading) emitLoading(emitter);
  // C++ does not allow co_await inside a catch block, so the exception is kept here and the store
  // is read back after the block has ended.
  std::exception_ptr failure;
  try {
    co_await write();
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) {
    co_await showStoredAfter(failure, loading, emitter);
    co_return;
  }
  // Read again after the write, so `choose` changes its own part of the latest state and not of
  // one from before the wait.
  auto s = emitter.state();
  choose(s);
  if (loading) {
    s.isLoading = false;
    s.hasError = false;
  }
  emitter(s);
}

QCoro::Task<> TerminalLayoutBloc::showStoredAfter(std::exception_ptr failure, bool stopLoading,
                                                  Emit emitter) {
  auto layouts = m_layouts;
  // Suppose "compact" was stored in the settings but the terminal row's update failed: the
  // read-back then shows compact, along with the error of the failed write.
  auto s = emitter.state();
  try {
    const auto category = co_await layouts->getCurrentCategoryLayout();
    const auto product = co_await layouts->getCurrentProductLayout();
    // The layouts wait in locals and `s` is changed only after the last read has succeeded, so old
    // and stored values are not mixed.
    s.customPricePercentages = co_await layouts->getCustomPricePercentages();
    s.setLayouts(category, product);
  } catch (...) {
    // What cannot be read back stays as it was shown.
    s = emitter.state();
  }
  s.hasError = true;
  s.errorMessage = errorText(failure);
  if (stopLoading) s.isLoading = false;
  emitter(s);
  // Announced after the state is emitted, so a listener that looks at the properties finds the
  // stored values.
  if (!emitter.isDone()) emit writeFailed();
}

QCoro::Task<> TerminalLayoutBloc::onProductLayoutChanged(
    terminal_layout_event::ProductLayoutChanged e, Emit emitter) {
  auto layouts = m_layouts;
  auto terminals = m_terminals;
  const auto type = e.layoutType;
  // The lambdas may capture locals by reference because this coroutine waits for storeThenShow to
  // finish, which keeps its frame alive. The category layout is passed on unchanged.
  co_await storeThenShow(
      emitter, true,
      [&]() -> QCoro::Task<> {
        // The settings come first: if they cannot be written, the exception skips the terminal
        // row, and the row does not get a choice the settings lack.
        co_await layouts->setProductLayout(type);
        if (const auto id = heldTerminalId())
          co_await terminals->updateTerminalProductLayout(*id, layoutValue(type));
      },
      [type](TerminalLayoutState& s) { s.setLayouts(s.currentCategoryLayout, type); });
}

QCoro::Task<> TerminalLayoutBloc::onCategoryLayoutChanged(
    terminal_layout_event::CategoryLayoutChanged e, Emit emitter) {
  auto layouts = m_layouts;
  auto terminals = m_terminals;
  const auto type = e.layoutType;
  co_await storeThenShow(
      emitter, true,
      [&]() -> QCoro::Task<> {
        // Same order as for the product layout: settings, then the row of the held terminal, if
        // there is one.
        co_await layouts->setCategoryLayout(type);
        if (const auto id = heldTerminalId())
          co_await terminals->updateTerminalCategoryLayout(*id, layoutValue(type));
      },
      [type](TerminalLayoutState& s) { s.setLayouts(type, s.currentProductLayout); });
}

QCoro::Task<> TerminalLayoutBloc::onResetToDefault(terminal_layout_event::ResetToDefault,
                                                   Emit emitter) {
  auto layouts = m_layouts;
  auto terminals = m_terminals;
  // Shown once everything is stored: a list shown before its write would stay on the chips
  // when the write fails.
  co_await storeThenShow(
      emitter, true,
      [&]() -> QCoro::Task<> {
        // The settings decide what is shown; the terminal's row follows them.
        co_await layouts->resetToDefaults();
        if (const auto id = heldTerminalId()) {
          // These two values must stay equal to those shown below, or the terminal's row would
          // differ from the screen after a reset.
          co_await terminals->updateTerminalCategoryLayout(
              *id, layoutValue(CategoryLayoutType::listHorizontal));
          co_await terminals->updateTerminalProductLayout(
              *id, layoutValue(ProductLayoutType::gridSmall));
        }
      },
      [](TerminalLayoutState& s) {
        s.setLayouts(CategoryLayoutType::listHorizontal, ProductLayoutType::gridSmall);
        s.customPricePercentages = kDefaultPercentages;
      });
}

QCoro::Task<> TerminalLayoutBloc::onPercentagesChanged(
    terminal_layout_event::CustomPricePercentagesChanged e, Emit emitter) {
  auto layouts = m_layouts;
  const auto percentages = e.percentages;
  // Runs without the loading flag, so a successful edit changes nothing in the state but the
  // percentages. They are kept in the settings only; no terminal row is updated.
  co_await storeThenShow(
      emitter, false,
      [&]() -> QCoro::Task<> { co_await layouts->setCustomPricePercentages(percentages); },
      [&](TerminalLayoutState& s) { s.customPricePercentages = percentages; });
}

}  // namespace kelvu

#include "moc_terminal_layout_bloc.cpp"
