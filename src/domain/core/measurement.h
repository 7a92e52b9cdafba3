#pragma once
// Units of goods sold by measure. A product's `measurement` code picks its group; a quantity is
// typed in the group's base unit or in its sub-unit, and stored in the base unit (an entry of
// 250 g is 0.25 kg).

#include <QString>
#include <QtGlobal>
#include <optional>

namespace kelvu {

enum class MeasurementType { length, area, weight, liquid, piece };

enum class Measurement { piece, kg, g, meter, cm, liter, milliliter, mSquare, cmSquare };

// The group of a product's measurement code: 1 weight, 2 length, 3 area, 4 liquid, any other
// non-zero code piece. Code 0 is goods counted in pieces: none.
std::optional<MeasurementType> measurementTypeOfCode(qint64 code);

// How many of the unit make one base unit (1000 g are 1 kg).
double divisorOf(Measurement unit);
Measurement baseUnitOf(MeasurementType type);
// The smaller unit of the group; pieces have none and answer `piece`.
Measurement subUnitOf(MeasurementType type);
// The unit toggle's name in the current language; empty for pieces.
QString unitName(Measurement unit);
// The short base unit beside a stock figure: "kg", "m", "m²", "l"; empty for pieces.
QString stockUnitSymbol(MeasurementType type);

// "Measurement.kg", "MeasurementType.weight".
QString toString(Measurement unit);
QString toString(MeasurementType type);

}  // namespace kelvu
