#pragma once
// The values typed into the cart dialogs: a quantity in the base unit, a money amount that buys
// a quantity, and a custom unit price.

#include "domain/core/measurement.h"
#include "domain/core/value_object.h"
#include "domain/core/value_validators.h"

namespace kelvu {

class Quantity : public ValueObject<double> {
 public:
  Quantity(const QString& input, Measurement unit, double inStock)
      : ValueObject(validateQuantity(input, unit, inStock)) {}
};

class Price : public ValueObject<QString> {
 public:
  Price(const QString& input, double inStock, double productPrice)
      : ValueObject(validatePrice(input, inStock, productPrice)) {}
};

class CustomPrice : public ValueObject<double> {
 public:
  CustomPrice(const QString& input, double productPrice)
      : ValueObject(validateCustomPrice(input, productPrice)) {}
};

}  // namespace kelvu
