/*
 * Meters outgoing network traffic in two independent ways, both reading the running transport's
 * cumulative counters and turning them into rates by subtracting the previous reading at least a
 * second later. One meter keeps a text for the screen, refreshed on each update. The other tracks
 * the lowest and highest rates and appends a line per sample to a log file, whose name is settled
 * in Start before sampling begins.
 */
#include "network/NetworkTracer.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "engine/net/NetworkSystem.h"
#include "engine/runtime/Runtime.h"
#include "engine/scene/Ref.h"
#include "engine/ui/Gui.h"

namespace game {

namespace {

// Kept as runtime state, this is what instance() looks up; Start fills it in.
struct TracerInstance {
  eng::Ref<NetworkTracer> tracer;
};

// The transport's totals, or nothing when it is not running.
eng::net::NetworkSystem* RunningNetwork(eng::Runtime& rt) {
  // All three conditions must hold, so callers need only one null check before asking for Stats().
  auto* sys = rt.GetModule<eng::net::NetworkSystem>();
  return sys && sys->active() && sys->transport() ? sys : nullptr;
}

float Now(eng::Runtime& rt) { return static_cast<float>(rt.time().time); }

}  // namespace

// The hour is on a 12-hour clock without an am/pm mark: hour 0 is written as 12 and hour 15 as 03.
// The year and month are shifted because std::tm counts them from 1900 and from 0.
std::string TrafficLogName(const std::tm& local) {
  const int hour12 = local.tm_hour % 12 == 0 ? 12 : local.tm_hour % 12;
  char text[64];
  std::snprintf(text, sizeof text, "NetworkBPS_%04d.%02d.%02d.%02d.%02d.log", local.tm_year + 1900, local.tm_mon + 1,
                local.tm_mday, hour12, local.tm_min);
  return text;
}

// Seconds are rounded and zero-padded to eight digits, so 75.6 starts the line with "00000076".
// The byte counts are running totals, while each pair in brackets is the lowest and highest rate.
std::string TrafficLogLine(double seconds, int64_t fullBytes, int fullMin, int fullMax, int64_t userBytes, int userMin,
                           int userMax) {
  char text[192];
  std::snprintf(text, sizeof text, "%08lld: Full: %lld (%d/%d) ... User: %lld (%d/%d)",
                static_cast<long long>(std::llround(seconds)), static_cast<long long>(fullBytes), fullMin, fullMax,
                static_cast<long long>(userBytes), userMin, userMax);
  return text;
}

// ---- on-screen meter --------------------------------------------------------------------------------

NetworkTracer* NetworkTracer::instance(eng::Runtime& rt) { return rt.State<TracerInstance>().tracer.Get(); }

// The last meter to start becomes the one instance() returns.
void NetworkTracer::Start() { runtime().State<TracerInstance>().tracer = this; }

// Rates change only when a window of at least a second closes, while the totals in Detail are
// renewed on each update.
void NetworkTracer::Update() {
  eng::net::NetworkSystem* sys = RunningNetwork(runtime());
  if (!sys) {
    Detail.clear();
    // Forgetting the baseline makes the next running transport start from its own counts rather
    // than be compared with the old one's.
    sampling_ = false;
    return;
  }
  const eng::net::TransportStats stats = sys->Stats();
  const int total = static_cast<int>(stats.bytesSent);
  const int user = static_cast<int>(stats.payloadBytesSent);
  const int messages = static_cast<int>(sys->counters().messagesSent);
  if (!sampling_) {
    // The first second of a transport shows no rate: the counts start here.
    sampling_ = true;
    totalbyteTmp = total;
    userbyteTmp = user;
    messageTmp = messages;
    timeTmp = Now(runtime());
    totalbytePerSec = userbytePerSec = messagePerSec = 0;
  } else if (Now(runtime()) - timeTmp >= 1.0f) {
    // The difference is not divided by the elapsed time: going from 5000 to 6200 bytes shows 1200,
    // even if the window ran slightly over a second.
    totalbytePerSec = total - totalbyteTmp;
    userbytePerSec = user - userbyteTmp;
    messagePerSec = messages - messageTmp;
    totalbyteTmp = total;
    userbyteTmp = user;
    messageTmp = messages;
    timeTmp = Now(runtime());
  }
  Detail = "Server Total byte (" + std::to_string(total) + "):" + std::to_string(totalbytePerSec) +
           "byte/sec | User total byte (" + std::to_string(user) + "):" + std::to_string(userbytePerSec) + "byte/sec";
}

void NetworkTracer::OnGUI() {
  auto* gui = runtime().GetModule<eng::ui::Gui>();
  // Detail is empty while no transport runs, which hides the message rate as well.
  if (!gui || !ShowGUI || Detail.empty()) return;
  const float width = static_cast<float>(gui->ScreenWidth());
  gui->Label({5, 5, width, 22}, Detail);
  gui->Label({5, 27, width, 22}, std::to_string(messagePerSec) + " messages/sec");
}

// ---- logging meter ----------------------------------------------------------------------------------

void NetworkTracerLog::Start() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  TW_Filename = TrafficLogName(local);
  if (!Folder.empty()) TW_Filename = (std::filesystem::path(Folder) / TW_Filename).string();
  // Append mode creates the file if needed without erasing one that already has this name, and
  // shows early whether the path can be written.
  std::ofstream touch(TW_Filename, std::ios::app);
  if (!touch) runtime().log().Warning("NetworkTracerLog: cannot open \"" + TW_Filename + "\"");
  timeTmp = Now(runtime());
}

