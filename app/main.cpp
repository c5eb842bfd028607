// varnoketh: the game's executable.
//
// Exit codes: 0 the game ended normally, 2 the command line was wrong, 3 the game's data could not
// be loaded, 4 no window could be opened (no display or no OpenGL 3.3: use --headless or Xvfb),
// 5 the screenshot asked for could not be written, 130/143 stopped by SIGINT/SIGTERM (the store is
// committed).
#include <CLI/CLI.hpp>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <optional>
#include <thread>

#include "app/BotRun.h"
#include "app/GameStart.h"
#include "app/GameTypes.h"
#include "app/PlayerSettings.h"
#include "app/SettingsPanel.h"
#include "app/UserFolders.h"
#include "economy/AdSettings.h"
#include "engine/input/Input.h"
#include "engine/runtime/Runtime.h"
#include "engine/scene/Scenes.h"
#ifdef VK_HAS_WINDOW
#include "engine/window/WindowModule.h"
#endif

namespace {

// Last signal received, 0 for none. The handler does no more than store the number; the main loop
// sees it between frames and leaves by the normal way out.
std::atomic<int> gSignal{0};
extern "C" void OnSignal(int sig) { gSignal = sig; }

enum ExitCode { kOk = 0, kUsage = 2, kData = 3, kNoWindow = 4, kNoScreenshot = 5 };

}  // namespace

