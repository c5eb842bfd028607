// Whatever the settings file holds, loading it leaves every setting in its range (a bad value is
// skipped with a reason), and what is then saved reads back as the same settings without a problem.
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/PlayerSettings.h"

namespace {

// Ends through abort(), whose SIGABRT the fuzzer counts as a crash, so the input that broke a rule
// is kept.
[[noreturn]] void Fail(const std::string& why) {
  std::fprintf(stderr, "fuzz_settings_file: %s\n", why.c_str());
  std::abort();
}

// The process id in the name keeps fuzzing processes that run side by side off each other's files:
// process 42 with ".json" gets /dev/shm/vk_fuzz_settings_42.json.
std::string Scratch(const char* leaf) {
  const std::filesystem::path shm("/dev/shm");
  const auto dir = std::filesystem::exists(shm) ? shm : std::filesystem::temp_directory_path();
  return (dir / ("vk_fuzz_settings_" + std::to_string(::getpid()) + leaf)).string();
}

// The float checks are written as "not inside the range" so that NaN fails them: every comparison
// with NaN is false, and a plain "below or above" test would let it pass.
void CheckRanges(const app::PlayerSettings& s) {
  if (!(s.mouseSensitivity >= 0.01f && s.mouseSensitivity <= 20.0f)) Fail("mouse sensitivity out of range");
  if (!(s.volume >= 0.0f && s.volume <= 1.0f)) Fail("volume out of range");
  if (s.width < 320 || s.width > 16384 || s.height < 320 || s.height > 16384) Fail("resolution out of range");
  if (s.servicesAddress.find_first_of(" \t\r\n/?#") != std::string::npos) Fail("services address with a separator");
}

// Floats are compared exactly, so the saved text must carry enough digits to give back the same
// value.
bool Same(const app::PlayerSettings& a, const app::PlayerSettings& b) {
  return a.fullscreen == b.fullscreen && a.width == b.width && a.height == b.height &&
         a.mouseSensitivity == b.mouseSensitivity && a.volume == b.volume && a.vsync == b.vsync &&
         a.servicesAddress == b.servicesAddress;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string in = Scratch(".json");
  static const std::string out = Scratch("_saved.json");
  // The temporary stream closes at the end of this statement, so the bytes are on file before the
  // load. Truncating drops the tail of a longer earlier input.
  std::ofstream(in, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(data),
                                                               static_cast<std::streamsize>(size));
  app::PlayerSettings loaded;
  std::vector<std::string> problems;
  const bool ok = app::LoadPlayerSettings(in, loaded, problems);
  if (!ok && problems.empty()) Fail("a refused file gives no reason");
  // Runs for a refused file too: whatever the load left in the struct must still be in range.
  CheckRanges(loaded);

  std::string error;
  if (!app::SavePlayerSettings(out, loaded, &error)) Fail("saving what was loaded failed: " + error);
  app::PlayerSettings again;
  std::vector<std::string> againProblems;
  if (!app::LoadPlayerSettings(out, again, againProblems) || !againProblems.empty()) {
    Fail("the saved file reads back with problems: " + (againProblems.empty() ? "" : againProblems[0]));
  }
  if (!Same(loaded, again)) Fail("the saved settings read back differently");
  return 0;
}
