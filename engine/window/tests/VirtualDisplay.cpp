#include "engine/window/tests/VirtualDisplay.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <thread>

namespace eng {

namespace {

bool Exists(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0;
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
  // A display number no one holds: neither its lock file nor its socket exists. Spread by the
  // process id so tests running side by side under CTest rarely try the same one.
  for (int attempt = 0; attempt < 40 && pid_ <= 0; ++attempt) {
    int number = 100 + static_cast<int>((getpid() * 7 + attempt * 13) % 800);
    std::string lock = "/tmp/.X" + std::to_string(number) + "-lock";
    std::string socket = "/tmp/.X11-unix/X" + std::to_string(number);
    if (Exists(lock) || Exists(socket)) continue;
    std::string display = ":" + std::to_string(number);
    std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
    pid_t pid = fork();
    if (pid == 0) {
      int devnull = open("/dev/null", O_RDWR);
      dup2(devnull, STDOUT_FILENO);
      dup2(devnull, STDERR_FILENO);
      execl(xvfb, "Xvfb", display.c_str(), "-screen", "0", screen.c_str(), "-nolisten", "tcp", "-noreset",
            static_cast<char*>(nullptr));
      _exit(127);
    }
    if (pid < 0) {
      why_ = "could not start a process for Xvfb";
      return;
    }
    // Ready once its socket appears; gone early means the number was taken after all.
    for (int wait = 0; wait < 100; ++wait) {
      if (Exists(socket)) {
        pid_ = pid;
        name_ = display;
        break;
      }
      int status = 0;
      if (waitpid(pid, &status, WNOHANG) == pid) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    if (pid_ <= 0 && waitpid(pid, nullptr, WNOHANG) == 0) {
      kill(pid, SIGTERM);
      waitpid(pid, nullptr, 0);
    }
  }
  if (pid_ <= 0) {
    if (why_.empty()) why_ = "Xvfb did not start on any free display number";
    return;
  }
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
  kill(pid_, SIGTERM);
  waitpid(pid_, nullptr, 0);
  if (hadDisplay_) {
    setenv("DISPLAY", previousDisplay_.c_str(), 1);
  } else {
    unsetenv("DISPLAY");
  }
}

}  // namespace eng
