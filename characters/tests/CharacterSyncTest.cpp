// Position and heading between the devices: the owner sends at most SendRate samples a second, AI
// bodies nobody is near drop to FarSendRate, other machines trail a sample behind and ease toward
// it, and a device that does not own a body cannot move it.
#include <cmath>

#include <gtest/gtest.h>

#include "characters/tests/CharacterMatch.h"

namespace game {
namespace {

using namespace game::testing;

// Steps the match while counting how often the host's copy of `body` took a new sample.
int SamplesOver(CharacterMatch& match, CharacterSystem& hostCopy, float seconds, const std::function<void()>& eachFrame) {
  int samples = 0;
  glm::vec3 last = hostCopy.positionSync.Get();
  for (int i = 0; i < static_cast<int>(seconds / kFrame + 0.5f); ++i) {
    eachFrame();
    match.Step();
    if (hostCopy.positionSync.Get() != last) ++samples;
    last = hostCopy.positionSync.Get();
  }
  return samples;
}

TEST(CharacterSync, TheOwnerWalksAndTheHostReceivesFiveSamplesASecond) {
  CharacterMatch match;
  HumanCharacter& hostCopy = match.SpawnPlayer(match.ClientConnection());
  HumanCharacter* mine = match.OnClient(hostCopy);
  ASSERT_NE(mine, nullptr);
  ASSERT_TRUE(match.StepUntil([&] { return mine->IsMine && mine->Motor && mine->Motor->grounded; }));
  EXPECT_FALSE(hostCopy.IsMine) << "the host's copy belongs to the client's user";
  EXPECT_FALSE(hostCopy.Motor->isEnabled) << "only the owner's motor moves the body";

  const int samples = SamplesOver(match, hostCopy, 2.0f, [&] { mine->MoveTo({0, 0, 1}); });
  EXPECT_GE(samples, 8);
  EXPECT_LE(samples, 10) << "no more than SendRate samples a second";
  EXPECT_GT(mine->transform().position().z, 2.0f) << "walked at the bought speed of 2 m/s";

  // The host's copy trails behind the owner, and closes the gap once the owner stops.
  EXPECT_LT(hostCopy.transform().position().z, mine->transform().position().z);
  mine->MoveTo({0, 0, 0});
  match.RunFor(1.0f);
  EXPECT_NEAR(hostCopy.transform().position().z, mine->transform().position().z, 0.05f);
}

TEST(CharacterSync, RemoteCopiesMoveBetweenSamplesInsteadOfJumping) {
  CharacterMatch match;
  HumanCharacter& hostCopy = match.SpawnPlayer(match.ClientConnection());
  HumanCharacter* mine = match.OnClient(hostCopy);
  ASSERT_NE(mine, nullptr);
  match.RunFor(0.5f);
  // Frames between two samples: the host's copy keeps moving even though positionSync did not change.
  int movedWithoutSample = 0;
  glm::vec3 lastSample = hostCopy.positionSync.Get(), lastPosition = hostCopy.transform().position();
  for (int i = 0; i < 100; ++i) {
    mine->MoveTo({1, 0, 0});
    match.Step();
    const bool sample = hostCopy.positionSync.Get() != lastSample;
    if (!sample && hostCopy.transform().position() != lastPosition) ++movedWithoutSample;
    lastSample = hostCopy.positionSync.Get();
    lastPosition = hostCopy.transform().position();
  }
  EXPECT_GT(movedWithoutSample, 40);
  EXPECT_GT(glm::length(hostCopy.MoveVelocity), 0.5f) << "the observed velocity drives the walking animation";
}

TEST(CharacterSync, HeadingReachesTheOtherDevice) {
  CharacterMatch match;
  HumanCharacter& hostCopy = match.SpawnPlayer(match.ClientConnection());
  HumanCharacter* mine = match.OnClient(hostCopy);
  ASSERT_NE(mine, nullptr);
  mine->transform().SetEulerAngles({0, 90, 0});
  match.RunFor(1.0f);
  EXPECT_NEAR(hostCopy.rotationYSync.Get(), 90.0f, 0.01f);
  EXPECT_NEAR(hostCopy.CurrentHeading(), 90.0f, 1.0f);
}

struct AIRateCase {
  bool seeAround;
  int minSamples, maxSamples;
};

TEST(CharacterSync, AIBodiesNobodyIsNearSendOnceASecond) {
  for (const AIRateCase c : {AIRateCase{false, 2, 3}, AIRateCase{true, 13, 15}}) {
    CharacterMatch match;
    HumanCharacter& ai = match.SpawnAI();
    ai.isSeeAround = c.seeAround;
    ai.isServerControl = true;  // the host's AI walks it
    HumanCharacter* copy = match.OnClient(ai);
    ASSERT_NE(copy, nullptr);
    const int samples = SamplesOver(match, ai, 3.0f, [&] { ai.MoveTo({0, 0, 1}); });
    EXPECT_GE(samples, c.minSamples) << "isSeeAround " << c.seeAround;
    EXPECT_LE(samples, c.maxSamples) << "isSeeAround " << c.seeAround;
    // The client's copy of the AI follows the host's samples.
    ai.MoveTo({0, 0, 0});
    match.RunFor(2.5f);
    EXPECT_NEAR(copy->transform().position().z, ai.transform().position().z, 0.05f);
  }
}

TEST(CharacterSync, ASeatedBodyIsNotMovedByInterpolationAndStandsStill) {
  CharacterMatch match;
  HumanCharacter& hostCopy = match.SpawnPlayer(match.ClientConnection());
  HumanCharacter* mine = match.OnClient(hostCopy);
  ASSERT_NE(mine, nullptr);
  eng::Runtime::Scope scope(match.host->rt);
  eng::GameObject* seat = match.host->rt.CreateObject("Seat");
  hostCopy.transform().SetParent(&seat->transform());
  const glm::vec3 seated = hostCopy.transform().position();
  mine->transform().SetPosition({5, 0, 5});
  match.RunFor(1.0f);
  EXPECT_EQ(hostCopy.positionSync.Get(), glm::vec3(5, 0, 5)) << "samples still arrive";
  EXPECT_EQ(hostCopy.transform().position(), seated);
  EXPECT_EQ(hostCopy.MoveVelocity, glm::vec3(0.0f));
}

TEST(CharacterSync, AClientCannotMoveOrChangeABodyItDoesNotOwn) {
  CharacterMatch match;
  HumanCharacter& hostsOwn = match.SpawnPlayer(0, {1, 0, 1});
  HumanCharacter* foreign = match.OnClient(hostsOwn);
  ASSERT_NE(foreign, nullptr);
  EXPECT_FALSE(foreign->IsMine);
  const uint64_t refusedBefore = match.host->net->counters().refusedCommands;
  {
    eng::Runtime::Scope scope(match.client->rt);
    foreign->CmdUpdateTransform({50, 0, 50}, 0.0f);  // what a tampered client would send
    foreign->Command(&CharacterSystem::CmdUpdateTransform, glm::vec3(50, 0, 50), 0.0f);
    foreign->Command(&CharacterSystem::CmdChangeState, uint8_t{1});
    foreign->Command(&CharacterSystem::CmdOnSpawned, glm::vec3(50, 0, 50));
    foreign->Command(&CharacterSystem::CmdSendMessage, std::string("not mine"));
  }
  match.Step(3);
  EXPECT_EQ(match.host->net->counters().refusedCommands, refusedBefore + 4);
  EXPECT_NEAR(hostsOwn.transform().position().x, 1.0f, 0.01f);
  EXPECT_NE(hostsOwn.positionSync.Get(), glm::vec3(50, 0, 50));
  EXPECT_EQ(hostsOwn.MovementIndex.Get(), 0);
}

TEST(CharacterSync, ValuesThatAreNotFiniteAreRefused) {
  CharacterMatch match;
  HumanCharacter& hostCopy = match.SpawnPlayer(match.ClientConnection(), {1, 0, 1});
  HumanCharacter& hostsOwn = match.SpawnPlayer(0, {3, 0, 3});
  HumanCharacter* mine = match.OnClient(hostCopy);
  ASSERT_NE(mine, nullptr);
  match.RunFor(0.5f);
  const float nan = std::nanf("");
  const float inf = std::numeric_limits<float>::infinity();
  // A client's layer will not even write them; on the host the command runs at once, unread.
  mine->Command(&CharacterSystem::CmdUpdateTransform, glm::vec3(nan, 0, 0), 0.0f);
  mine->Command(&CharacterSystem::CmdOnSpawned, glm::vec3(0, nan, 0));
  {
    eng::Runtime::Scope scope(match.host->rt);
    hostsOwn.Command(&CharacterSystem::CmdUpdateTransform, glm::vec3(nan, 0, 0), 0.0f);
    hostsOwn.Command(&CharacterSystem::CmdUpdateTransform, glm::vec3(3, 0, 3), inf);
    hostsOwn.Command(&CharacterSystem::CmdOnSpawned, glm::vec3(0, inf, 0));
  }
  match.Step(3);
  for (HumanCharacter* body : {&hostCopy, &hostsOwn}) {
    EXPECT_TRUE(std::isfinite(body->positionSync.Get().x));
    EXPECT_TRUE(std::isfinite(body->rotationYSync.Get()));
    EXPECT_TRUE(std::isfinite(body->transform().position().y));
  }
  EXPECT_EQ(match.host->rt.log().Count("not finite"), 3);
}

// The owner moves its own body, but the host refuses a place outside the world or farther from where
// it last had the body than the body's top speed covers since; it counts the refusal, keeps its own
// place and puts the owner's copy back there.
TEST(CharacterSync, APlaceTheBodyCannotReachIsRefusedCountedAndPutBack) {
  CharacterMatch match;
  HumanCharacter& hostCopy = match.SpawnPlayer(match.ClientConnection(), {1, 0, 1});
  HumanCharacter* mine = match.OnClient(hostCopy);
  ASSERT_NE(mine, nullptr);
  match.RunFor(CharacterSystem::kSpawnReportSeconds + 1.0f);  // the record's spawn report is past
  // A sprint over a few seconds is what an honest owner sends.
  const uint64_t honest = match.host->net->counters().refusedRequests;
  mine->Sprint = true;
  for (int i = 0; i < static_cast<int>(3.0f / kFrame); ++i) {
    mine->MoveTo({1, 0, 0});
    match.Step();
  }
  mine->MoveTo({0, 0, 0});
  match.RunFor(0.5f);
  EXPECT_EQ(match.host->net->counters().refusedRequests, honest) << "an honest sprint was refused";
  EXPECT_NEAR(hostCopy.positionSync.Get().x, mine->transform().position().x, 0.5f);

  enum class Send { Body, Sample, SpawnReport };  // the owner's copy moved (its own samples), or a command
  struct Case {
    const char* what;
    glm::vec3 offset;  // from where the host has the body
    Send send;
  };
  const Case cases[] = {
      {"across the map at once", {60, 0, 0}, Send::Body},
      {"out of the world", {5000, 0, 0}, Send::Body},
      {"deep under the ground", {0, -500, 0}, Send::Sample},
      {"into the sky", {0, 300, 0}, Send::Sample},
      {"a spawn report far from any place a body starts", {0, 0, 60}, Send::SpawnReport},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    match.RunFor(1.2f);  // the correction of the row before is settled and may be sent again
    const glm::vec3 kept = hostCopy.positionSync.Get();
    const uint64_t before = match.host->net->counters().refusedRequests;
    {
      eng::Runtime::Scope scope(match.client->rt);
      if (c.send == Send::Body) mine->transform().SetPosition(kept + c.offset);
      if (c.send == Send::Sample) mine->Command(&CharacterSystem::CmdUpdateTransform, kept + c.offset, 0.0f);
      if (c.send == Send::SpawnReport) mine->Command(&CharacterSystem::CmdOnSpawned, kept + c.offset);
    }
    match.RunFor(0.4f);  // two samples' time: the first goes out, the correction comes back
    EXPECT_EQ(match.host->net->counters().refusedRequests, before + 1);
    EXPECT_LT(glm::length(hostCopy.positionSync.Get() - kept), 1.0f) << "the host keeps its own place";
    EXPECT_LT(glm::length(mine->transform().position() - kept), 1.0f) << "the owner's copy is put back";
  }
  EXPECT_TRUE(match.host->rt.log().Contains("command CmdUpdateTransform from connection", eng::LogLevel::Warning));
  EXPECT_TRUE(match.host->rt.log().Contains("command CmdOnSpawned from connection", eng::LogLevel::Warning));
}

// A spawn report names the record's place once, as the body starts, anywhere in the world; later
// only the place the body started at (the fall guard's way back) or one within reach.
TEST(CharacterSync, ASpawnReportIsHeardOnceAtTheStartAndThenOnlyWhereTheBodyStarted) {
  CharacterMatch match;
  HumanCharacter& hostCopy = match.SpawnPlayer(match.ClientConnection(), {1, 0, 1});
  HumanCharacter* mine = match.OnClient(hostCopy);
  ASSERT_NE(mine, nullptr);
  const uint64_t before = match.host->net->counters().refusedRequests;
  {
    eng::Runtime::Scope scope(match.client->rt);
    mine->Command(&CharacterSystem::CmdOnSpawned, glm::vec3(40, 0, -30));  // the record's place
  }
  match.Step(3);
  EXPECT_EQ(hostCopy.positionSync.Get(), glm::vec3(40, 0, -30));
  EXPECT_EQ(match.host->net->counters().refusedRequests, before);
  {
    eng::Runtime::Scope scope(match.client->rt);
    mine->Command(&CharacterSystem::CmdOnSpawned, glm::vec3(-40, 0, 30));  // a second far one
  }
  match.Step(3);
  EXPECT_EQ(match.host->net->counters().refusedRequests, before + 1);
  EXPECT_EQ(hostCopy.positionSync.Get(), glm::vec3(40, 0, -30));
  match.RunFor(1.2f);
  {
    eng::Runtime::Scope scope(match.client->rt);
    mine->Command(&CharacterSystem::CmdOnSpawned, glm::vec3(1, 0, 1));  // fell off: back at the start
  }
  match.Step(3);
  EXPECT_EQ(match.host->net->counters().refusedRequests, before + 1);
  EXPECT_EQ(hostCopy.positionSync.Get(), glm::vec3(1, 0, 1));
}

}  // namespace
}  // namespace game
