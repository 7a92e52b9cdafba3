#include "domain/core/local_failure_exception.h"
