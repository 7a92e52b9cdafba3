/*
 * Supplies a SystemHotkeys whose unregisterAll does nothing, so callers can invoke it
 * unconditionally.
 */
#include "core/system_hotkeys.h"

namespace kelvu {

namespace {
class NoSystemHotkeys final : public SystemHotkeys {
 public:
  void unregisterAll() override {}
};
}  // namespace

std::shared_ptr<SystemHotkeys> SystemHotkeys::platform() {
  return std::make_shared<NoSystemHotkeys>();
}

}  // namespace kelvu
