/*
 * Fetches the terminals of one organisation and tracks which was tapped last. A fetch first clears
 * the old result, then stores the new outcome with the organisation it belongs to; a tap only sets
 * the selection. The view's getters derive their values from the state and keep nothing
 * themselves. Fetch requests are debounced, taps are not.
 */
#include "application/pos_terminals/pos_terminals_bloc.h"

#include <QVariantMap>

#include "application/core/network_outcome.h"
#include "domain/organizations/i_organizations_remote_repository.h"

namespace kelvu {

template class Bloc<PosTerminalsEvent, PosTerminalsState>;

// Written by hand because the fetch outcome goes through outcomeText before it joins the other
// fields.
QString PosTerminalsState::toString() const {
  return ValueTextBuilder("PosTerminalsState")
      .field("failureOrSuccess", outcomeText(failureOrSuccess))
      .field("selectedPosTerminal", selectedPosTerminal)
      .field("organizationId", organizationId)
      .str();
}

PosTerminalsBloc::PosTerminalsBloc(std::shared_ptr<IOrganizationsRemoteRepository> repository)
    : Bloc(PosTerminalsState{}), m_repository(std::move(repository)) {
  on<pos_terminals_event::FetchedPosTerminals>(&PosTerminalsBloc::onFetched, EventMode::Debounced);
  on<pos_terminals_event::PosTerminalSelected>(&PosTerminalsBloc::onSelected);
}

QString PosTerminalsBloc::failureMessage() const {
  return outcomeFailureMessage(state().failureOrSuccess);
}

QList<PosTerminal> PosTerminalsBloc::posTerminals() const {
  return outcomeValueOr(state().failureOrSuccess, QList<PosTerminal>{});
}

// A terminal is marked by comparing it whole with the selection; a failed or unfinished fetch
// gives an empty list.
QVariantList PosTerminalsBloc::posTerminalsForView() const {
  QVariantList out;
  for (const auto& t : posTerminals())
    out << QVariantMap{{QStringLiteral("id"), t.id},
                       {QStringLiteral("name"), t.name},
                       {QStringLiteral("selected"), state().selectedPosTerminal == t}};
  return out;
}

QCoro::Task<> PosTerminalsBloc::onFetched(pos_terminals_event::FetchedPosTerminals e,
                                          Emit emitter) {
  // Clearing all three together keeps one organisation's terminals or selection from showing while
  // another's are fetched.
  emitter.update([](PosTerminalsState& s) {
    s.failureOrSuccess.reset();
    s.selectedPosTerminal.reset();
    s.organizationId.reset();
  });
  // The local copy shares ownership of the repository for as long as the coroutine is suspended.
  auto repository = m_repository;
  auto answer = co_await repository->fetchPosTerminals(e.organizationId, e.tokens);
  // A tile tapped while the fetch ran stays selected.
  emitter.update([&answer, &e](PosTerminalsState& s) {
    s.failureOrSuccess = std::move(answer);
    // Set along with the outcome, failure included, so the id tells whose answer is held.
    s.organizationId = e.organizationId;
  });
}

QCoro::Task<> PosTerminalsBloc::onSelected(pos_terminals_event::PosTerminalSelected e,
                                           Emit emitter) {
  emitter.update([&e](PosTerminalsState& s) { s.selectedPosTerminal = e.posTerminal; });
  co_return;
}

}  // namespace kelvu

#include "moc_pos_terminals_bloc.cpp"
