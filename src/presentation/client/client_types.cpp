// The QML types of the customer screens: "import Kelvu.Clients".

#include <QCoreApplication>
#include <QQmlEngine>

#include "presentation/client/balance/balance_adjustment_form.h"
#include "presentation/client/card/client_code_image.h"
#include "presentation/client/client_formats.h"
#include "presentation/client/client_holders.h"
#include "presentation/client/client_resend.h"
#include "presentation/client/main_data/client_main_data_form.h"
#include "presentation/settings/clients/clients_list_sync_holder.h"
#include "presentation/settings/clients/clients_settings_model.h"

namespace {

// Each class is bound to a QML name under one module URI and version 1.0; a QML file that uses a
// type missing from this list fails to load.
void registerClientTypes() {
  using namespace kelvu;
  constexpr auto uri = "Kelvu.Clients";
  const QString madeElsewhere = QStringLiteral("made by its screen's model");
  // Uncreatable registration lets QML use the type in properties and read its members, while
  // declaring one in QML fails with the madeElsewhere text.
  qmlRegisterUncreatableType<ClientsBloc>(uri, 1, 0, "ClientsBloc", madeElsewhere);
  qmlRegisterUncreatableType<ClientDetailsBloc>(uri, 1, 0, "ClientDetailsBloc", madeElsewhere);
  qmlRegisterUncreatableType<ClientFormBloc>(uri, 1, 0, "ClientFormBloc", madeElsewhere);
  // The engine calls this factory when the singleton is first used and then owns the returned
  // object, so nothing here deletes it.
  qmlRegisterSingletonType<ClientFormats>(
      uri, 1, 0, "ClientFormats",
      [](QQmlEngine*, QJSEngine*) -> QObject* { return new ClientFormats; });
  qmlRegisterType<ClientCodeImage>(uri, 1, 0, "ClientCodeImage");
  qmlRegisterType<ClientCardSaver>(uri, 1, 0, "ClientCardSaver");
  qmlRegisterType<ClientMainDataForm>(uri, 1, 0, "ClientMainDataForm");
  qmlRegisterType<BalanceAdjustmentForm>(uri, 1, 0, "BalanceAdjustmentForm");
  qmlRegisterType<ClientResend>(uri, 1, 0, "ClientResend");
  qmlRegisterType<ClientsSettingsModel>(uri, 1, 0, "ClientsSettingsModel");
  qmlRegisterType<ClientsListSyncHolder>(uri, 1, 0, "ClientsListSyncHolder");
  qmlRegisterUncreatableType<ClientsListSyncBloc>(uri, 1, 0, "ClientsListSyncBloc", madeElsewhere);
  qmlRegisterType<ClientDetailsPageModel>(uri, 1, 0, "ClientDetailsPageModel");
  qmlRegisterType<ClientFormModel>(uri, 1, 0, "ClientFormModel");
  qmlRegisterSingletonType(
      QUrl(QStringLiteral("qrc:/presentation/client/list_dialogs/ClientListDialogs.qml")), uri, 1,
      0, "ClientListDialogs");
}

}  // namespace

// Qt runs the function while the QCoreApplication is constructed, so the names exist before the
// application loads its QML.
Q_COREAPP_STARTUP_FUNCTION(registerClientTypes)
