#pragma once
// The POS terminals of the organisation chosen at sign-in, fetched with the account's tokens,
// and the one the user tapped last.

#include <QList>
#include <QString>
#include <QVariantList>
#include <memory>
#include <optional>
#include <variant>

#include "core/bloc.h"
#include "core/value_text.h"
#include "domain/authentication/tokens.h"
#include "domain/core/network_exception.h"
#include "domain/organizations/organization.h"

namespace kelvu {

class IOrganizationsRemoteRepository;

namespace pos_terminals_event {
struct FetchedPosTerminals {
  Tokens tokens;
  qint64 organizationId = 0;
  bool operator==(const FetchedPosTerminals&) const = default;
  KELVU_VALUE_TEXT("PosTerminalsEvent.fetchedPosTerminals", tokens, organizationId)
};
struct PosTerminalSelected {
  PosTerminal posTerminal;
  bool operator==(const PosTerminalSelected&) const = default;
  KELVU_VALUE_TEXT("PosTerminalsEvent.posTerminalSelected", posTerminal)
};
}  // namespace pos_terminals_event
using PosTerminalsEvent = std::variant<pos_terminals_event::FetchedPosTerminals,
                                       pos_terminals_event::PosTerminalSelected>;

struct PosTerminalsState {
  // The outcome of the last completed fetch; none while a fetch runs.
  std::optional<NetworkResult<QList<PosTerminal>>> failureOrSuccess;
  std::optional<PosTerminal> selectedPosTerminal;
  // The organisation whose terminals failureOrSuccess holds.
  std::optional<qint64> organizationId;

  bool operator==(const PosTerminalsState&) const = default;
  QString toString() const;
};

extern template class Bloc<PosTerminalsEvent, PosTerminalsState>;
class PosTerminalsBloc : public Bloc<PosTerminalsEvent, PosTerminalsState> {
  Q_OBJECT
  Q_PROPERTY(bool hasResult READ hasResult NOTIFY stateChanged)
  Q_PROPERTY(QString failureMessage READ failureMessage NOTIFY stateChanged)
  // One map per terminal in the server's order: id, name and selected.
  Q_PROPERTY(QVariantList posTerminals READ posTerminalsForView NOTIFY stateChanged)
  // The organisation whose list (or failure) is held; -1 without one.
  Q_PROPERTY(qint64 organizationId READ organizationId NOTIFY stateChanged)
 public:
  explicit PosTerminalsBloc(std::shared_ptr<IOrganizationsRemoteRepository> repository);

  bool hasResult() const { return state().failureOrSuccess.has_value(); }
  qint64 organizationId() const { return state().organizationId.value_or(-1); }
  QString failureMessage() const;
  // The list of the last fetch when it succeeded, else empty.
  QList<PosTerminal> posTerminals() const;
  QVariantList posTerminalsForView() const;

 private:
  QCoro::Task<> onFetched(pos_terminals_event::FetchedPosTerminals e, Emit emitter);
  QCoro::Task<> onSelected(pos_terminals_event::PosTerminalSelected e, Emit emitter);

  std::shared_ptr<IOrganizationsRemoteRepository> m_repository;
};

}  // namespace kelvu
