#pragma once
// How this installation shows its catalogue: the product and category tile layouts with their
// grids, and the custom price form's percentage buttons. Kept in the settings store and, for
// the layouts, also on the row of the terminal that the paired terminal watcher holds; a
// terminal row's layouts apply where the settings store has none. One instance, the root
// view's, serves every screen.

#include <QList>
#include <QString>
#include <QVariantList>
#include <QVariantMap>
#include <functional>
#include <memory>
#include <optional>
#include <variant>

#include "application/terminal_watcher/terminal_watcher_bloc.h"
#include "core/bloc.h"
#include "core/value_text.h"
#include "domain/terminal/i_terminal_local_repository.h"
#include "domain/terminal_layout/i_terminal_layout_service.h"

namespace kelvu {

struct TerminalLayoutState {
  CategoryLayoutType currentCategoryLayout = CategoryLayoutType::listHorizontal;
  ProductLayoutType currentProductLayout = ProductLayoutType::gridSmall;
  CategoryLayoutConfig currentCategoryConfig = layoutConfig(CategoryLayoutType::listHorizontal);
  ProductLayoutConfig currentProductConfig = layoutConfig(ProductLayoutType::gridSmall);
  bool isLoading = false;
  bool hasError = false;
  QList<double> customPricePercentages{15, 20, 30, 50};
  std::optional<QString> errorMessage;

  static TerminalLayoutState initial() { return {}; }

  // Sets a layout together with its grid.
  void setLayouts(CategoryLayoutType category, ProductLayoutType product) {
    currentCategoryLayout = category;
    currentCategoryConfig = layoutConfig(category);
    currentProductLayout = product;
    currentProductConfig = layoutConfig(product);
  }

  bool operator==(const TerminalLayoutState&) const = default;
  KELVU_VALUE_TEXT("TerminalLayoutState", currentCategoryLayout, currentProductLayout,
                   currentCategoryConfig, currentProductConfig, isLoading, hasError,
                   customPricePercentages, errorMessage)
};

namespace terminal_layout_event {
struct Started {
  bool operator==(const Started&) const = default;
  KELVU_VALUE_TEXT("TerminalLayoutEvent.started")
};
struct CategoryLayoutChanged {
  CategoryLayoutType layoutType = CategoryLayoutType::listHorizontal;
  bool operator==(const CategoryLayoutChanged&) const = default;
  KELVU_VALUE_TEXT("TerminalLayoutEvent.categoryLayoutChanged", layoutType)
};
struct ProductLayoutChanged {
  ProductLayoutType layoutType = ProductLayoutType::gridSmall;
  bool operator==(const ProductLayoutChanged&) const = default;
  KELVU_VALUE_TEXT("TerminalLayoutEvent.productLayoutChanged", layoutType)
};
struct LayoutLoadedFromTerminal {
  QString categoryLayout;
  QString productLayout;
  bool operator==(const LayoutLoadedFromTerminal&) const = default;
  KELVU_VALUE_TEXT("TerminalLayoutEvent.layoutLoadedFromTerminal", categoryLayout, productLayout)
};
struct ResetToDefault {
  bool operator==(const ResetToDefault&) const = default;
  KELVU_VALUE_TEXT("TerminalLayoutEvent.resetToDefault")
};
struct CustomPricePercentagesChanged {
  QList<double> percentages;
  bool operator==(const CustomPricePercentagesChanged&) const = default;
  KELVU_VALUE_TEXT("TerminalLayoutEvent.customPricePercentagesChanged", percentages)
};
}  // namespace terminal_layout_event
using TerminalLayoutEvent = std::variant<
    terminal_layout_event::Started, terminal_layout_event::CategoryLayoutChanged,
    terminal_layout_event::ProductLayoutChanged, terminal_layout_event::LayoutLoadedFromTerminal,
    terminal_layout_event::ResetToDefault, terminal_layout_event::CustomPricePercentagesChanged>;

extern template class Bloc<TerminalLayoutEvent, TerminalLayoutState>;
class TerminalLayoutBloc : public Bloc<TerminalLayoutEvent, TerminalLayoutState> {
  Q_OBJECT
  // Layouts as their index: 0 gridLarge, 1 gridSmall, 2 listHorizontal, 3 compact, 4 modern.
  Q_PROPERTY(int categoryLayout READ categoryLayout NOTIFY stateChanged)
  Q_PROPERTY(int productLayout READ productLayout NOTIFY stateChanged)
  // itemWidth, itemHeight, minColumns, maxColumns, padding, spacing.
  Q_PROPERTY(QVariantMap categoryConfig READ categoryConfig NOTIFY stateChanged)
  Q_PROPERTY(QVariantMap productConfig READ productConfig NOTIFY stateChanged)
  Q_PROPERTY(bool isLoading READ isLoading NOTIFY stateChanged)
  Q_PROPERTY(QVariantList customPricePercentages READ customPricePercentages NOTIFY stateChanged)
 public:
  TerminalLayoutBloc(std::shared_ptr<ITerminalLayoutService> layoutService,
                     std::shared_ptr<ITerminalLocalRepository> terminals,
                     std::shared_ptr<TerminalWatcherBloc> terminalWatcher);

