/*
 * Lists the installed printers without blocking, and answers which code tables the capability
 * profile has. Every loadPrinters() run takes a number, and after the wait only the run with the
 * newest one may change the list, failure text or loading flag.
 */
#include "presentation/settings/general_settings/printer_settings_components/printer_list_state.h"

#include <QPointer>

#include "core/error_text.h"
#include "core/escpos/capability_profile.h"
#include "core/injector.h"
#include "core/logging.h"

namespace kelvu {

PrinterListState::PrinterListState(QObject* parent) : QObject(parent) {}

PrinterListState::PrinterListState(std::shared_ptr<PrinterListing> listing, QObject* parent)
    : QObject(parent), m_listing(std::move(listing)) {}

PrinterListing& PrinterListState::listing() {
  // Fetched from the injector at first use unless the constructor was given one, then kept.
  if (!m_listing) m_listing = appInjector().get<PrinterListing>();
  return *m_listing;
}

QVariantList PrinterListState::printers() const {
  QVariantList out;
  for (const auto& p : m_printers)
    out.append(QVariantMap{{QStringLiteral("name"), p.name}, {QStringLiteral("model"), p.model}});
  return out;
}

void PrinterListState::load() { loadPrinters(); }

QCoro::Task<> PrinterListState::loadPrinters() {
  const quint64 listingNumber = ++m_latest;
  // Overlapping runs share one loading period, which the newest run ends.
  if (!m_loading) {
    m_loading = true;
    emit loadingChanged();
  }
  QPointer<PrinterListState> self(this);
  // Called for its effect: it fills `m_listing` before the next line copies it.
  listing();
  auto source = m_listing;  // kept alive while the section may go
  std::optional<QList<Printer>> found;
  QString failure;
  try {
    found = co_await source->listPrinters();
  } catch (...) {
    failure = errorText(std::current_exception());
    devLogError(QStringLiteral("printers not listed: ") + failure,
                QStringLiteral("PrinterListSection"));
  }
  if (!self || listingNumber != m_latest) co_return;
  // After a failure `found` is empty, so the old list stays. An equal list emits nothing, which
  // spares the views a rebuild.
  if (found && *found != m_printers) {
    m_printers = *found;
    emit printersChanged();
  }
  // After a success `failure` is empty, which clears the earlier message.
  if (failure != m_failure) {
    m_failure = failure;
    emit failureChanged();
  }
  m_loading = false;
  emit loadingChanged();
}

QStringList CodeTables::offered() { return escpos::CapabilityProfile::load().offeredCodeTables(); }

bool CodeTables::isKnown(const QString& name) {
  for (const auto& page : escpos::CapabilityProfile::load().codePages())
    if (page.name == name) return true;
  return false;
}

}  // namespace kelvu

#include "moc_printer_list_state.cpp"
