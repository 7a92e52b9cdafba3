// The organisation and terminal lists shown after the account sign-in, against the fake back
// office: debounced fetches, the selection they clear and keep, failures and reloads.
// ctest-label: integration

#include <gtest/gtest.h>

#include "application/organization_list/organization_list_bloc.h"
#include "application/pos_terminals/pos_terminals_bloc.h"
#include "application/sync_data_info/sync_data_info_bloc.h"
#include "domain/organizations/i_organizations_remote_repository.h"
#include "presentation/authentication/organization_selection/selection_sheet_model.h"
#include "support/api_harness.h"
#include "support/async.h"
#include "support/qt_gtest_printers.h"

using namespace kelvu;
using namespace std::chrono_literals;
using test::waitUntil;

namespace {

class OrganizationChoice : public ::testing::Test {
 protected:
  OrganizationChoice() {
    const auto pair = h.signIn();
    tokens = Tokens{pair.refresh, pair.access};
    h.server.organization().otherOrganizations = {{2, QStringLiteral("Second Shop")}};
    h.server.organization().terminals = {
        {11, QStringLiteral("Till A"), true, QStringLiteral("A")},
        {12, QStringLiteral("Till B"), true, QStringLiteral("B")},
        {13, QStringLiteral("Till C"), false, QStringLiteral("C")}};
  }
  std::shared_ptr<IOrganizationsRemoteRepository> repository() {
    return appInjector().get<IOrganizationsRemoteRepository>();
  }
  // The requests a list fetch made, sign-in and everything else left out.
  int fetches(const QString& path) {
    int n = 0;
    for (const auto& r : h.server.requests()) n += r.path == QStringLiteral("/api") + path;
    return n;
  }

