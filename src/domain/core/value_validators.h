#pragma once
// The validators of the form fields: each returns the accepted value or the failure.

#include <QString>

#include "core/result.h"
#include "domain/core/measurement.h"
#include "domain/core/value_failure.h"

namespace kelvu {

// A sign-in name or password: any text of at least one character (spaces count).
Result<QString, ValueFailure<QString>> validateUsername(const QString& input);

// A typed quantity, converted to the base unit of `unit`; accepted up to `maximum` inclusive.
Result<double, ValueFailure<double>> validateQuantity(const QString& input, Measurement unit,
                                                      double maximum);

// A money amount typed instead of a quantity (the quantity is amount / productPrice); the text is
// accepted unchanged.
Result<QString, ValueFailure<QString>> validatePrice(const QString& input, double maximum,
                                                     double productPrice);

// A custom unit price from 0 (no custom price) to the product's price.
Result<double, ValueFailure<double>> validateCustomPrice(const QString& input, double productPrice);

// Whether the text is a plain decimal number: optional '-', ASCII digits, optional '.' and
// digits; nothing else, no blanks.
bool isPlainNumber(const QString& input);

}  // namespace kelvu
