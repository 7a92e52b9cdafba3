#pragma once
// What the device says of its own network, to tell why no connection to the server was made: a
// device without any network says so, a server out of reach is told as the server's.

namespace kelvu {

class DeviceNetwork {
 public:
  virtual ~DeviceNetwork() = default;
  // The device says it has no network connection at all. One that says nothing (no network
  // manager answering) counts as connected.
  virtual bool offline() const = 0;
};

}  // namespace kelvu
