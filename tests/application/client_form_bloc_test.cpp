// A customer added on this terminal: what the add form stores, what a failed save leaves, and
// that the customer and its ledger reach the back office with the next synchronisation, once.
// ctest-label: integration

#include "application/client_form/client_form_bloc.h"

#include <gtest/gtest.h>

#include "application/client_details/client_details_bloc.h"
#include "support/async.h"
#include "support/flaky_clients_repository.h"
#include "support/qt_gtest_printers.h"
#include "support/sales_data.h"
#include "support/sync_harness.h"

using namespace kelvu;
using namespace std::chrono_literals;
using test::waitUntil;

namespace {

// Types the fields as the dialog does and saves; true when the save was written.
bool addThroughTheForm(ClientFormBloc& form, const QString& first, const QString& last,
                       const QString& phoneDigits, qint64 gender) {
  // The fields go in one by one, as events, and the save comes last.
  form.firstNameChanged(first);
  form.lastNameChanged(last);
  form.phoneNumberChanged(phoneDigits);
  // Gender 0 sends no event at all, so the stored value is the form's own default; the Boris case
  // below relies on this.
  if (gender) form.genderChanged(gender);
  form.saved();
  // A refused save ends this wait as well, since it sets the outcome to false. The return line
  // must test `ended` first, because after a time-out the optional may be empty and must not be
  // dereferenced.
  const bool ended = waitUntil([&] { return form.state().saveFailureOrSuccess.has_value(); });
  return ended && *form.state().saveFailureOrSuccess;
}

// Finds the id with plain SQL and then reads the customer through the repository, so the test sees
// the mapped fields and not raw columns. The name must match exactly, blanks included. Without a
// match an empty id is passed on, so callers assert the result before using it.
std::optional<Client> byFirstName(test::SalesData& data, IClientsLocalRepository& repository,
                                  const QString& firstName) {
  const QString id = test::await(data.db->run([&](db::Connection& c) {
    const auto row = c.selectOne("SELECT id FROM clients WHERE first_name = ?", {firstName});
    return row ? row->value("id").toString() : QString();
  }));
  return test::await(repository.getClientById(id));
}

TEST(ClientForm, StoresAsTypedAndAFailedSaveCanBeSavedAgain) {
  test::SalesData data;
  auto repository = std::make_shared<test::FlakyClientsRepository>(data.db);
  auto form = std::make_shared<ClientFormBloc>(repository);
  QStringList failures;
  QObject::connect(form.get(), &ClientFormBloc::saveFailed,
                   [&](const QString& m) { failures << m; });

  repository->failWrites = true;
  EXPECT_FALSE(addThroughTheForm(*form, " Anna ", "", "901234567", 2));
  // Saving must have ended with the failure, or the second press below would find the form still
  // busy.
  EXPECT_FALSE(form->state().isSaving);
  EXPECT_EQ(failures, QStringList{"disk I/O error"});
  EXPECT_EQ(data.count("clients"), 0);

  // An edit clears the outcome; the next press saves what is typed.
  repository->failWrites = false;
  // The last name was already empty, and a null QString compares equal to "", so no text changes
  // here: the edit itself has to clear the outcome.
  form->lastNameChanged(QString());
  ASSERT_TRUE(waitUntil([&] { return !form->state().saveFailureOrSuccess.has_value(); }));
  form->saved();
  // An empty optional and one holding false both differ from true, so this waits for a written
  // save and nothing else.
  ASSERT_TRUE(waitUntil([&] { return form->state().saveFailureOrSuccess == true; }));
  // Still the one message from the first press: the save that went through reported no failure.
  EXPECT_EQ(failures.size(), 1);

  EXPECT_EQ(data.count("clients"), 1);
  const auto anna = byFirstName(data, *repository, " Anna ");
  ASSERT_TRUE(anna) << "stored exactly as typed";
  EXPECT_EQ(anna->lastName, "");
  // Nine typed digits are stored grouped two, three, two, two: 901234567 becomes 90-123-45-67.
  EXPECT_EQ(anna->phoneNumber, QStringLiteral("90-123-45-67"));
  EXPECT_EQ(anna->gender, 2);
  EXPECT_EQ(anna->status, 1);
  // A new customer starts unsynced, which is what marks it for the next synchronisation.
  EXPECT_FALSE(anna->synced);
  EXPECT_TRUE(anna->barcodeId.isEmpty());

  // Without a phone the customer has none; gender left alone is 0.
  auto second = std::make_shared<ClientFormBloc>(repository);
  ASSERT_TRUE(addThroughTheForm(*second, "Boris", "Chen", "", 0));
  const auto boris = byFirstName(data, *repository, "Boris");
  ASSERT_TRUE(boris);
  EXPECT_EQ(boris->phoneNumber, std::nullopt);
  EXPECT_EQ(boris->gender, 0);
  form->close();
  second->close();
}

TEST(ClientForm, ACustomerAddedOfflineReachesTheBackOfficeOnceWithItsLedger) {
  test::SyncHarness h;
  auto form = std::make_shared<ClientFormBloc>(h.clients());
  ASSERT_TRUE(addThroughTheForm(*form, "Olga", "Petrova", "935550142", 2));
  // Asking for synced = 0 also proves that the row is still waiting to be sent; without such a row
  // the id is empty and the test stops.
  const QString id =
      h.scalar("SELECT id FROM clients WHERE first_name = 'Olga' AND synced = 0").toString();
  ASSERT_FALSE(id.isEmpty());

  auto details = std::make_shared<ClientDetailsBloc>(h.clients());
  double expected = 0;
  // The expected balance runs 1500, then 1100. Both are whole numbers that a double holds exactly,
  // so comparing with == is sound.
  for (double amount : {1500.0, -400.0}) {
    details->add(client_details_event::UpdateBalance{id, amount, QStringLiteral("By hand"),
                                                     test::SyncHarness::kStaffId, std::nullopt});
    expected += amount;
    // An error ends the wait too, so that a failure shows its own message in the assertion below
    // and not just a time-out.
    ASSERT_TRUE(waitUntil([&] {
      return details->state().currentBalance == expected || details->state().errorMessage;
    }));
    ASSERT_FALSE(details->state().errorMessage) << details->state().errorMessage->toStdString();
  }

  for (int pass = 0; pass < 2; ++pass) {
    const auto result =
        h.sync();
    ASSERT_TRUE(result.isOk()) << result.error().toString().toStdString();
  }

  // The server knows the customer by the id made on this terminal, so the same id finds it on both
  // sides.
  const auto* onServer = h.server.organization().customerByOfflineId(id);
  ASSERT_TRUE(onServer);
  EXPECT_EQ(onServer->receipts, 1) << "the second pass had nothing to send";
  EXPECT_EQ(onServer->firstName, "Olga");
  EXPECT_EQ(onServer->phone, QStringLiteral("93-555-01-42"));
  ASSERT_EQ(onServer->history.size(), 2);
  // Each ledger entry is counted separately from the customer: two passes must have delivered 1500
  // and -400 once each, which leaves 1100.
  for (const auto& entry : onServer->history) EXPECT_EQ(entry.receipts, 1);
  EXPECT_EQ(onServer->balance(), 1100.0);
  // The local side must agree: the customer is marked as sent and no ledger row is left waiting
  // for a third pass.
  EXPECT_EQ(h.count("SELECT synced FROM clients WHERE id = ?", {id}), 1);
  EXPECT_EQ(h.count("SELECT COUNT(*) FROM client_transactions WHERE synced = 0"), 0);
  form->close();
  details->close();
}

}  // namespace
