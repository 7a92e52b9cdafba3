#pragma once
// The descriptions the till gives the ledger entries it writes itself. They are stored and
// uploaded as they are; the screens read them out in the user's language. An order's entries
// end with the last group of the order's id.

#include <QLatin1String>

namespace kelvu::ledger_descriptions {

inline constexpr QLatin1String kOrderPayment("Order payment #");
inline constexpr QLatin1String kOrderDebt("Order debt #");
inline constexpr QLatin1String kOrderRefund("Order refund #");
inline constexpr QLatin1String kDebtRefund("Debt refund #");
inline constexpr QLatin1String kBalanceSync("Balance sync from backend");

}  // namespace kelvu::ledger_descriptions
