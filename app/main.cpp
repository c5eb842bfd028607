// varnoketh: the game's executable.
//
// Exit codes: 0 the game ended normally, 2 the command line was wrong, 3 the game's data could not
// be loaded, 4 no window could be opened, 130/143 stopped by SIGINT/SIGTERM (the store is committed).
#include <CLI/CLI.hpp>

#include <atomic>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <iostream>
#include <thread>

#include "app/GameTypes.h"
#include "app/UserFolders.h"
#include "engine/runtime/Runtime.h"
#include "engine/scene/Scenes.h"

namespace {

std::atomic<int> gSignal{0};
extern "C" void OnSignal(int sig) { gSignal = sig; }

enum ExitCode { kOk = 0, kUsage = 2, kData = 3, kNoWindow = 4 };

}  // namespace

int main(int argc, char** argv) {
  CLI::App cli{"Varnoketh - a first-person zombie-survival game"};
  bool headless = false;
  int frames = -1;
  double seconds = -1.0;
  std::string dataDir, scene, userDir, logLevel = "warning";
  cli.add_flag("--headless", headless, "run without a window");
  cli.add_option("--frames", frames, "quit after this many frames")->check(CLI::NonNegativeNumber);
  cli.add_option("--seconds", seconds, "quit after this many seconds of game time")->check(CLI::NonNegativeNumber);
  cli.add_option("--data-dir", dataDir, "folder with the game's scenes, templates and assets");
  cli.add_option("--scene", scene, "scene to open instead of the first one of the build list");
  cli.add_option("--user-dir", userDir, "folder for the player's store (default: the XDG data folder)");
  cli.add_option("--log-level", logLevel, "debug, info, warning, error or off")
      ->check(CLI::IsMember({"debug", "info", "warning", "error", "off"}));
  cli.add_flag_callback("--version", [] {
    std::cout << "varnoketh " << app::kGameVersion << "\n";
    throw CLI::Success();
  }, "print the version and exit");
  try {
    cli.parse(argc, argv);
  } catch (const CLI::Success&) {
    return kOk;
  } catch (const CLI::ParseError& e) {
    int code = cli.exit(e);
    return code == 0 ? kOk : kUsage;
  }

  eng::RuntimeOptions options;
  options.dataDir = app::FindDataFolder(dataDir, argv[0]);
  std::string folder = userDir.empty() ? app::UserDataFolder() : userDir;
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  options.storePath = folder + "/store.db";
  options.version = app::kGameVersion;
  eng::ParseLogLevel(logLevel, options.echoLevel);

  if (!headless && !app::WindowSupported()) {
    std::cerr << "varnoketh: this build has no window front end; running headless\n";
    headless = true;
  }

  app::RegisterGameTypes();
  eng::Runtime rt(options);
  app::AddModules(rt, headless);

  std::signal(SIGINT, OnSignal);
  std::signal(SIGTERM, OnSignal);

  std::string first = scene.empty() ? rt.scenes().SceneNameAt(0) : scene;
  if (first.empty()) {
    std::cerr << "varnoketh: no scene to open in " << options.dataDir << " (missing build.json?)\n";
    return kData;
  }
  std::string error;
  {
    eng::Runtime::Scope scope(rt);
    if (!rt.scenes().LoadSceneNow(first, &error)) {
      std::cerr << "varnoketh: " << error << "\n";
      return kData;
    }
  }

  const float fixedFrame = 1.0f / 60.0f;
  auto last = std::chrono::steady_clock::now();
  int64_t frame = 0;
  while (!rt.QuitRequested() && gSignal == 0) {
    if (frames >= 0 && frame >= frames) break;
    if (seconds >= 0 && rt.time().time >= seconds - 1e-9) break;
    float dt = fixedFrame;
    if (!headless) {
      auto now = std::chrono::steady_clock::now();
      dt = std::chrono::duration<float>(now - last).count();
      last = now;
    }
    rt.Step(dt);
    ++frame;
  }
  rt.Shutdown();
  if (gSignal != 0) return 128 + gSignal.load();
  return rt.ExitCode();
}
