// ctest-label: ui
// What a screen reader hears from the real program over the desktop accessibility bus while an
// administrator types a password and a cashier a PIN: the fields by their labels, a mask for
// what was typed, and never the secret anywhere in the tree.
#include <gtest/gtest.h>

#include "support/async.h"
#include "support/sale_journey.h"
#include "support/terminal_rig.h"

using namespace kelvu;
using namespace kelvu::test;
using namespace std::chrono_literals;

namespace {

#define STEP(step)                                         \
  do {                                                     \
    const QString failed = (step);                         \
    ASSERT_TRUE(failed.isEmpty()) << failed.toStdString(); \
  } while (false)

const QString kShop = QStringLiteral("Corner Shop");
const QString kTill = QStringLiteral("Till 1");
// The signed-in account's own staff record: an administrator and a cashier, who is offered the
// cashiers' PIN list when picked on the cashier login page.
constexpr qint64 kAdminUser = 5151;

class SecretsOverTheBus : public ::testing::Test {
 protected:
  void SetUp() override {
    if (const QString missing = TerminalRig::missingTools(); !missing.isEmpty())
      GTEST_SKIP() << missing.toStdString();
    OrganizationShape shape;
    shape.products = 10;
    shape.customers = 2;
    FakeOrganization org = FakeOrganization::generate(shape);
    org.name = kShop;
    SaleJourney::addOwner(org, kAdminUser, true, true);
    STEP(m_rig.start(std::move(org), kAdminUser));
  }

  // Empty when the field named `name` holds a mask of `typed`'s length and nothing the program
  // shows gives `typed` away; else what gave it away.
  QString keptSecret(const QString& name, const QString& typed) {
    DesktopSession& desktop = m_rig.desktop();
    std::optional<DesktopNode> field;
    const auto masked = [&] {
      for (const auto& node : desktop.nodes())
        if (node.name == name && node.role == QStringLiteral("text") &&
            desktop.text(node).size() == typed.size()) {
          field = node;
          return true;
        }
      return false;
    };
    if (!waitUntil(masked, 30s))
      return QStringLiteral("no field '%1' holding %2 characters; the window shows:\n%3")
          .arg(name)
          .arg(typed.size())
          .arg(m_rig.shown());
    QStringList found;
    // One mask character, none of the typed ones.
    const QString held = desktop.text(*field);
    if (held != QString(held.size(), held.front()) || typed.contains(held.front()) ||
        held.front().isLetterOrNumber())
      found << QStringLiteral("the field holds '%1'").arg(held);
    for (const auto& node : desktop.nodes())
      if (node.name.contains(typed) || desktop.text(node).contains(typed))
        found << QStringLiteral("%1 '%2' holds it").arg(node.role, node.name);
    return found.join(u'\n');
  }

  TerminalRig m_rig;
};

TEST_F(SecretsOverTheBus, PasswordsAndPinsAreHeardMaskedUnderTheirLabels) {
  AppProcess app;
  STEP(m_rig.signInAndDownload(app, kShop, kTill, {}, [&] {
    return keptSecret(TerminalRig::en("password"), TerminalRig::kPassword);
  }));

  // The account sells itself: the sale opens; ending its session leads to the cashier login.
  STEP(m_rig.openTheSettings(QStringLiteral("Aziza")));
  STEP(m_rig.endTheSession());

  // A cashier picked, three digits of a PIN: not yet checked, they stay in the entry.
  STEP(m_rig.pressHolding(QStringLiteral("@cashier1")));
  DesktopNode pin;
  STEP(m_rig.waitFor(QStringLiteral("text"), TerminalRig::en("enterPinCode"), 30s, &pin));
  const QString digits = QStringLiteral("987");
  ASSERT_TRUE(waitUntil([&] { return m_rig.desktop().focus(pin); }, 10s));
  ASSERT_TRUE(typeText(digits));
  STEP(keptSecret(TerminalRig::en("enterPinCode"), digits));

  // The administrator's password on the page that saves the cashiers' PINs again, which the
  // administrator signed in is offered once picked.
  STEP(m_rig.pressHolding(QStringLiteral("@owner")));
  STEP(m_rig.pressButton(TerminalRig::en("getCashiersPasswordList")));
  DesktopNode password;
  STEP(m_rig.waitFor(QStringLiteral("text"), TerminalRig::en("password"), 30s, &password));
  const QString secret = QStringLiteral("ref-pass-1");
  ASSERT_TRUE(waitUntil([&] { return m_rig.desktop().focus(password); }, 10s));
  ASSERT_TRUE(typeText(secret));
  STEP(keptSecret(TerminalRig::en("password"), secret));
}

}  // namespace
