#pragma once
// Sends one order that the server rejected once more (the resend button on an invalid order's
// receipt). A second tap while one resend runs is dropped; the resend waits for a running
// synchronisation instead of running beside it.

#include <QString>
#include <functional>
#include <memory>
#include <variant>

#include "core/bloc.h"
#include "core/value_text.h"
#include "domain/sync/i_sync_repository.h"

namespace kelvu {

namespace order_resync_event {
struct ResyncOrder {
  QString orderId;
  qint64 posId = 0;
  bool operator==(const ResyncOrder&) const = default;
  KELVU_VALUE_TEXT("OrderResyncActionEvent.resyncOrder", orderId, posId)
};
}  // namespace order_resync_event
using OrderResyncActionEvent = std::variant<order_resync_event::ResyncOrder>;

namespace order_resync_state {
struct Initial {
  bool operator==(const Initial&) const = default;
  KELVU_VALUE_TEXT("OrderResyncActionState.initial")
};
struct Loading {
  bool operator==(const Loading&) const = default;
  KELVU_VALUE_TEXT("OrderResyncActionState.loading")
};
struct Success {
  bool operator==(const Success&) const = default;
  KELVU_VALUE_TEXT("OrderResyncActionState.success")
};
struct Failed {
  QString errorMessage;
  bool operator==(const Failed&) const = default;
  KELVU_VALUE_TEXT("OrderResyncActionState.failed", errorMessage)
};
}  // namespace order_resync_state
using OrderResyncActionState =
    std::variant<order_resync_state::Initial, order_resync_state::Loading,
                 order_resync_state::Success, order_resync_state::Failed>;

// Runs `failed` with the message for a failed state, `success` for a success, `orElse` otherwise.
template <typename R>
R maybeWhen(const OrderResyncActionState& state, std::function<R(const QString&)> failed,
            std::function<R()> success, std::function<R()> orElse) {
  if (const auto* f = std::get_if<order_resync_state::Failed>(&state))
    return failed ? failed(f->errorMessage) : orElse();
  if (std::holds_alternative<order_resync_state::Success>(state))
    return success ? success() : orElse();
  return orElse();
}

extern template class Bloc<OrderResyncActionEvent, OrderResyncActionState>;
class OrderResyncActionBloc : public Bloc<OrderResyncActionEvent, OrderResyncActionState> {
  Q_OBJECT
  Q_PROPERTY(bool loading READ isLoading NOTIFY stateChanged)
  Q_PROPERTY(bool succeeded READ succeeded NOTIFY stateChanged)
  Q_PROPERTY(QString errorMessage READ errorMessage NOTIFY stateChanged)
 public:
  explicit OrderResyncActionBloc(std::shared_ptr<ISyncRepository> repository);

  bool isLoading() const { return std::holds_alternative<order_resync_state::Loading>(state()); }
  bool succeeded() const { return std::holds_alternative<order_resync_state::Success>(state()); }
  QString errorMessage() const {
    const auto* f = std::get_if<order_resync_state::Failed>(&state());
    return f ? f->errorMessage : QString();
  }
  Q_INVOKABLE void resyncOrder(const QString& orderId, qint64 posId) {
    add(order_resync_event::ResyncOrder{orderId, posId});
  }

 private:
  QCoro::Task<> onResync(order_resync_event::ResyncOrder e, Emit emitter);
  std::shared_ptr<ISyncRepository> m_repository;
};

}  // namespace kelvu
