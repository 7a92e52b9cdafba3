/*
 * Keeps an editable copy of a customer beside a baseline, the customer as the bloc last published
 * it. State changes flow in through onState(), which replaces the baseline and the fields
 * together; the setters change the fields alone. hasChanges(), reset() and edited() all work from
 * the baseline, so without one there is nothing to compare, restore or send. save() hands the
 * edited copy to the bloc and leaves the baseline alone until the bloc publishes a different
 * customer.
 */
#include "presentation/client/main_data/client_main_data_form.h"

#include "domain/clients/client_phone.h"

namespace kelvu {

void ClientMainDataForm::setBloc(ClientDetailsBloc* bloc) {
  if (bloc == m_bloc) return;
  // Without this the previous bloc would go on triggering onState().
  if (m_bloc) disconnect(m_bloc, nullptr, this, nullptr);
  m_bloc = bloc;
  if (m_bloc) connect(m_bloc, &BlocBase::stateChanged, this, &ClientMainDataForm::onState);
  // With no baseline, onState() takes the new bloc's customer even when it equals the one shown
  // before.
  m_baseline.reset();
  onState();
  emit blocChanged();
}

void ClientMainDataForm::onState() {
  const auto& client = m_bloc ? m_bloc->state().client : std::optional<Client>();
  // Every state change of the bloc arrives here, also those that leave the customer as it was.
  // Stopping on an equal customer keeps text that was typed but not saved.
  if (!client || client == m_baseline) return;
  // A new baseline is a load or a save that was written: the fields show what is stored.
  m_baseline = client;
  takeFields(*client);
}

void ClientMainDataForm::takeFields(const Client& client) {
  m_firstName = client.firstName;
  m_lastName = client.lastName;
  m_phone = client_phone::spaced(client_phone::digitsOf(client.phoneNumber.value_or(QString())));
  m_gender = int(client.gender);
  emit fieldsChanged();
}

void ClientMainDataForm::setFirstName(const QString& v) {
  if (v == m_firstName) return;
  m_firstName = v;
  emit fieldsChanged();
}

void ClientMainDataForm::setLastName(const QString& v) {
  if (v == m_lastName) return;
  m_lastName = v;
  emit fieldsChanged();
}

void ClientMainDataForm::setPhone(const QString& v) {
  if (v == m_phone) return;
  m_phone = v;
  emit fieldsChanged();
}

void ClientMainDataForm::setGender(int v) {
  if (v == m_gender) return;
  m_gender = v;
  emit fieldsChanged();
}

bool ClientMainDataForm::hasChanges() const {
  if (!m_baseline) return false;
  // Phones are compared by their digits, so the spacing added by takeFields() is no change. Names
  // are compared as typed, so a trailing space counts as one, although edited() trims it.
  return m_firstName != m_baseline->firstName || m_lastName != m_baseline->lastName ||
         client_phone::digitsOf(m_phone) !=
             client_phone::digitsOf(m_baseline->phoneNumber.value_or(QString())) ||
         m_gender != m_baseline->gender;
}

void ClientMainDataForm::reset() {
  if (m_baseline) takeFields(*m_baseline);
}

std::optional<Client> ClientMainDataForm::edited() const {
  if (!m_baseline) return std::nullopt;
  const QString digits = client_phone::digitsOf(m_phone);
  // Starting from the baseline keeps the values that the form does not edit.
  Client c = *m_baseline;
  c.firstName = m_firstName.trimmed();
  c.lastName = m_lastName.trimmed();
  c.gender = m_gender;
  c.updatedAt = QDateTime::currentDateTime();
  // An emptied field removes the number; it is not kept behind the user's back.
  c.phoneNumber = digits.isEmpty() ? std::nullopt : std::optional(client_phone::stored(digits));
  return c;
}

bool ClientMainDataForm::save() {
  const QString digits = client_phone::digitsOf(m_phone);
  m_firstNameError =
      m_firstName.trimmed().isEmpty() ? QStringLiteral("firstNameIsRequired") : QString();
  m_lastNameError =
      m_lastName.trimmed().isEmpty() ? QStringLiteral("lastNameIsRequired") : QString();
  // An empty phone is valid, because edited() stores it as no number; a partly typed one is not.
  m_phoneError = !digits.isEmpty() && digits.size() != client_phone::kDigits
                     ? QStringLiteral("phoneNumberMustBe9DigitsAfter998")
                     : QString();
  // Emitted before the early return and also when all keys are empty, so that messages of an
  // earlier attempt disappear.
  emit errorsChanged();
  if (!m_firstNameError.isEmpty() || !m_lastNameError.isEmpty() || !m_phoneError.isEmpty())
    return false;
  const auto client = edited();
  // Valid fields are still not sent when no customer was loaded or the bloc is gone; no error key
  // is set then.
  if (!client || !m_bloc) return false;
  m_bloc->add(client_details_event::UpdateClient{*client});
  return true;
}

}  // namespace kelvu

#include "moc_client_main_data_form.cpp"
