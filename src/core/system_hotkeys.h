#pragma once
// System-wide hotkeys left registered by an earlier run. Only some desktops keep such
// registrations; where none exist (Linux), unregistering has nothing to do.

#include <functional>
#include <memory>

namespace kelvu {

class SystemHotkeys {
 public:
  virtual ~SystemHotkeys() = default;
  // Throws std::runtime_error when the platform refuses.
  virtual void unregisterAll() = 0;
  static std::shared_ptr<SystemHotkeys> platform();
};

}  // namespace kelvu
