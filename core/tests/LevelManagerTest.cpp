// The busy indicator of the world list: shown exactly while this device's game is still connecting.
#include <gtest/gtest.h>

#include "core/GameManager.h"
#include "core/LevelManager.h"
#include "core/tests/CoreTestSupport.h"
#include "engine/net/testing/LocalMatch.h"
#include "network/GameNetwork.h"

namespace game {
namespace {

using nlohmann::json;

std::unique_ptr<eng::net::testing::LocalMatch> MakeMatch() {
  eng::net::testing::LocalMatchOptions o;
  o.clients = 1;
  o.echoLevel = eng::LogLevel::Off;
  o.prepare = [](eng::Runtime& rt, int) {
    RegisterCoreTypes();
    testing::LoadScene(rt, "menu",
                       json::array({testing::Obj("QuarnelManager"), testing::Obj("GameNetwork"),
                                    testing::Obj("LevelManager"), {{"name", "Busy"}}}));
    Quarnel(rt).levelManager->Preloader = rt.Find("Busy");
  };
  return std::make_unique<eng::net::testing::LocalMatch>(o);
}

bool Shown(eng::Runtime& rt) { return Quarnel(rt).levelManager->Preloader->activeSelf(); }

TEST(Preloader, ShownOnlyWhileTheClientIsStillConnecting) {
  auto match = MakeMatch();
  eng::Runtime& client = match->client(1);
  match->StepFrames(2);
  EXPECT_FALSE(Shown(match->host())) << "no network: hidden, although the scene had it shown";
  EXPECT_FALSE(Shown(client));

  // Asking a host that is not there yet: connecting, so shown.
  ASSERT_TRUE(match->StartClient(1));
  match->StepFrames(2);
  ASSERT_TRUE(match->net(1).clientLoadingScene());
  EXPECT_TRUE(Shown(client));

  {
    eng::Runtime::Scope scope(client);
    Quarnel(client).gameNetwork->Disconnect();
  }
  match->StepFrames(2);
  EXPECT_FALSE(Shown(client));

  // A host has its scene at once; the client's indicator follows its connecting state until it is in.
  ASSERT_TRUE(match->StartHost());
  ASSERT_TRUE(match->StartClient(1));
  match->StepFrames(1);  // the indicator follows the state from the frame after it changes
  ASSERT_TRUE(match->StepUntil([&] {
    EXPECT_FALSE(Shown(match->host()));
    EXPECT_EQ(Shown(client), match->net(1).clientLoadingScene());
    return match->net(1).clientConnected() && !match->net(1).clientLoadingScene();
  }));
  match->StepFrames(1);
  EXPECT_FALSE(Shown(client));
}

}  // namespace
}  // namespace game
