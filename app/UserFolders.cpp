/*
 * Picks folders by trying candidates in a fixed order and returning the first that fits; nothing
 * is created here. An environment variable that is set but empty counts as unset.
 */
#include "app/UserFolders.h"

#include <cstdlib>
#include <filesystem>

namespace fs = std::filesystem;

namespace app {

static std::string XdgFolder(const char* variable, const char* fallbackUnderHome) {
  if (const char* v = std::getenv(variable); v && *v) return std::string(v) + "/varnoketh";
  if (const char* home = std::getenv("HOME"); home && *home) {
    return std::string(home) + "/" + fallbackUnderHome + "/varnoketh";
  }
  return ".varnoketh";
}

std::string UserDataFolder() { return XdgFolder("XDG_DATA_HOME", ".local/share"); }
std::string UserConfigFolder() { return XdgFolder("XDG_CONFIG_HOME", ".config"); }

std::string FindDataFolder(const std::string& given, const char* argv0) {
  // A folder named by the caller or the environment is returned without looking for build.json in
  // it.
  if (!given.empty()) return given;
  if (const char* v = std::getenv("VARNOKETH_DATA"); v && *v) return v;
  std::error_code ec;
  fs::path exe = fs::canonical("/proc/self/exe", ec);
  // argv0 serves only when the /proc link cannot be resolved.
  if (ec && argv0) exe = fs::absolute(argv0, ec);
  // Walks up from the executable and stops before the root, so /data itself is not tried.
  for (fs::path dir = exe.parent_path(); !dir.empty() && dir != dir.root_path(); dir = dir.parent_path()) {
    if (fs::exists(dir / "data" / "build.json")) return (dir / "data").string();
    // Installed: <prefix>/bin/varnoketh beside <prefix>/share/varnoketh/data.
    if (fs::exists(dir / "share" / "varnoketh" / "data" / "build.json")) return (dir / "share" / "varnoketh" / "data").string();
  }
#ifdef VK_DATA_DIR
  if (fs::exists(fs::path(VK_DATA_DIR) / "build.json")) return VK_DATA_DIR;
#endif
  return "data";
}

}  // namespace app
