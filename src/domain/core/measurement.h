#pragma once
// The unit in which a quantity is typed in the cart-quantity dialogs. Sub-units (g, cm,
// milliliter, cmSquare) are converted to their base unit when a typed quantity is validated.

namespace kelvu {

enum class Measurement { piece, kg, g, meter, cm, liter, milliliter, mSquare, cmSquare };

}  // namespace kelvu