// Returns true only when a line reached the stream. The one-second gate lets this be called as
// often as wanted, including several times in a frame.
bool NetworkTracerLog::Sample() {
  eng::net::NetworkSystem* sys = RunningNetwork(runtime());
  if (!sys || Now(runtime()) - timeTmp < 1.0f) return false;
  // The clock moves on before the file is opened, so a failed write is also retried, and warned
  // about, no sooner than a second later.
  timeTmp = Now(runtime());
  const eng::net::TransportStats stats = sys->Stats();
  const int full = static_cast<int>(stats.bytesSent);
  const int user = static_cast<int>(stats.payloadBytesSent);
  FullBPS = full - PrevFullBytesCount;
  UserBPS = user - PrevUserBytesCount;
  PrevFullBytesCount = full;
  PrevUserBytesCount = user;
  FullBPSMax = std::max(FullBPSMax, FullBPS);
  UserBPSMax = std::max(UserBPSMax, UserBPS);
  // The first sample sets the minimum outright, so the field's starting value plays no part: rates
  // of 300, 120 and 500 give minimums of 300, 120 and 120.
  FullBPSMin = sampled_ ? std::min(FullBPSMin, FullBPS) : FullBPS;
  UserBPSMin = sampled_ ? std::min(UserBPSMin, UserBPS) : UserBPS;
  sampled_ = true;
  // LogText is set before the file is opened, so the screen shows the sample even when writing
  // fails.
  LogText = TrafficLogLine(runtime().time().time, static_cast<int64_t>(stats.bytesSent), FullBPSMin, FullBPSMax,
                           static_cast<int64_t>(stats.payloadBytesSent), UserBPSMin, UserBPSMax);
  // The stream lives only for this call; closing it on return hands each line over without waiting
  // for the game to end.
  std::ofstream out(TW_Filename, std::ios::app);
  if (!out) {
    runtime().log().Warning("NetworkTracerLog: cannot append to \"" + TW_Filename + "\"");
    return false;
  }
  out << LogText << '\n';
  return true;
}

void NetworkTracerLog::LateUpdate() {
  // A device that draws no picture runs no interface passes; the log is written all the same.
  if (!runtime().options().drawsPicture) Sample();
}

void NetworkTracerLog::OnGUI() {
  // Sampling comes before the checks below, so the log goes on without a Gui module.
  Sample();
  auto* gui = runtime().GetModule<eng::ui::Gui>();
  if (!gui || LogText.empty()) return;
  // The style is a copy, so the size and alignment set here leave the skin's own label style
  // unchanged.
  eng::ui::GuiStyle style = gui->Skin().label;
  style.fontSize = 16;
  style.alignment = eng::ui::TextAnchor::UpperLeft;
  gui->Label({5, 5, static_cast<float>(gui->ScreenWidth()) / 2.0f, 100}, LogText, style);
}

}  // namespace game