  test::ApiHarness h;
  Tokens tokens;
};

TEST_F(OrganizationChoice, OneFetchPerBurstAndATapMadeWhileItRunsStays) {
  auto bloc = std::make_shared<OrganizationListBloc>(repository());
  for (int i = 0; i < 3; ++i) bloc->add(organization_list_event::FetchedOrganizations{tokens});
  ASSERT_TRUE(waitUntil([&] { return bloc->hasResult(); }));
  EXPECT_EQ(fetches("/v1.0/orgs/"), 1);
  const auto list = bloc->organizations();
  ASSERT_EQ(list.size(), 2);
  EXPECT_EQ(list[0].id, 1);
  EXPECT_EQ(list[0].name, "Kelvu Test Shop");
  EXPECT_EQ(list[0].status, OrganizationStatus::active);
  EXPECT_EQ(list[1].name, "Second Shop");
  EXPECT_EQ(bloc->organizationsForView()[1].toMap().value("status"), "active");

  bloc->add(organization_list_event::OrganizationSelected{list[1]});
  ASSERT_TRUE(waitUntil([&] { return bloc->state().selectedOrganization == list[1]; }));
  EXPECT_TRUE(bloc->organizationsForView()[1].toMap().value("selected").toBool());

  // A reload clears the selection and the list when it starts; a tap made while it waits for
  // the server survives its answer.
  test::FakeFault slow;
  slow.delay = 1500ms;
  slow.times = 1;
  h.server.addFault(QStringLiteral("/v1.0/orgs/"), slow);
  bloc->add(organization_list_event::FetchedOrganizations{tokens});
  ASSERT_TRUE(waitUntil([&] { return !bloc->hasResult(); }));
  EXPECT_FALSE(bloc->state().selectedOrganization.has_value());
  bloc->add(organization_list_event::OrganizationSelected{list[0]});
  ASSERT_TRUE(waitUntil([&] { return bloc->hasResult(); }));
  EXPECT_EQ(bloc->state().selectedOrganization, list[0]);
  EXPECT_TRUE(bloc->state().toString().startsWith("OrganizationListState(failureOrSuccess: ["));
}

TEST_F(OrganizationChoice, FailuresShowTheirMessageAndAReloadReplacesIt) {
  auto organizations = std::make_shared<OrganizationListBloc>(repository());
  auto terminals = std::make_shared<PosTerminalsBloc>(repository());
  h.server.addFault(QStringLiteral("/v1.0/"),
                    {.reply = test::FakeReply::detail(503, QStringLiteral("Service down"))});
  organizations->add(organization_list_event::FetchedOrganizations{tokens});
  terminals->add(pos_terminals_event::FetchedPosTerminals{tokens, 1});
  ASSERT_TRUE(waitUntil([&] { return organizations->hasResult() && terminals->hasResult(); }));
  for (const QString& message : {organizations->failureMessage(), terminals->failureMessage()})
    EXPECT_FALSE(message.isEmpty());
  EXPECT_TRUE(organizations->organizations().isEmpty());
  EXPECT_TRUE(terminals->posTerminals().isEmpty());
  EXPECT_TRUE(terminals->state().toString().startsWith("PosTerminalsState(failureOrSuccess: "));

  h.server.clearFaults();
  organizations->add(organization_list_event::FetchedOrganizations{tokens});
  terminals->add(pos_terminals_event::FetchedPosTerminals{tokens, 1});
  ASSERT_TRUE(waitUntil([&] {
    return organizations->organizations().size() == 2 && terminals->posTerminals().size() == 3;
  }));
  EXPECT_EQ(organizations->failureMessage(), QString());
}

TEST_F(OrganizationChoice, TerminalsOfTheChosenOrganisation) {
  auto bloc = std::make_shared<PosTerminalsBloc>(repository());
  bloc->add(pos_terminals_event::FetchedPosTerminals{tokens, 1});
  ASSERT_TRUE(waitUntil([&] { return bloc->hasResult(); }));
  const auto list = bloc->posTerminals();
  ASSERT_EQ(list.size(), 3);
  EXPECT_EQ(list[0], (PosTerminal{11, "Till A", true, "A"}));
  EXPECT_EQ(list[2], (PosTerminal{13, "Till C", false, "C"}));
  EXPECT_EQ(h.server.requestsTo(QStringLiteral("/v1.0/pos/1")).size(), 1);

  bloc->add(pos_terminals_event::PosTerminalSelected{list[1]});
  ASSERT_TRUE(waitUntil([&] { return bloc->state().selectedPosTerminal == list[1]; }));

  // Another organisation's fetch clears the selection; an organisation without terminals has
  // an empty list, not a failure.
  h.server.organization().terminals.clear();
  bloc->add(pos_terminals_event::FetchedPosTerminals{tokens, 1});
  ASSERT_TRUE(waitUntil([&] { return bloc->hasResult() && bloc->posTerminals().isEmpty(); }));
  EXPECT_FALSE(bloc->state().selectedPosTerminal.has_value());
  EXPECT_EQ(bloc->failureMessage(), QString());
}

TEST_F(OrganizationChoice, ATerminalIsChosenOnlyFromTheListOfTheOrganisationShown) {
  auto& registry = appInjector();
  registry.registerFactory<OrganizationListBloc>(
      [&] { return std::make_shared<OrganizationListBloc>(repository()); });
  registry.registerFactory<PosTerminalsBloc>(
      [&] { return std::make_shared<PosTerminalsBloc>(repository()); });
  registry.registerFactory<SyncDataInfoBloc>(
      [&] { return std::make_shared<SyncDataInfoBloc>(repository()); });
  SelectionSheetModel sheet(tokens);
  sheet.fetchOrganizations();
  ASSERT_TRUE(waitUntil([&] { return sheet.organizationList()->organizations().size() == 2; }));
  ASSERT_FALSE(sheet.chooseOrganization(1).isEmpty());
  ASSERT_TRUE(waitUntil([&] { return sheet.posTerminals()->organizationId() == 1; }));
  ASSERT_FALSE(sheet.chooseTerminal(11).isEmpty());
  ASSERT_TRUE(waitUntil([&] { return sheet.summaryStatus() == "summary"; }));

  // Back, and the second organisation: while its fetch waits out its debounce, the first one's
  // terminals and summary are still held, and neither may be taken for its own. The server
  // lists no terminals for it.
  ASSERT_FALSE(sheet.chooseOrganization(2).isEmpty());
  EXPECT_TRUE(sheet.chooseTerminal(11).isEmpty());
  EXPECT_EQ(sheet.summaryStatus(), "loading");
  EXPECT_TRUE(sheet.summary().isEmpty());
  ASSERT_TRUE(waitUntil([&] { return sheet.posTerminals()->organizationId() == 2; }));
  EXPECT_FALSE(sheet.posTerminals()->failureMessage().isEmpty());

  // The first one again, and another of its terminals: the summary asked is for that pair, and
  // the one held before does not stand in for it meanwhile.
  ASSERT_FALSE(sheet.chooseOrganization(1).isEmpty());
  ASSERT_TRUE(waitUntil([&] { return sheet.posTerminals()->organizationId() == 1; }));
  ASSERT_FALSE(sheet.chooseTerminal(12).isEmpty());
  EXPECT_EQ(sheet.summaryStatus(), "loading");
  ASSERT_TRUE(waitUntil([&] { return sheet.summaryStatus() == "summary"; }));
  EXPECT_TRUE(sheet.syncDataInfo()->answers(1, 12));
}

}  // namespace
