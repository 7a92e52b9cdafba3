/*
 * Reads the stored language and receipt settings into the state and writes changes back.
 * onInitialized shows the stored values and, where printers can be listed, emits again once the
 * listing ends. Each change event goes through storeThenShow, which waits for the write, then
 * updates one field of the state and reports the outcome by signal. locale() and languageTitle()
 * read the storage itself, so they do not depend on Initialized having been handled.
 */
#include "application/settings_page/settings_page_bloc.h"

namespace kelvu {

template class Bloc<SettingsPageEvent, SettingsPageState>;

namespace {
// The change handlers write under these keys; locale() and onInitialized read them. Under a
// renamed key nothing would be found, and the defaults would return: "ru", an empty printer name,
// 3 and "CP866".
const QString kLanguage = QStringLiteral("language");
const QString kPrinter = QStringLiteral("printer");
const QString kPageSize = QStringLiteral("pageSize");
const QString kCodeTable = QStringLiteral("globalCodeTable");
}  // namespace

SettingsPageBloc::SettingsPageBloc(std::shared_ptr<StorageHelper> storageHelper,
                                   std::shared_ptr<PrinterListing> printers)
    : Bloc(SettingsPageState{}),
      m_storage(std::move(storageHelper)),
      m_printers(std::move(printers)) {
  using namespace settings_page_event;
  on<Initialized>(&SettingsPageBloc::onInitialized);
  on<LanguageChanged>(&SettingsPageBloc::onLanguageChanged);
  on<PrinterChanged>(&SettingsPageBloc::onPrinterChanged);
  on<PrinterPageSizeChanged>(&SettingsPageBloc::onPageSizeChanged);
  on<PrinterGlobalCodeTableChanged>(&SettingsPageBloc::onCodeTableChanged);
}

QString SettingsPageBloc::locale() const {
  return m_storage->getString(kLanguage).value_or(QStringLiteral("ru"));
}

// Looks the stored code up in the supported list: "uz" gives the second title, while nothing
// stored gives "ru" and so the first.
QString SettingsPageBloc::languageTitle() const {
  const QString code = locale();
  for (const auto& l : CustomLocale::supported())
    if (l.languageCode == code) return l.language;
  return CustomLocale::supported().first().language;
}

QCoro::Task<> SettingsPageBloc::onInitialized(settings_page_event::Initialized, Emit emitter) {
  auto storage = m_storage;
  auto listing = m_printers;
  const auto storedPrinter = storage->getString(kPrinter);
  const bool canList = listing->canListPrinters();
  // What is stored shows at once, whatever the listing of the printers then says: receipts are
  // laid out and printed with it meanwhile, and a listing that fails changes nothing of it.
  const auto stored = [&](QString printer, QList<Printer> printers) {
    // Every call reads the language, page size and code table afresh, so the emission after the
    // listing carries a value stored in the meantime.
    return SettingsPageState{CustomLocale{locale(), languageTitle()},
                             std::move(printer),
                             std::move(printers),
                             static_cast<int>(storage->getInt(kPageSize).value_or(3)),
                             storage->getString(kCodeTable).value_or(QStringLiteral("CP866")),
                             true};
  };
  // Without a listing the printer name is shown empty, even if one is stored.
  if (!canList) {
    emitter(stored(QString(), {}));
    co_return;
  }
  const QString storedName = storedPrinter.value_or(QString());
  // The printers of an earlier listing stay on offer until the new one arrives.
  emitter(stored(storedName, emitter.state().printers));

  QList<Printer> printers;
  try {
    printers = co_await listing->listPrinters();
  } catch (const std::exception& e) {
    devLogError(QStringLiteral("printers not listed: ") + QString::fromUtf8(e.what()),
                QStringLiteral("SettingsPageBloc"));
    // None is offered, and the stored one stays the receipts' printer.
    if (!emitter.isDone()) emitter(stored(storedName, {}));
    co_return;
  }
  // The stored printer wins if it is still installed, otherwise the first one: with A and B
  // listed, a stored B gives B and a stored C gives A. An empty list gives an empty name. The
  // choice goes to the state only; nothing is written to the storage here.
  QString selected;
  if (!printers.isEmpty()) {
    selected = printers.first().name;
    for (const auto& p : printers)
      if (!storedName.isEmpty() && p.name == storedName) {
        selected = p.name;
        break;
      }
  }
  if (emitter.isDone()) co_return;
  emitter(stored(selected, printers));
}

// A change is shown only once it is stored: a screen that showed an unsaved value would
// mislead the cashier until the next start.
QCoro::Task<> SettingsPageBloc::storeThenShow(std::shared_ptr<StorageHelper> storage,
                                              QCoro::Task<bool> write,
                                              std::function<void(SettingsPageState&)> apply,
                                              Emit emitter) {
  // On false the state stays untouched, and only the signal tells of the failure.
  if (!co_await std::move(write)) {
    if (!emitter.isDone()) emit writeFailed();
    co_return;
  }
  // Taken after the write, not before: apply then changes one field of the newest state and keeps
  // what other handlers changed meanwhile.
  auto s = emitter.state();
  apply(s);
  emitter(s);
  if (!emitter.isDone()) emit written();
}

QCoro::Task<> SettingsPageBloc::onLanguageChanged(settings_page_event::LanguageChanged e,
                                                  Emit emitter) {
  // The task is returned, not awaited, so e may be gone before the write ends; the lambda
  // therefore holds a copy. The other change handlers do the same.
  return storeThenShow(
      m_storage, m_storage->setString(kLanguage, e.language.languageCode),
      [e](SettingsPageState& s) { s.locale = e.language; }, emitter);
}

QCoro::Task<> SettingsPageBloc::onPrinterChanged(settings_page_event::PrinterChanged e,
                                                 Emit emitter) {
  // The name alone is stored, as it is what onInitialized compares with the installed printers.
  return storeThenShow(
      m_storage, m_storage->setString(kPrinter, e.printer.name),
      [e](SettingsPageState& s) { s.printer = e.printer.name; }, emitter);
}

QCoro::Task<> SettingsPageBloc::onPageSizeChanged(settings_page_event::PrinterPageSizeChanged e,
                                                  Emit emitter) {
  return storeThenShow(
      m_storage, m_storage->setInt(kPageSize, e.pageSize),
      [e](SettingsPageState& s) { s.pageSize = e.pageSize; }, emitter);
}

QCoro::Task<> SettingsPageBloc::onCodeTableChanged(
    settings_page_event::PrinterGlobalCodeTableChanged e, Emit emitter) {
  return storeThenShow(
      m_storage, m_storage->setString(kCodeTable, e.globalCodeTable),
      [e](SettingsPageState& s) { s.globalCodeTable = e.globalCodeTable; }, emitter);
}

}  // namespace kelvu

#include "moc_settings_page_bloc.cpp"
