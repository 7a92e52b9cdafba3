#pragma once
// What the end-to-end sale journeys share: the shop they sell in, the way from a fresh home to
// the sale, the keyboard walk through the payment drawer, and what the back office received.
//
// The program runs with a short synchronisation minute (kSyncMinute): its periods keep their
// proportions (the organisation's 1 minute against the terminal's own 3 until the back office
// names one), so a journey sees the periodic synchronisation at work without waiting minutes.

#include <gtest/gtest.h>

#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <chrono>

#include "support/terminal_rig.h"

// A rig step that returns what went wrong, or an empty text.
#define ASSERT_STEP(step)                                  \
  do {                                                     \
    const QString failed = (step);                         \
    ASSERT_TRUE(failed.isEmpty()) << failed.toStdString(); \
  } while (false)

namespace kelvu::test {

class SaleJourney : public ::testing::Test {
 public:
  static inline const QString kShop = QStringLiteral("Corner Shop");
  static inline const QString kTill = QStringLiteral("Till 1");
  static constexpr qint64 kWeighedId = 123;
  static inline const QString kWeighedName = QStringLiteral("Apples Golden");
  // 1.500 kg of the weighed product: "2", its id in six digits, the grams, a check digit.
  static inline const QString kWeighedScan = QStringLiteral("2000123015002");
  // The cashier of the shop the journeys log in as when the account is not a cashier itself.
  static inline const QString kCashier = QStringLiteral("cashier1");
  // How long a minute of the program's synchronisation period lasts in the journeys.
  static constexpr std::chrono::milliseconds kSyncMinute = std::chrono::seconds(5);

  // 150 products in 4 categories, 5 customers, 2 cashiers, every product 50 in stock, one of
  // them weighed; the organisation synchronises every minute, the shortest period a terminal
  // keeps.
  static FakeOrganization shop();
  // The same shop, with the staff record of the signed-in account's own user: Aziza Rahimova,
  // "owner", an administrator and a cashier as asked.
  static FakeOrganization shopWithOwner(qint64 userId, bool admin, bool cashier);
  static void addOwner(FakeOrganization& org, qint64 userId, bool admin, bool cashier);
  // The product lines of an uploaded order: product id to quantity.
  static QMap<qint64, double> lines(const QJsonObject& order);
  static QString digits(const QString& text);

 protected:
  // Serves `org` (the account is its staff member `accountUserId`, or none of its staff) and
  // starts the rig; skips the test where the rig's tools are missing.
  void start(FakeOrganization org, qint64 accountUserId = 0);

  // From a fresh home to the sale: the first download goes straight to it for an account that
  // is a cashier; any other account's till asks for a cashier first. The screen comes up whole:
  // the organisation's name is in its header.
  void reachTheSale(AppProcess& app, bool accountIsCashier = false);
  // The editable field that holds the keyboard.
  QString focusedField(DesktopNode* found);
  // Shift+Enter opens the drawer (its submit button holds the keyboard), Enter asks for the
  // amounts; the cash field then holds the keyboard and gets what the cashier hands over,
  // typed at a person's pace.
  void askForTheAmounts(const QString& handedOver, DesktopNode* cashField = nullptr);
  // Presses the confirm button, or Enter in the field just typed into; the receipt view opens
  // on the stored order (the drawer's preview has no refund button).
  enum class By { button, enter };
  void confirm(By by = By::button);
  // The button of this name on top: one of the same name may lie under a drawer or a dialog.
  QString pressTheLast(const QString& name);
  // Scans each product once the last is in the cart, then pays in cash.
  void sellForCash(const QList<QString>& scans, const QStringList& names,
                   const QString& handedOver);

  QList<FakeUploadedRecord> uploadedOrders();
  // The uploaded orders, once `count` of them arrived (or what there is after a minute).
  QList<FakeUploadedRecord> waitForUploadedOrders(int count);
  // When each update check of the periodic synchronisation arrived, in order.
  QList<std::chrono::steady_clock::time_point> updateChecks();

  // What the back office held of the orders when the program died, by the till's id of each.
  // An upload under way then was taken while its answer was lost: the program sends it again.
  struct OrdersAtTheKill {
    QHash<QString, int> receipts;  // uploads that carried it
    // Orders the program surely heard taken, as they were last sent: a pass goes on to the
    // update check only once the answers to its uploads are stored.
    QHash<QString, QJsonObject> heard;
  };
  // Right after the program was killed (its process has ended).
  OrdersAtTheKill ordersAtTheKill();
  // Each order reached the back office once more than at the kill, unless it was there already:
  // then it comes again once at most, and only when the kill may have cut off the answer or the
  // order changed since.
  static void expectUploadedOnceThroughTheKill(const QList<FakeUploadedRecord>& orders,
                                               const OrdersAtTheKill& atTheKill);

  FakeOrganization m_org;
  TerminalRig m_rig;
};

}  // namespace kelvu::test
