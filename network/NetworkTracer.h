#pragma once
// Traffic meters. NetworkTracer shows the bytes this device has sent and their rate per second (all
// traffic and user data alone) and counts messages the same way; NetworkTracerLog also appends one
// line a second to the traffic log "NetworkBPS_yyyy.MM.dd.hh.mm.log" in the working folder.
#include <cstdint>
#include <ctime>
#include <string>

#include "engine/scene/Component.h"
#include "engine/scene/Types.h"

namespace game {

// "NetworkBPS_{0}.log" with the local start time as "yyyy.MM.dd.hh.mm" (hours on the 12-hour clock).
std::string TrafficLogName(const std::tm& local);
// "{0:00000000}: Full: {2} ({3}/{4}) ... User: {5} ({6}/{7})": the sample's second since start
// (rounded) in eight digits, the totals sent and the smallest and largest rates.
std::string TrafficLogLine(double seconds, int64_t fullBytes, int fullMin, int fullMax, int64_t userBytes, int userMin,
                           int userMax);

class NetworkTracer : public eng::Behaviour {
 public:
  VK_COMPONENT(NetworkTracer)

  int userbyteTmp = 0, totalbyteTmp = 0;
  float timeTmp = 0.0f;
  int userbytePerSec = 0, totalbytePerSec = 0;
  std::string Detail;
  bool ShowGUI = false;
  int messageTmp = 0, messagePerSec = 0;

  // The last started tracer of this device.
  static NetworkTracer* instance(eng::Runtime& rt);

  void Start() override;
  void Update() override;
  void OnGUI() override;
  static void Describe(auto& t) { t.Field("ShowGUI", &NetworkTracer::ShowGUI); }

 private:
  bool sampling_ = false;
};

class NetworkTracerLog : public eng::Behaviour {
 public:
  VK_COMPONENT(NetworkTracerLog)

  std::string TW_Filename;
  int PrevFullBytesCount = 0, FullBPS = 0, FullBPSMin = 0, FullBPSMax = 0;
  int PrevUserBytesCount = 0, UserBPS = 0, UserBPSMin = 0, UserBPSMax = 0;
  std::string LogText;
  float timeTmp = 0.0f;
  // Where the log goes; empty is the working folder.
  std::string Folder;

  void Start() override;
  void LateUpdate() override;
  void OnGUI() override;
  // One sample when a second has passed since the last; true when a line was written.
  bool Sample();
  static void Describe(auto& t) { t.Field("Folder", &NetworkTracerLog::Folder); }

 private:
  bool sampled_ = false;
};

}  // namespace game
