#pragma once
// A private X display for tests: starts Xvfb on a display number it picks itself and points this
// process at it (with Mesa's software renderer), then stops it again. Nothing is left running.

#include <string>
#include <sys/types.h>

namespace eng {

class VirtualDisplay {
 public:
  // Starts Xvfb at the given screen size; check ok() and, if false, why().
  explicit VirtualDisplay(int width = 640, int height = 480);
  ~VirtualDisplay();
  VirtualDisplay(const VirtualDisplay&) = delete;
  VirtualDisplay& operator=(const VirtualDisplay&) = delete;

  bool ok() const { return pid_ > 0; }
  const std::string& why() const { return why_; }
  const std::string& name() const { return name_; }

 private:
  pid_t pid_ = -1;
  std::string name_, why_, previousDisplay_;
  bool hadDisplay_ = false;
};

}  // namespace eng
