#pragma once
// The terminal's language and receipt-printer settings: what is stored, and which printers
// are installed.

#include <QList>
#include <memory>
#include <variant>

#include "application/settings_page/custom_locale.h"
#include "core/bloc.h"
#include "core/storage/storage_helper.h"
#include "infrastructure/core/printer_listing/printer_listing.h"

namespace kelvu {

struct SettingsPageState {
  CustomLocale locale{QStringLiteral("en"), QStringLiteral("English")};
  QString printer;
  QList<Printer> printers;
  int pageSize = 3;  // 1 = 58 mm, 2 = 72 mm, 3 = 80 mm
  QString globalCodeTable = QStringLiteral("CP866");
  // The stored choices have been read: until then the fields above are defaults, which a
  // screen must neither show as the choice nor write back.
  bool storedRead = false;

  bool operator==(const SettingsPageState&) const = default;
  KELVU_VALUE_TEXT("SettingsPageState", locale, printer, printers, pageSize, globalCodeTable,
                   storedRead)
};

namespace settings_page_event {
struct Initialized {
  bool operator==(const Initialized&) const = default;
  KELVU_VALUE_TEXT("SettingsPageEvent.initialized")
};
struct LanguageChanged {
  CustomLocale language;
  bool operator==(const LanguageChanged&) const = default;
  KELVU_VALUE_TEXT("SettingsPageEvent.languageChanged", language)
};
struct PrinterChanged {
  Printer printer;
  bool operator==(const PrinterChanged&) const = default;
  KELVU_VALUE_TEXT("SettingsPageEvent.printerChanged", printer)
};
struct PrinterPageSizeChanged {
  int pageSize = 3;
  bool operator==(const PrinterPageSizeChanged&) const = default;
  KELVU_VALUE_TEXT("SettingsPageEvent.printerPageSizeChanged", pageSize)
};
struct PrinterGlobalCodeTableChanged {
  QString globalCodeTable;
  bool operator==(const PrinterGlobalCodeTableChanged&) const = default;
  KELVU_VALUE_TEXT("SettingsPageEvent.printerGlobalCodeTableChanged", globalCodeTable)
};
}  // namespace settings_page_event
using SettingsPageEvent =
    std::variant<settings_page_event::Initialized, settings_page_event::LanguageChanged,
                 settings_page_event::PrinterChanged, settings_page_event::PrinterPageSizeChanged,
                 settings_page_event::PrinterGlobalCodeTableChanged>;

extern template class Bloc<SettingsPageEvent, SettingsPageState>;
class SettingsPageBloc : public Bloc<SettingsPageEvent, SettingsPageState> {
  Q_OBJECT
  Q_PROPERTY(QString languageCode READ languageCode NOTIFY stateChanged)
  Q_PROPERTY(QString printer READ printer NOTIFY stateChanged)
  Q_PROPERTY(int pageSize READ pageSize NOTIFY stateChanged)
  Q_PROPERTY(QString globalCodeTable READ globalCodeTable NOTIFY stateChanged)
  Q_PROPERTY(bool storedRead READ storedRead NOTIFY stateChanged)
 public:
  SettingsPageBloc(std::shared_ptr<StorageHelper> storageHelper,
                   std::shared_ptr<PrinterListing> printers);

  // The stored language code; "ru" when none is stored.
  QString locale() const;
  // The title of the stored language; Russian for an unknown code.
  QString languageTitle() const;

  QString languageCode() const { return state().locale.languageCode; }
  QString printer() const { return state().printer; }
  int pageSize() const { return state().pageSize; }
  QString globalCodeTable() const { return state().globalCodeTable; }
  bool storedRead() const { return state().storedRead; }

  // For QML: the printer settings' events.
  Q_INVOKABLE void changePrinter(const QString& name, const QString& model = {}) {
    add(settings_page_event::PrinterChanged{Printer{name, false, model}});
  }
  Q_INVOKABLE void changePageSize(int pageSize) {
    add(settings_page_event::PrinterPageSizeChanged{pageSize});
  }
  Q_INVOKABLE void changeGlobalCodeTable(const QString& codeTable) {
    add(settings_page_event::PrinterGlobalCodeTableChanged{codeTable});
  }

 signals:
  // A language or printer change was stored.
  void written();
  // The store refused a language or printer change; the state keeps the stored value.
  void writeFailed();

 private:
  QCoro::Task<> storeThenShow(std::shared_ptr<StorageHelper> storage, QCoro::Task<bool> write,
                              std::function<void(SettingsPageState&)> apply, Emit emitter);
  QCoro::Task<> onInitialized(settings_page_event::Initialized, Emit emitter);
  QCoro::Task<> onLanguageChanged(settings_page_event::LanguageChanged e, Emit emitter);
  QCoro::Task<> onPrinterChanged(settings_page_event::PrinterChanged e, Emit emitter);
  QCoro::Task<> onPageSizeChanged(settings_page_event::PrinterPageSizeChanged e, Emit emitter);
  QCoro::Task<> onCodeTableChanged(settings_page_event::PrinterGlobalCodeTableChanged e,
                                   Emit emitter);

  std::shared_ptr<StorageHelper> m_storage;
  std::shared_ptr<PrinterListing> m_printers;
};

}  // namespace kelvu
