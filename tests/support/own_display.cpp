#include "support/own_display.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace kelvu::test {

namespace {
constexpr const char* kXvfb = "/usr/bin/Xvfb";
}

bool OwnDisplay::start(bool openGL) {
  if (const char* own = std::getenv("KELVU_TEST_OWN_DISPLAY"); own && std::strcmp(own, "0") == 0)
    return false;
  if (::access(kXvfb, X_OK) != 0) return false;
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) return false;
  const pid_t parent = ::getpid();
  const pid_t pid = ::fork();
  if (pid < 0) {
    ::close(fds[0]);
    ::close(fds[1]);
    return false;
  }
  if (pid == 0) {
    // The server goes with the test process, also when that one crashes.
    ::prctl(PR_SET_PDEATHSIG, SIGTERM);
    if (::getppid() != parent) ::_exit(1);
    ::close(fds[0]);
    // The server stamps each key with the time it handles it, and the program reads a gap of
    // 100 ms between keys as the end of a scan: on a busy machine it must get the processor
    // promptly, so it runs at a higher priority where it may (as root).
    ::setpriority(PRIO_PROCESS, 0, -10);
    // Xvfb writes the display number it took into this descriptor, which must survive exec.
    const int out = ::dup(fds[1]);
    const std::string fd = std::to_string(out);
    const int devnull = ::open("/dev/null", O_RDWR);
    if (devnull >= 0) {
      ::dup2(devnull, STDIN_FILENO);
      ::dup2(devnull, STDOUT_FILENO);
      ::dup2(devnull, STDERR_FILENO);
    }
    // No key repeat: on a busy machine the tool that types may hold a key longer than the
    // repeat delay, and "1000000" arrived as a row of ones.
    const char* noOpenGL[] = {"-extension", "GLX"};
    ::execl(kXvfb, kXvfb, "-displayfd", fd.c_str(), "-screen", "0", "1920x1080x24", "-nolisten",
            "tcp", "-noreset", "-r", openGL ? nullptr : noOpenGL[0], noOpenGL[1],
            static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ::close(fds[1]);
  m_pid = pid;
  std::string number;
  // The number ends with a new line; an end of file first means the server did not start.
  for (;;) {
    pollfd p{fds[0], POLLIN, 0};
    const int ready = ::poll(&p, 1, 30000);
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) break;
    char c;
    const ssize_t n = ::read(fds[0], &c, 1);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0 || c == '\n') break;
    number += c;
  }
  ::close(fds[0]);
  if (number.empty()) {
    std::fprintf(stderr, "Xvfb did not start; the tests use the DISPLAY given, if any\n");
    ::kill(m_pid, SIGKILL);
    ::waitpid(m_pid, nullptr, 0);
    m_pid = -1;
    return false;
  }
  ::setenv("DISPLAY", (":" + number).c_str(), 1);
  return true;
}

OwnDisplay::~OwnDisplay() {
  if (m_pid <= 0) return;
  ::kill(m_pid, SIGTERM);
  ::waitpid(m_pid, nullptr, 0);
}

}  // namespace kelvu::test
