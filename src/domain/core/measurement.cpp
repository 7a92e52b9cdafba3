/*
 * Turns a product's measurement code into a group, and a group into its base unit, sub-unit and
 * stock symbol. The group comes first, from the code; the units follow from it, and the divisor
 * and toggle name follow from the unit. The functions share no state and need no order of calls
 * beyond that.
 */
#include "domain/core/measurement.h"

#include "generated/messages.h"

namespace kelvu {

// None and `piece` are different answers: only 0 gives none, while 5 or -1 falls to the default
// and gives `piece`.
std::optional<MeasurementType> measurementTypeOfCode(qint64 code) {
  switch (code) {
    case 0:
      return std::nullopt;
    case 1:
      return MeasurementType::weight;
    case 2:
      return MeasurementType::length;
    case 3:
      return MeasurementType::area;
    case 4:
      return MeasurementType::liquid;
    default:
      return MeasurementType::piece;
  }
}

double divisorOf(Measurement unit) {
  switch (unit) {
    case Measurement::g:
    case Measurement::milliliter:
      return 1000;
    case Measurement::cm:
      return 100;
    // Area scales by the square of the length divisor, 100 × 100, so 2500 cm² is 0.25 m².
    case Measurement::cmSquare:
      return 10000;
    // Named one by one instead of under a default, so that a compiler checking enum switches can
    // point out a unit added later; unhandled, it would get 1.
    case Measurement::piece:
    case Measurement::kg:
    case Measurement::meter:
    case Measurement::liter:
    case Measurement::mSquare:
      break;
  }
  return 1;
}

Measurement baseUnitOf(MeasurementType type) {
  switch (type) {
    case MeasurementType::length:
      return Measurement::meter;
    case MeasurementType::area:
      return Measurement::mSquare;
    case MeasurementType::weight:
      return Measurement::kg;
    case MeasurementType::liquid:
      return Measurement::liter;
    case MeasurementType::piece:
      break;
  }
  return Measurement::piece;
}

Measurement subUnitOf(MeasurementType type) {
  switch (type) {
    case MeasurementType::length:
      return Measurement::cm;
    case MeasurementType::area:
      return Measurement::cmSquare;
    case MeasurementType::weight:
      return Measurement::g;
    case MeasurementType::liquid:
      return Measurement::milliliter;
    case MeasurementType::piece:
      break;
  }
  return Measurement::piece;
}

QString unitName(Measurement unit) {
  const S s;
  switch (unit) {
    case Measurement::kg:
      return s.kilogram();
    case Measurement::g:
      return s.gram();
    case Measurement::meter:
      return s.meter();
    case Measurement::cm:
      return s.centimeter();
    case Measurement::liter:
      return s.liter();
    case Measurement::milliliter:
      return s.milliliter();
    case Measurement::mSquare:
      return s.mSquare();
    case Measurement::cmSquare:
      return s.cmSquare();
    case Measurement::piece:
      break;
  }
  return {};
}

// Written here as fixed text, unlike the names above, so the symbol is the same in each language.
QString stockUnitSymbol(MeasurementType type) {
  switch (type) {
    case MeasurementType::length:
      return QStringLiteral("m");
    case MeasurementType::area:
      return QStringLiteral("m²");
    case MeasurementType::weight:
      return QStringLiteral("kg");
    case MeasurementType::liquid:
      return QStringLiteral("l");
    case MeasurementType::piece:
      break;
  }
  return {};
}

QString toString(Measurement unit) {
  // Indexed by the enumerator's value, so the order must be that of the enum in the header:
  // `cmSquare` is 8, the last entry. A unit added there needs its name at the same place here, or
  // the lookup gives a wrong name or reads past the end.
  static const char* const names[] = {"piece", "kg",         "g",       "meter",   "cm",
                                      "liter", "milliliter", "mSquare", "cmSquare"};
  return QStringLiteral("Measurement.") + QString::fromLatin1(names[int(unit)]);
}

QString toString(MeasurementType type) {
  // Bound to the order of `MeasurementType` in the same way: `weight` is 2.
  static const char* const names[] = {"length", "area", "weight", "liquid", "piece"};
  return QStringLiteral("MeasurementType.") + QString::fromLatin1(names[int(type)]);
}

}  // namespace kelvu
