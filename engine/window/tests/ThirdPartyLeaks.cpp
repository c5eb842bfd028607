// The leak checker of sanitizer builds, told about memory the system's libraries keep until the
// process ends (D-Bus connections SDL opens, Mesa's and X's per-process caches). Our own leaks
// are still reported.
//
// Mesa's driver and GLVND's vendor library are loaded with dlopen and unloaded at exit, after
// which the checker cannot name them; loading them once more, never to be unloaded, keeps their
// names on the reports so the suppressions below can match.
#include <dlfcn.h>

#include <initializer_list>  // the braced list below; with clang no other header brings it

extern "C" const char* __lsan_default_suppressions() {
  return "leak:libdbus-1.so\n"
         "leak:libX11.so\n"
         "leak:libxcb.so\n"
         "leak:libGLX_mesa.so\n"
         "leak:libgallium\n"
         "leak:swrast_dri.so\n"
         "leak:libLLVM\n"
         "leak:libSDL2\n";
}

namespace {

[[maybe_unused]] const bool kDriversPinned = [] {
  for (const char* lib : {"libGLX_mesa.so.0", "/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so"}) {
    dlopen(lib, RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
  }
  return true;
}();

}  // namespace
