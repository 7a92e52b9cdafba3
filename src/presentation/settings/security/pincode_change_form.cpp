/*
 * Ties the life of a passcode form holder to the QML object that shows it: taken from the injector
 * on construction, closed on destruction. QML can create the form but not the holder.
 */
#include "presentation/settings/security/pincode_change_form.h"

#include <QCoreApplication>
#include <QQmlEngine>

#include "core/injector.h"

namespace kelvu {

PincodeChangeForm::PincodeChangeForm(QObject* parent)
    : QObject(parent), m_bloc(appInjector().get<CreatePasscodeFormBloc>()) {
  // The shared pointer owns the holder; without this mark the QML engine could take ownership and
  // delete it too.
  QQmlEngine::setObjectOwnership(m_bloc.get(), QQmlEngine::CppOwnership);
}

PincodeChangeForm::~PincodeChangeForm() { m_bloc->close(); }

namespace {
void registerPincodeChangeForm() {
  qmlRegisterType<PincodeChangeForm>("Kelvu.Settings", 1, 0, "PincodeChangeForm");
  qmlRegisterUncreatableType<CreatePasscodeFormBloc>("Kelvu.Settings", 1, 0,
                                                     "CreatePasscodeFormBloc",
                                                     QStringLiteral("made by PincodeChangeForm"));
}
}  // namespace
Q_COREAPP_STARTUP_FUNCTION(registerPincodeChangeForm)

}  // namespace kelvu

#include "moc_pincode_change_form.cpp"