  int categoryLayout() const { return static_cast<int>(state().currentCategoryLayout); }
  int productLayout() const { return static_cast<int>(state().currentProductLayout); }
  QVariantMap categoryConfig() const;
  QVariantMap productConfig() const;
  bool isLoading() const { return state().isLoading; }
  QVariantList customPricePercentages() const;

  Q_INVOKABLE int categoryColumns(double availableWidth) const {
    return state().currentCategoryConfig.getCrossAxisCount(availableWidth);
  }
  Q_INVOKABLE int productColumns(double availableWidth) const {
    return state().currentProductConfig.getCrossAxisCount(availableWidth);
  }
  Q_INVOKABLE void changeCategoryLayout(int index);
  Q_INVOKABLE void changeProductLayout(int index);
  Q_INVOKABLE void resetToDefault() { add(terminal_layout_event::ResetToDefault{}); }
  // The percentage settings' two edits: a number above 0 is appended and the list sorted; a
  // removal takes out the first equal value.
  Q_INVOKABLE bool addCustomPricePercentage(double percentage);
  Q_INVOKABLE void removeCustomPricePercentage(double percentage);
  // The whole list as it is to be stored, for a form that worked on a list of its own.
  Q_INVOKABLE void changeCustomPricePercentages(const QVariantList& percentages);

 signals:
  // A layout or percentage choice could not be stored; the state shows what is stored.
  void writeFailed();

 private:
  QCoro::Task<> onStarted(terminal_layout_event::Started, Emit emitter);
  QCoro::Task<> onLayoutLoadedFromTerminal(terminal_layout_event::LayoutLoadedFromTerminal e,
                                           Emit emitter);
  QCoro::Task<> onProductLayoutChanged(terminal_layout_event::ProductLayoutChanged e, Emit emitter);
  QCoro::Task<> onCategoryLayoutChanged(terminal_layout_event::CategoryLayoutChanged e,
                                        Emit emitter);
  QCoro::Task<> onResetToDefault(terminal_layout_event::ResetToDefault, Emit emitter);
  QCoro::Task<> onPercentagesChanged(terminal_layout_event::CustomPricePercentagesChanged e,
                                     Emit emitter);

  // The id of the terminal the paired watcher holds, if any.
  std::optional<qint64> heldTerminalId() const;
  // Runs `write`, which stores a choice, with the loading flag set when `loading`; then
  // `choose` puts the choice in the state. A failure shows what is stored then (a write may
  // have gone through before another failed) and is announced.
  QCoro::Task<> storeThenShow(Emit emitter, bool loading, std::function<QCoro::Task<>()> write,
                              std::function<void(TerminalLayoutState&)> choose);
  QCoro::Task<> showStoredAfter(std::exception_ptr failure, bool stopLoading, Emit emitter);

  std::shared_ptr<ITerminalLayoutService> m_layouts;
  std::shared_ptr<ITerminalLocalRepository> m_terminals;
  std::shared_ptr<TerminalWatcherBloc> m_watcher;
};

}  // namespace kelvu
