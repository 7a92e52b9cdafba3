#pragma once
// The staff mapper lives with the staff data.
#include "infrastructure/staff/staff_mapper.h"
