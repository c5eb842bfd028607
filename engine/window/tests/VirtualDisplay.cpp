#include "engine/window/tests/VirtualDisplay.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <thread>

namespace eng {

namespace {

// Asks the server to stop, then makes it. Xvfb can take a SIGTERM that lands between two waits for
// work as a note for later and sleep on for minutes, which would hang the test that owns it.
void StopServer(pid_t pid) {
  if (waitpid(pid, nullptr, WNOHANG) == pid) return;
  kill(pid, SIGTERM);
  for (int i = 0; i < 40; ++i) {
    if (waitpid(pid, nullptr, WNOHANG) == pid) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
}

const char* FindXvfb() {
  for (const char* p : {"/usr/bin/Xvfb", "/usr/local/bin/Xvfb"}) {
    if (access(p, X_OK) == 0) return p;
  }
  return nullptr;
}

}  // namespace

VirtualDisplay::VirtualDisplay(int width, int height) {
  const char* xvfb = FindXvfb();
  if (!xvfb) {
    why_ = "Xvfb is not installed (scripts/install-deps.sh installs the xvfb package)";
    return;
  }
  // Xvfb picks a free display number itself and writes it to a pipe (-displayfd), so tests
  // running side by side never race for the same number.
  int fds[2];
  if (pipe(fds) != 0) {
    why_ = "could not make a pipe for Xvfb";
    return;
  }
  std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
  std::string fd = std::to_string(fds[1]);
  pid_t pid = fork();
  if (pid == 0) {
    // Should the test die without cleaning up, the server goes with it.
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    close(fds[0]);
    int devnull = open("/dev/null", O_RDWR);
    dup2(devnull, STDOUT_FILENO);
    dup2(devnull, STDERR_FILENO);
    execl(xvfb, "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen.c_str(), "-nolisten", "tcp", "-noreset",
          static_cast<char*>(nullptr));
    _exit(127);
  }
  close(fds[1]);
  if (pid < 0) {
    close(fds[0]);
    why_ = "could not start a process for Xvfb";
    return;
  }
  // The number arrives once the server is ready; give up after ten seconds.
  std::string number;
  fcntl(fds[0], F_SETFL, O_NONBLOCK);
  for (int wait = 0; wait < 200 && number.find('\n') == std::string::npos; ++wait) {
    char buffer[16];
    ssize_t got = read(fds[0], buffer, sizeof buffer);
    if (got > 0) {
      number.append(buffer, static_cast<size_t>(got));
      continue;
    }
    if (got == 0 || waitpid(pid, nullptr, WNOHANG) == pid) break;  // Xvfb gave up
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  close(fds[0]);
  while (!number.empty() && (number.back() == '\n' || number.back() == ' ')) number.pop_back();
  if (number.empty() || number.find_first_not_of("0123456789") != std::string::npos) {
    StopServer(pid);
    why_ = "Xvfb did not start (no display number reported)";
    return;
  }
  pid_ = pid;
  name_ = ":" + number;
  if (const char* d = std::getenv("DISPLAY")) {
    hadDisplay_ = true;
    previousDisplay_ = d;
  }
  setenv("DISPLAY", name_.c_str(), 1);
  setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
  setenv("SDL_VIDEODRIVER", "x11", 1);
  // No sound card on test machines; SDL should not go looking for one.
  setenv("SDL_AUDIODRIVER", "dummy", 1);
}

VirtualDisplay::~VirtualDisplay() {
  if (pid_ <= 0) return;
  StopServer(pid_);
  if (hadDisplay_) {
    setenv("DISPLAY", previousDisplay_.c_str(), 1);
  } else {
    unsetenv("DISPLAY");
  }
}

}  // namespace eng
