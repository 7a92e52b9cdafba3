#pragma once
// The add-customer form: the typed fields and the saving of one new customer on this terminal.
// The new customer reaches every watched customer list by itself.

#include <QString>
#include <memory>
#include <optional>
#include <variant>

#include "core/bloc.h"
#include "domain/clients/i_clients_local_repository.h"

namespace kelvu {

struct ClientFormState {
  QString firstName;
  QString lastName;
  // The digits of the phone field, without the country code.
  QString phoneNumber;
  qint64 gender = 0;
  bool isSaving = false;
  // The last save: true saved, false failed; absent while editing or saving.
  std::optional<bool> saveFailureOrSuccess;
  // Why the last save failed, for the form's notice; absent otherwise.
  std::optional<QString> errorMessage;

  bool operator==(const ClientFormState&) const = default;
  KELVU_VALUE_TEXT("ClientFormState", firstName, lastName, phoneNumber, gender, isSaving,
                   saveFailureOrSuccess, errorMessage)
};

namespace client_form_event {
struct FirstNameChanged {
  QString firstName;
  bool operator==(const FirstNameChanged&) const = default;
  KELVU_VALUE_TEXT("ClientFormEvent.firstNameChanged", firstName)
};
struct LastNameChanged {
  QString lastName;
  bool operator==(const LastNameChanged&) const = default;
  KELVU_VALUE_TEXT("ClientFormEvent.lastNameChanged", lastName)
};
struct PhoneNumberChanged {
  QString phoneNumber;
  bool operator==(const PhoneNumberChanged&) const = default;
  KELVU_VALUE_TEXT("ClientFormEvent.phoneNumberChanged", phoneNumber)
};
struct GenderChanged {
  qint64 gender = 0;
  bool operator==(const GenderChanged&) const = default;
  KELVU_VALUE_TEXT("ClientFormEvent.genderChanged", gender)
};
struct Saved {
  bool operator==(const Saved&) const = default;
  KELVU_VALUE_TEXT("ClientFormEvent.saved")
};
}  // namespace client_form_event

using ClientFormEvent =
    std::variant<client_form_event::FirstNameChanged, client_form_event::LastNameChanged,
                 client_form_event::PhoneNumberChanged, client_form_event::GenderChanged,
                 client_form_event::Saved>;

extern template class Bloc<ClientFormEvent, ClientFormState>;
class ClientFormBloc : public Bloc<ClientFormEvent, ClientFormState> {
  Q_OBJECT
  Q_PROPERTY(bool isSaving READ isSaving NOTIFY stateChanged)
  Q_PROPERTY(qint64 gender READ gender NOTIFY stateChanged)

 public:
  explicit ClientFormBloc(std::shared_ptr<IClientsLocalRepository> repository);

  bool isSaving() const { return state().isSaving; }
  qint64 gender() const { return state().gender; }

  Q_INVOKABLE void firstNameChanged(const QString& v) {
    add(client_form_event::FirstNameChanged{v});
  }
  Q_INVOKABLE void lastNameChanged(const QString& v) { add(client_form_event::LastNameChanged{v}); }
  Q_INVOKABLE void phoneNumberChanged(const QString& v) {
    add(client_form_event::PhoneNumberChanged{v});
  }
  Q_INVOKABLE void genderChanged(qint64 v) { add(client_form_event::GenderChanged{v}); }
  Q_INVOKABLE void saved() { add(client_form_event::Saved{}); }

 signals:
  // The outcome of a save, once each.
  void saveSucceeded();
  void saveFailed(const QString& message);

 private:
  QCoro::Task<> onSaved(client_form_event::Saved, Emit emitter);

  std::shared_ptr<IClientsLocalRepository> m_repository;
};

}  // namespace kelvu
