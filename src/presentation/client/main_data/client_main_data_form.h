#pragma once
// The main data tab's form: the customer's names, phone and gender as typed, compared with the
// customer as the page's state holder last loaded or saved it, validated and saved through it.

#include <QObject>
#include <QPointer>
#include <QString>
#include <optional>

#include "application/client_details/client_details_bloc.h"

namespace kelvu {

class ClientMainDataForm : public QObject {
  Q_OBJECT
  Q_PROPERTY(kelvu::ClientDetailsBloc* bloc READ bloc WRITE setBloc NOTIFY blocChanged)
  Q_PROPERTY(QString firstName READ firstName WRITE setFirstName NOTIFY fieldsChanged)
  Q_PROPERTY(QString lastName READ lastName WRITE setLastName NOTIFY fieldsChanged)
  // As the field shows it: spaced groups without the country code.
  Q_PROPERTY(QString phone READ phone WRITE setPhone NOTIFY fieldsChanged)
  Q_PROPERTY(int gender READ gender WRITE setGender NOTIFY fieldsChanged)
  Q_PROPERTY(bool hasChanges READ hasChanges NOTIFY fieldsChanged)
  // Set by save() only, so the form does not nag while typing. Message keys, not texts: the
  // screen shows them in the language of the moment, also after a change of language.
  Q_PROPERTY(QString firstNameErrorKey READ firstNameErrorKey NOTIFY errorsChanged)
  Q_PROPERTY(QString lastNameErrorKey READ lastNameErrorKey NOTIFY errorsChanged)
  Q_PROPERTY(QString phoneErrorKey READ phoneErrorKey NOTIFY errorsChanged)

 public:
  using QObject::QObject;

  ClientDetailsBloc* bloc() const { return m_bloc; }
  void setBloc(ClientDetailsBloc* bloc);
  QString firstName() const { return m_firstName; }
  void setFirstName(const QString& v);
  QString lastName() const { return m_lastName; }
  void setLastName(const QString& v);
  QString phone() const { return m_phone; }
  void setPhone(const QString& v);
  int gender() const { return m_gender; }
  void setGender(int v);
  bool hasChanges() const;
  QString firstNameErrorKey() const { return m_firstNameError; }
  QString lastNameErrorKey() const { return m_lastNameError; }
  QString phoneErrorKey() const { return m_phoneError; }

  // The fields as the customer was last loaded or saved.
  Q_INVOKABLE void reset();
  // Validates and, when every field is valid, sends the edited customer; false otherwise.
  // The fields keep their text until the save is written; a failed save leaves them, and
  // Reset and Save, as they were.
  Q_INVOKABLE bool save();

  // The customer row the form would send now (the last loaded or saved one, edited).
  std::optional<Client> edited() const;

 signals:
  void blocChanged();
  void fieldsChanged();
  void errorsChanged();

 private:
  void onState();
  void takeFields(const Client& client);
  std::optional<Client> m_baseline;
  QPointer<ClientDetailsBloc> m_bloc;
  QString m_firstName;
  QString m_lastName;
  QString m_phone;
  int m_gender = 0;
  QString m_firstNameError;
  QString m_lastNameError;
  QString m_phoneError;
};

}  // namespace kelvu
