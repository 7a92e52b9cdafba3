/*
 * Holds the typed fields of a new customer and adds the customer to the local repository on save.
 * Field events share one handler shape that stores the value and clears the last outcome. Saving
 * copies the fields, awaits the repository, publishes the outcome in the state and then emits one
 * of two signals.
 */
#include "application/client_form/client_form_bloc.h"

#include <QPointer>

#include "core/error_text.h"
#include "core/logging.h"
#include "domain/clients/client_phone.h"

namespace kelvu {

template class Bloc<ClientFormEvent, ClientFormState>;

namespace {

// A field change starts a new edit: the last outcome no longer stands.
template <typename E>
std::function<QCoro::Task<>(E, ClientFormBloc::Emit)> fieldHandler(void (*apply)(ClientFormState&,
                                                                                 const E&)) {
  // The new value and the cleared outcome go out in one update, so no state pairs fresh text with
  // an old result.
  return [apply](E e, ClientFormBloc::Emit emitter) -> QCoro::Task<> {
    emitter.update([&](ClientFormState& s) {
      apply(s, e);
      s.saveFailureOrSuccess.reset();
      s.errorMessage.reset();
    });
    co_return;
  };
}

}  // namespace

ClientFormBloc::ClientFormBloc(std::shared_ptr<IClientsLocalRepository> repository)
    : Bloc(ClientFormState{}), m_repository(std::move(repository)) {
  // The event type is written out because it cannot be deduced from a lambda. The lambdas must
  // stay without captures, since fieldHandler takes a plain function pointer.
  on<client_form_event::FirstNameChanged>(fieldHandler<client_form_event::FirstNameChanged>(
      [](ClientFormState& s, const client_form_event::FirstNameChanged& e) {
        s.firstName = e.firstName;
      }));
  on<client_form_event::LastNameChanged>(fieldHandler<client_form_event::LastNameChanged>(
      [](ClientFormState& s, const client_form_event::LastNameChanged& e) {
        s.lastName = e.lastName;
      }));
  on<client_form_event::PhoneNumberChanged>(fieldHandler<client_form_event::PhoneNumberChanged>(
      [](ClientFormState& s, const client_form_event::PhoneNumberChanged& e) {
        s.phoneNumber = e.phoneNumber;
      }));
  on<client_form_event::GenderChanged>(fieldHandler<client_form_event::GenderChanged>(
      [](ClientFormState& s, const client_form_event::GenderChanged& e) { s.gender = e.gender; }));
  // One customer per press, however often Save is pressed while it is written.
  on<client_form_event::Saved>(&ClientFormBloc::onSaved, EventMode::Droppable);
}

QCoro::Task<> ClientFormBloc::onSaved(client_form_event::Saved, Emit emitter) {
  emitter.update([](ClientFormState& s) {
    s.isSaving = true;
    s.saveFailureOrSuccess.reset();
    s.errorMessage.reset();
  });
  // A copy, so that fields edited while the write is pending do not alter the customer being
  // saved.
  const ClientFormState typed = emitter.state();
  ClientsCompanion client;
  client.firstName = typed.firstName;
  client.lastName = typed.lastName;
  // The typed text is converted to its stored form first. If nothing is left of it, phoneNumber is
  // not assigned, so no empty string is written as a number.
  const QString phone = client_phone::stored(typed.phoneNumber);
  if (!phone.isEmpty()) client.phoneNumber = std::optional<QString>(phone);
  client.gender = typed.gender;
  // Taken before the await, because the form may be destroyed while the customer is being written.
  // The repository copy below likewise keeps the repository alive until the write ends.
  QPointer<ClientFormBloc> self(this);
  auto repository = m_repository;
  std::optional<QString> failure;
  try {
    co_await repository->addClient(std::move(client));
  } catch (...) {
    failure = errorText(std::current_exception());
    devLogError(QStringLiteral("customer not added: ") + *failure,
                QStringLiteral("ClientFormBloc"));
  }
  emitter.update([&](ClientFormState& s) {
    s.isSaving = false;
    s.saveFailureOrSuccess = !failure;
    s.errorMessage = failure;
  });
  // The signals belong to this object, so they are skipped once it is gone or the emitter is done.
  // The customer may have been added all the same.
  if (!self || emitter.isDone()) co_return;
  if (failure)
    emit saveFailed(*failure);
  else
    emit saveSucceeded();
}

}  // namespace kelvu

#include "moc_client_form_bloc.cpp"
