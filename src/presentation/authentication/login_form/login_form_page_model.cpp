#include "presentation/authentication/login_form/login_form_page_model.h"

#include <QQmlEngine>

#include "core/injector.h"
#include "presentation/authentication/organization_selection/selection_sheet_model.h"

namespace kelvu {

LoginFormPageModel::LoginFormPageModel(QObject* parent)
    : QObject(parent), m_login(appInjector().get<LoginBloc>()) {
  connect(m_login.get(), &BlocBase::stateChanged, this, &LoginFormPageModel::onLoginState);
}

LoginFormPageModel::~LoginFormPageModel() { m_login->close(); }

// Every submission first clears the outcome, so each completed one is reported once, also when
// it ends as the one before.
void LoginFormPageModel::onLoginState() {
  const auto& outcome = m_login->state().failureOrSuccess;
  if (outcome == m_lastOutcome) return;
  m_lastOutcome = outcome;
  if (!outcome) return;
  if (outcome->hasError()) {
    emit failure(outcome->error().message());
    return;
  }
  m_tokens = outcome->value();
  emit signedIn();
}

SelectionSheetModel* LoginFormPageModel::newSelectionSheet() {
  auto* sheet = new SelectionSheetModel(m_tokens);
  QQmlEngine::setObjectOwnership(sheet, QQmlEngine::JavaScriptOwnership);
  return sheet;
}

}  // namespace kelvu

// Unlike the other files, this one leaves its moc output to the library's mocs_compilation.cpp:
// SelectionSheetModel is complete here and not there, and newSelectionSheet's return type would
// be registered as a complete object pointer instead.