// Works in stages that build on each other: flags are parsed and checked, then turned into a
// launch plan, settings are merged, the runtime gets its modules and window, the first scene
// loads, and the frame loop runs. Wrong combinations of flags return before the runtime exists.
int main(int argc, char** argv) {
  CLI::App cli{"Varnoketh - a first-person zombie-survival game"};
  bool headless = false;
  // Below zero means no limit. The flag's check refuses negative numbers, so a user can't type
  // that value, and 0 is a real limit: --frames 0 ends the loop before its first step.
  int frames = -1;
  double seconds = -1.0;
  std::string dataDir, scene, userDir, logLevel = "warning";
  cli.add_flag("--headless", headless, "run without a window");
  cli.add_option("--frames", frames, "quit after this many frames")->check(CLI::NonNegativeNumber);
  cli.add_option("--seconds", seconds, "quit after this many seconds of game time")->check(CLI::NonNegativeNumber);
  cli.add_option("--data-dir", dataDir, "folder with the game's scenes, templates and assets");
  cli.add_option("--scene", scene, "play alone in this world at once (a character is made when there is none)");
  bool host = false;
  // 0 stands for "not given"; the range check starts at 1, so the two can't be confused.
  int port = 0;
  std::string join;
  cli.add_flag("--host", host, "host a game on the local network at once (with --headless: a dedicated host)");
  cli.add_option("--port", port, "port to host on or join (default 7777)")->check(CLI::Range(1, 65535));
  cli.add_option("--join", join, "join the game hosted at ADDRESS[:PORT] at once");
  bool online = false;
  std::string matchName, joinMatch;
  cli.add_flag("--online", online, "with --host: list the match on the online services");
  cli.add_option("--match-name", matchName, "with --host --online: the name the match is listed under");
  cli.add_option("--join-match", joinMatch, "join the online match listed under NAME at once");
  cli.add_option("--user-dir", userDir, "folder for the player's store (default: the XDG data folder)");
  cli.add_option("--log-level", logLevel, "debug, info, warning, error or off")
      ->check(CLI::IsMember({"debug", "info", "warning", "error", "off"}));
  // The window. Settings come from the settings file; these flags override them for this run.
  std::string screenshot, resolution, settingsFile;
  double screenshotAfter = 0.0, quitAfter = -1.0;
  // Optional, so that a flag left out differs from one given as false or 0: only a flag that was
  // given replaces the value from the settings file.
  std::optional<bool> fullscreen;
  std::optional<float> mouseSensitivity, volume;
  bool saveSettings = false;
  cli.add_option("--screenshot", screenshot, "write a PNG of the frame to FILE (needs the window)");
  cli.add_option("--screenshot-after", screenshotAfter, "seconds of game time before the screenshot (default 0)")
      ->check(CLI::NonNegativeNumber);
  cli.add_option("--quit-after", quitAfter, "quit after this many seconds of game time (after the screenshot)")
      ->check(CLI::NonNegativeNumber);
  cli.add_flag_callback("--fullscreen", [&] { fullscreen = true; }, "fill the screen");
  cli.add_flag_callback("--windowed", [&] { fullscreen = false; }, "play in a window");
  cli.add_option("--resolution", resolution, "window size, e.g. 1280x720");
  cli.add_option_function<float>("--mouse-sensitivity", [&](const float& v) { mouseSensitivity = v; },
                                 "how far the mouse turns the view (0.01 to 20, default 1)")
      ->check(CLI::Range(0.01f, 20.0f));
  cli.add_option_function<float>("--volume", [&](const float& v) { volume = v; }, "sound volume, 0 to 1")
      ->check(CLI::Range(0.0f, 1.0f));
  cli.add_option("--settings", settingsFile, "settings file (default: settings.json in the XDG config folder)");
  std::optional<std::string> services;
  cli.add_option_function<std::string>("--services", [&](const std::string& v) { services = v; },
                                       "online services as host:port (default: run them in-process)");
  cli.add_flag("--save-settings", saveSettings, "keep the window, mouse and volume flags of this run in the settings file");
  // Unattended play and long runs.
  bool bot = false;
  int bots = 0;
  uint64_t botSeed = 1;
  std::string reportFile;
  double reportEvery = 5.0;
  eng::net::LossSettings loss;
  cli.add_flag("--bot", bot, "a bot plays this device's player through the input (headless; alone, or with --join)");
  cli.add_option("--bot-seed", botSeed, "the bot's seed: the same seed and world make the same choices (default 1)");
  cli.add_option("--bots", bots, "with --host: start N bot players as their own processes joining on loopback")
      ->check(CLI::Range(0, 64));
  // 0 means not given. The plan then makes room for the bots: --bots 8 alone asks for 9 players,
  // the eight and the host's own, and without bots the plan's number stays 0.
  int maxPlayers = 0;
  cli.add_option("--max-players", maxPlayers, "with --host: how many players the game takes, the host's own included")
      ->check(CLI::Range(1, 64));
  cli.add_option("--report", reportFile, "append a JSON line of memory, traffic and shared state to FILE every --report-every s");
  cli.add_option("--report-every", reportEvery, "seconds of wall clock between report lines (default 5)")
      ->check(CLI::PositiveNumber);
  cli.add_option("--net-loss", loss.loss, "share of unreliable messages this device drops (fault runs)")->check(CLI::Range(0.0, 1.0));
  cli.add_option("--net-reorder", loss.reorder, "share of unreliable messages sent out of order")->check(CLI::Range(0.0, 1.0));
  cli.add_option("--net-delay", loss.delayPolls, "frames every message this device sends waits")->check(CLI::Range(0, 600));
  cli.add_option("--net-jitter", loss.jitterPolls, "up to this many more frames for unreliable messages")->check(CLI::Range(0, 600));
  cli.add_option("--net-seed", loss.seed, "seed of the spoiled network (default 1)");
  cli.add_flag_callback("--version", [] {
    std::cout << "varnoketh " << app::kGameVersion << "\n";
    // CLI::Success is a ParseError, so this lands in the catch below, where exit() turns it into 0
    // and the program ends normally.
    throw CLI::Success();
  }, "print the version and exit");
  try {
    cli.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    // Prints the help for --help (a success) and the reason for a wrong command line.
    int code = cli.exit(e);
    // The library has its own number for each kind of parse error; all of them become 2 here.
    return code == 0 ? kOk : kUsage;
  }
  // Each way into a networked game counts one, so --host with --join makes 2 and is refused, while
  // none at all is fine.
  if ((host ? 1 : 0) + (join.empty() ? 0 : 1) + (joinMatch.empty() ? 0 : 1) > 1) {
    std::cerr << "varnoketh: --host, --join and --join-match do not go together\n";
    return kUsage;
  }
  if (bots > 0 && !host) {
    std::cerr << "varnoketh: --bots goes with --host\n";
    return kUsage;
  }
  // Set before the screenshot check further down, so --bot together with --screenshot is refused
  // there just as --headless is.
  if (bot) headless = true;
  // A bot with no game named would otherwise be left at the menu. Filling in the scene here,
  // before the plan copies it, makes the plan a single-player game.
  if (bot && !host && join.empty() && joinMatch.empty() && scene.empty()) scene = "varnoketh";
  if ((online || !matchName.empty()) && !host) {
    std::cerr << "varnoketh: --online and --match-name go with --host\n";
    return kUsage;
  }
  app::LaunchPlan plan;
  plan.world = scene;
  // The remainder keeps the number to five digits at most: seed 1234567 gives "Bot 34567".
  if (bot) plan.characterName = "Bot " + std::to_string(botSeed % 100000);
  // Bots started beside a host all get in.
  plan.maxPlayers = maxPlayers > 0 ? maxPlayers : (bots > 0 ? bots + 1 : 0);
  plan.port = port;
  // Read from the environment, which keeps the password out of the command line's arguments. When
  // the variable is not set the plan's password stays as it was.
  if (const char* password = std::getenv(app::kMatchPasswordVariable)) plan.password = password;
  // The first match decides the kind, so --scene beside --host only names the world and does not
  // make it a single-player game. When nothing matches, the plan keeps its default kind, and a
  // --port on its own is refused.
  if (host) {
    plan.kind = online ? app::LaunchKind::HostOnline : app::LaunchKind::Host;
    plan.matchName = matchName;
  } else if (!joinMatch.empty()) {
    plan.kind = app::LaunchKind::JoinMatch;
    plan.matchName = joinMatch;
  } else if (!join.empty()) {
    plan.kind = app::LaunchKind::Join;
    int joinPort = 0;
    if (!app::ParseJoinAddress(join, plan.address, joinPort)) {
      std::cerr << "varnoketh: --join needs ADDRESS[:PORT], e.g. 192.168.1.20:7777 or [::1]:7777\n";
      return kUsage;
    }
    if (joinPort > 0) plan.port = joinPort;
  } else if (!scene.empty()) {
    plan.kind = app::LaunchKind::Single;
  } else if (port > 0) {
    std::cerr << "varnoketh: --port goes with --host or --join\n";
    return kUsage;
  }

  eng::RuntimeOptions options;
  options.dataDir = app::FindDataFolder(dataDir, argv[0]);
  std::string folder = userDir.empty() ? app::UserDataFolder() : userDir;
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  options.storePath = folder + "/store.db";
  options.version = app::kGameVersion;
  // The parser has already limited the name to the five listed words, so the result needs no check
  // here.
  eng::ParseLogLevel(logLevel, options.echoLevel);

  app::PlayerSettings settings;
  if (settingsFile.empty()) settingsFile = app::UserConfigFolder() + "/settings.json";
  {
    std::error_code dirError;
    // With an error code the test gives false for a path that does not exist instead of throwing,
    // so a first run without a settings file goes on.
    if (std::filesystem::is_directory(settingsFile, dirError)) {
      std::cerr << "varnoketh: --settings names the folder " << settingsFile << "; give the settings file itself\n";
      return kUsage;
    }
  }
  std::vector<std::string> problems;
  // The result is not needed: the reasons are printed and the game starts with whatever the struct
  // holds afterwards. The flags are laid over it next, so this has to come first.
  app::LoadPlayerSettings(settingsFile, settings, problems);
  for (const std::string& p : problems) std::cerr << "varnoketh: settings: " << p << "\n";
  if (!resolution.empty() && !app::ParseResolution(resolution, settings.width, settings.height)) {
    std::cerr << "varnoketh: --resolution must look like 1280x720 (each side 320 to 16384)\n";
    return kUsage;
  }
  if (fullscreen) settings.fullscreen = *fullscreen;
  if (mouseSensitivity) settings.mouseSensitivity = *mouseSensitivity;
  if (volume) settings.volume = *volume;
  if (services) settings.servicesAddress = *services;
  // Comes after the flags are merged, since it writes the merged struct; a --services address
  // given in the same run is part of it. A failed save is reported but does not stop the game.
  if (saveSettings) {
    std::string error;
    if (!app::SavePlayerSettings(settingsFile, settings, &error)) std::cerr << "varnoketh: " << error << "\n";
  }
  if (headless && !screenshot.empty()) {
    std::cerr << "varnoketh: --screenshot needs the window; leave out --headless (use xvfb-run without a display)\n";
    return kUsage;
  }

#ifndef VK_HAS_WINDOW
  // Has to come before DrawsPicture and AddModules, which both take the final value of headless.
  if (!headless) {
    std::cerr << "varnoketh: this build has no window front end; running headless\n";
    headless = true;
  }
#endif

  options.drawsPicture = app::DrawsPicture(headless, plan);

  // Scene data names components by type, so the types are registered before a scene is loaded.
  app::RegisterGameTypes();
  app::RegisterStartTypes();
  eng::Runtime rt(options);
  app::AddModules(rt, headless, settings.servicesAddress);
  // Needs the modules added above. The bindings go into a copy of the input map, which is then set
  // as a whole; with no keys in the settings the module's own map is left alone.
  if (auto* input = rt.GetModule<eng::Input>(); input && !settings.keys.empty()) {
    eng::InputMap map = input->map();
    std::vector<std::string> keyProblems;
    app::ApplyKeyBindings(settings, map, keyProblems);
    for (const std::string& p : keyProblems) std::cerr << "varnoketh: settings: " << p << "\n";
    input->SetMap(std::move(map));
  }
  // The values are matched by position, so their order must follow that of the ad settings'
  // fields.
  game::DeviceAdSettings(rt) = {settings.adAppId, settings.adInterstitialUnit, settings.adLoadingInterstitialUnit,
                                settings.adRewardedUnit};
  app::SettingsFileOf(rt).path = settingsFile;
  app::UseLossyNetwork(rt, loss);
  std::unique_ptr<game::PlayerBot> brain = bot ? std::make_unique<game::PlayerBot>(botSeed) : nullptr;
  std::unique_ptr<app::RunReport> report;
  if (!reportFile.empty()) {
    // The host label comes first: a run with both --host and --bot reports as "host". Opening the
    // report here means an unwritable file ends the run before a window or a scene is opened.
    report = std::make_unique<app::RunReport>(reportFile, reportEvery, host ? "host" : (bot ? "bot" : "player"));
    if (!report->ok()) {
      std::cerr << "varnoketh: cannot write the report " << reportFile << "\n";
      return kUsage;
    }
  }

#ifdef VK_HAS_WINDOW
  // Stays null in a headless run, so later uses test it first.
  eng::WindowModule* front = nullptr;
  if (!headless) {
    eng::FrontEndOptions view;
    view.window.width = settings.width;
    view.window.height = settings.height;
    view.window.fullscreen = settings.fullscreen;
    view.window.vsync = settings.vsync;
    view.window.iconPath = options.dataDir + "/textures/icon.png";
    view.mouseSensitivity = settings.mouseSensitivity;
    view.volume = settings.volume;
    std::string error;
    front = eng::WindowModule::Attach(rt, view, &error);
    if (!front) {
      std::cerr << "varnoketh: " << error << "\n";
      return kNoWindow;
    }
    if (!screenshot.empty()) front->RequestScreenshot(screenshot, screenshotAfter);
  }
#endif

  // From here on a signal only sets the flag. One that arrives while the scene loads is noticed at
  // the loop's first test, and the run ends without a frame.
  std::signal(SIGINT, OnSignal);
  std::signal(SIGTERM, OnSignal);

  const float fixedFrame = 1.0f / 60.0f;
  // The start scene leads to the menu; a game asked for on the command line starts from the menu scene
  // through the same calls as its buttons.
  const int firstIndex = plan.kind == app::LaunchKind::Menu ? 0 : 1;
  // An empty name means the build list has no scene at that index, which usually points to a wrong
  // data folder.
  std::string first = rt.scenes().SceneNameAt(firstIndex);
  if (first.empty()) {
    std::cerr << "varnoketh: no scene " << firstIndex << " to open in " << options.dataDir << " (missing build.json?)\n";
    return kData;
  }
  // A negative index means the world is not in the build list. Testing it before the menu loads
  // gives a clear message about the name itself.
  if (!scene.empty() && rt.scenes().BuildIndexOf(scene) < 0) {
    std::cerr << "varnoketh: no world \"" << scene << "\" in the build list of " << options.dataDir << "\n";
    return kData;
  }
  std::string error;
  {
    eng::Runtime::Scope scope(rt);
    // The log echoes errors already; the message is printed here only when it would not be.
    const bool echoed = options.echoLevel <= eng::LogLevel::Error;
    if (!rt.scenes().LoadSceneNow(first, &error)) {
      if (!echoed) std::cerr << "varnoketh: " << error << "\n";
      return kData;
    }
    if (plan.kind != app::LaunchKind::Menu) rt.Step(fixedFrame);  // the menu's components start
    if (!app::StartPlannedGame(rt, plan, &error)) {
      std::cerr << "varnoketh: " << error << "\n";
      return kData;
    }
  }
  // A networked game without a window keeps to the wall clock, as its peers do.
  const bool paced = headless && plan.kind != app::LaunchKind::Menu && plan.kind != app::LaunchKind::Single;
  app::PlayerRoster roster;
  std::vector<pid_t> botProcesses;
  // Started only after the host's own game has started, and after the last early return, so a
  // failed start leaves no bot processes behind and StopBots is reached at the end of the loop.
  if (bots > 0) {
    std::vector<std::string> extra = {"--log-level", logLevel};
    // Hands the bots the same limit of game time. The number is written with six decimals, 2.5 as
    // "2.500000".
    if (seconds >= 0) extra.insert(extra.end(), {"--seconds", std::to_string(seconds)});
    if (loss.Any()) {
      extra.insert(extra.end(), {"--net-loss", std::to_string(loss.loss), "--net-reorder", std::to_string(loss.reorder),
                                 "--net-delay", std::to_string(loss.delayPolls), "--net-jitter",
                                 std::to_string(loss.jitterPolls)});
    }
    // The plan's port stays 0 when no --port is given, but the bots need a real number to join, so
    // the default is spelled out here. It must stay equal to the port a host uses by default.
    const int hostPort = port > 0 ? port : 7777;
    botProcesses = app::StartBots(std::filesystem::absolute(argv[0]).string(), bots, hostPort, folder, botSeed, extra,
                                  loss.Any() ? loss.seed : 0);
  }

  // Taken right before the loop, so the time spent loading does not count into the first frame's
  // length.
  auto last = std::chrono::steady_clock::now();
  int64_t frame = 0;
  // The limits are tested before the step: --frames 3 runs frames 0, 1 and 2 and then stops.
  while (!rt.QuitRequested() && gSignal == 0) {
    if (frames >= 0 && frame >= frames) break;
    // Game time is a sum of frame lengths and can land a hair under the limit through rounding.
    // The margin counts that as reached, so with a limit of 2 the loop ends from 1.999999999 on,
    // not a frame later.
    if (seconds >= 0 && rt.time().time >= seconds - 1e-9) break;
#ifdef VK_HAS_WINDOW
    // --quit-after waits for a screenshot still to come, so the two flags can share one number.
    if (quitAfter >= 0 && rt.time().time >= quitAfter - 1e-9 && !(front && front->ScreenshotPending())) break;
#else
    // Without a window there is no screenshot to wait for.
    if (quitAfter >= 0 && rt.time().time >= quitAfter - 1e-9) break;
#endif
    // A headless run that is not paced keeps this fixed length and steps as fast as the machine
    // allows, so its game time does not depend on the machine's speed. A paced run uses the same
    // length but waits; a window uses measured time.
    float dt = fixedFrame;
    if (paced) {
      // Waits for what is left of the frame: after 5 ms of work it sleeps about 11.7 ms more, and
      // after more than 16.7 ms it returns at once.
      std::this_thread::sleep_until(last + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                               std::chrono::duration<float>(fixedFrame)));
      // Read from the clock again instead of adding one frame to the old value, so a slow frame is
      // not followed by a burst of quick ones to catch up.
      last = std::chrono::steady_clock::now();
    } else if (!headless) {
      auto now = std::chrono::steady_clock::now();
      // The time since this point in the previous pass, so each step covers how long the frame
      // before it took.
      dt = std::chrono::duration<float>(now - last).count();
      last = now;
    }
    // Before the step, so that the bot's choices are in place when the step uses the input.
    if (brain) brain->Think(rt);
    rt.Step(dt);
    roster.Report(rt);
    // After the step, so the report sees the state of the frame just finished. The bot pointer is
    // null when no bot plays.
    if (report) report->Frame(rt, brain.get());
    ++frame;
  }
#ifdef VK_HAS_WINDOW
  // Counts as written only when the last screenshot's path is the one asked for. A run that ended
  // before the screenshot was due therefore fails too, with its own message.
  bool screenshotFailed = front && !screenshot.empty() && front->LastScreenshot() != screenshot;
  if (screenshotFailed) {
    std::cerr << "varnoketh: no screenshot written"
              << (front->LastScreenshotError().empty() ? std::string(" (the run ended first)")
                                                       : ": " + front->LastScreenshotError())
              << "\n";
  }
#else
  bool screenshotFailed = false;
#endif
  // The bots are stopped while the host's runtime still exists; the list is empty when none were
  // started.
  app::StopBots(botProcesses);
  // Reached after a signal as well, because the handler only ends the loop.
  rt.Shutdown();
  // A signal outranks a missing screenshot, which outranks the game's own exit code. SIGINT is 2
  // and gives 130, SIGTERM is 15 and gives 143.
  if (gSignal != 0) return 128 + gSignal.load();
  if (screenshotFailed) return kNoScreenshot;
  return rt.ExitCode();
}
