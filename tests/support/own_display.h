#pragma once
// A private virtual X server for one test process.

#include <sys/types.h>

namespace kelvu::test {

// Starts Xvfb on a display number it picks itself (so that many processes can start one at
// once without racing for a number) and points DISPLAY at it; the server ends with this object,
// or with the process if that dies first. KELVU_TEST_OWN_DISPLAY=0 keeps the DISPLAY given
// (to watch a test on a real screen); without Xvfb the given DISPLAY is kept as well.
class OwnDisplay {
 public:
  OwnDisplay() = default;
  ~OwnDisplay();
  OwnDisplay(const OwnDisplay&) = delete;
  OwnDisplay& operator=(const OwnDisplay&) = delete;
  // Whether DISPLAY now names a server of this object's. Without `openGL` the server offers no
  // OpenGL (GLX) to its clients, which a program drawing in software does not need.
  bool start(bool openGL = true);

 private:
  pid_t m_pid = -1;
};

}  // namespace kelvu::test
