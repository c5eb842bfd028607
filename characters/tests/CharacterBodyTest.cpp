// One body on its own and across the match: walking speeds and body states, the walker, the human
// body's health and death bookkeeping, and the attack, chat and spawn messages.
#include <cmath>

#include <gtest/gtest.h>

#include "characters/CharacterAnimation.h"
#include "characters/CharacterSeams.h"
#include "characters/FigureAnimation.h"
#include "characters/PlayerCharacter.h"
#include "characters/tests/CharacterMatch.h"
#include "economy/ShopTopTier.h"
#include "network/ChatText.h"
#include "engine/physics/CharacterController.h"
#include "engine/render/MeshRenderer.h"

namespace game {
namespace {

using namespace game::testing;

// Each case runs on a new host-only match and the tag alone decides whether the bought speed
// counts: with 2.0 bought, a "Player" walks at 2.0 and an "Enemy" at the preset's 0.7. Sprinting
// lifts the bought speed by 0.5, to 2.5, while the preset goes from 0.7 to 1.5.
TEST(CharacterBody, WalkingSpeedsComeFromTheBodyStateAndTheBoughtUpgrade) {
  struct Case {
    const char* tag;
    float bought;  // below 0: none bought
    bool sprint;
    float expected;
  };
  const Case cases[] = {
      {"Player", -1.0f, false, 0.7f}, {"Player", -1.0f, true, 1.5f},  // no upgrade: the preset's own
      {"Player", 2.0f, false, 2.0f},  {"Player", 2.0f, true, 2.5f},
      {"Enemy", 2.0f, false, 0.7f},   {"Enemy", 2.0f, true, 1.5f},
  };
  for (const Case& c : cases) {
    CharacterMatch match(false);
    HumanCharacter& body = match.SpawnAI();
    // SpawnAI has tagged the body "Enemy" and set Inimigo, so the tag is overwritten after the
    // spawn. Inimigo stays true even in the "Player" cases, which shows that the speed does not
    // depend on it.
    body.gameObject().tag = c.tag;
    body.BoughtVelocidade = c.bought;
    body.Sprint = c.sprint;
    EXPECT_FLOAT_EQ(body.GetCurrentMoveSpeed(), c.expected) << c.tag << " bought " << c.bought << " sprint " << c.sprint;
  }
}

// Sit() without an argument steps to the next entry of MovementPreset and wraps at its size: 0 to
// 1, then 1 back to 0. Sit(state) asks for one entry by index.
TEST(CharacterBody, BodyStatesStepAndWrapOnTheHost) {
  CharacterMatch match(false);
  HumanCharacter& body = match.SpawnPlayer(0);
  ASSERT_TRUE(match.StepUntil([&] { return body.Motor->grounded; }));
  // Two states in the template: stand -> crouch -> stand.
  body.Sit();
  EXPECT_EQ(body.MovementIndex.Get(), 1);
  // The index changes within the call to Sit, but the capsule is read only after frames have run.
  match.Step(2);
  EXPECT_FLOAT_EQ(body.controller->Height, 1.2f) << "crouching shrinks the capsule";
  body.Sit();
  EXPECT_EQ(body.MovementIndex.Get(), 0);
  // With two states the valid indices are 0 and 1. 2 is the first one past the end and 255 the
  // largest a uint8_t holds; after either, the index must still be a usable 0.
  for (const uint8_t state : {uint8_t{2}, uint8_t{255}}) {
    body.Sit(state);
    EXPECT_EQ(body.MovementIndex.Get(), 0) << int(state);
  }
  // The list is cut down on the live body, so stepping on from 0 has to wrap at the current size
  // of 1 rather than the two entries the template came with.
  body.MovementPreset.resize(1);
  body.Sit();
  EXPECT_EQ(body.MovementIndex.Get(), 0) << "with one body state Sit keeps the index at 0";
  body.MovementPreset.clear();
  EXPECT_EQ(body.GetCurrentMoveSpeed(), 0.0f) << "no states: no walking, and no crash";
}

// One body goes through the moves in turn, and each part relies on the state the one before left,
// so the waits for the ground between them matter.
TEST(CharacterBody, TheWalkerFallsJumpsClimbsAndTakesPushes) {
  CharacterMatch match(false);
  HumanCharacter& body = match.SpawnPlayer(0, {0, 3, 0});
  CharacterMotor& motor = *body.Motor;
  // SpawnPlayer has already run three frames, 0.06 s, which is far too short to fall the three
  // metres to the ground.
  EXPECT_FALSE(motor.grounded);
  ASSERT_TRUE(match.StepUntil([&] { return motor.grounded; }));
  EXPECT_NEAR(body.transform().position().y, 0.0f, 0.05f);

  motor.inputJump = true;
  match.Step(5);
  motor.inputJump = false;
  EXPECT_GT(body.transform().position().y, 0.3f);
  ASSERT_TRUE(match.StepUntil([&] { return motor.grounded; }));

  const float before = body.transform().position().y;
  {
    // Climb is called from outside a frame, so the host's runtime has to be made current first. It
    // moves the body at once, by speed times frame time: 2.0 * 0.02 s = 0.04 m, read below without
    // another step.
    eng::Runtime::Scope scope(match.host->rt);
    motor.Climb(2.0f);
  }
  EXPECT_NEAR(body.transform().position().y - before, 2.0f * match.host->rt.time().deltaTime, 0.01f);

  {
    eng::Runtime::Scope scope(match.host->rt);
    motor.SetVelocitys({4, 0, 0});
    // The NaN must leave the velocity of 4 from the line before in force. Had it been taken over,
    // the position would turn into NaN, and the check that x is above 0.3 after ten frames would
    // fail, since comparisons with NaN are false.
    motor.SetVelocitys({std::nanf(""), 0, 0});  // refused
  }
  // No frame has run since the push: setting a velocity lifts the body off the ground by itself.
  EXPECT_FALSE(motor.grounded);
  match.Step(10);
  EXPECT_GT(body.transform().position().x, 0.3f);
  motor.inputMoveDirection = {1, 0, 0};
  // Reset has to drop input that is still held, or the body would go on walking in the old
  // direction.
  motor.Reset();
  EXPECT_EQ(motor.inputMoveDirection, glm::vec3(0.0f));
}

TEST(CharacterBody, TheWalkerRidesAMovingPlatform) {
  CharacterMatch match(false);
  eng::Runtime::Scope scope(match.host->rt);
  eng::GameObject* platform = match.host->rt.CreateObject("Platform");
  platform->transform().SetPosition({10, 1, 0});
  // The box is 0.2 high around y = 1, so its top is at 1.1 and the body, made at 1.5, drops a
  // short way onto it. Its width of 4 keeps the body well away from the edges for the whole ride.
  platform->AddComponent<eng::BoxCollider>()->Size = {4, 0.2f, 4};
  HumanCharacter& body = match.SpawnPlayer(0, {10, 1.5f, 0});
  ASSERT_TRUE(match.StepUntil([&] { return body.Motor->grounded; }));
  const float start = body.transform().position().x;
  // The platform moves before each step, so the walker meets it in its new place. 25 moves of 0.02
  // m make 0.5 m, and as the body gets no input, whatever it travels comes from being carried.
  for (int i = 0; i < 25; ++i) {
    platform->transform().SetPosition(platform->transform().position() + glm::vec3(0.02f, 0, 0));
    match.Step();
  }
  EXPECT_NEAR(body.transform().position().x - start, 0.5f, 0.1f);
}

TEST(CharacterBody, MovingToAPointWalksAndTurnsTowardIt) {
  CharacterMatch match(false);
  HumanCharacter& ai = match.SpawnAI();
  ai.isServerControl = true;
  ai.gameObject().tag = "Enemy";
  // The target is given again before each frame, as a steering AI would do. 100 frames are 2 s, in
  // which the preset's 0.7 covers at most 1.4 m; the bound of 0.8 leaves room for turning and
  // getting up to speed.
  for (int i = 0; i < 100; ++i) {
    ai.MoveToPosition({10, 0, 0});
    match.Step();
  }
  EXPECT_GT(ai.transform().position().x, 0.8f);
  // A target along +X means a heading of 90 degrees.
  EXPECT_NEAR(ai.CurrentHeading(), 90.0f, 20.0f);
}

// The bought maximum health of a player body.
struct NeedsProbe : eng::Behaviour, SurvivalNeeds {
  VK_COMPONENT(NeedsProbe)
  void HealthUpdate(uint8_t amount) override {
    auto* body = gameObject().GetComponent<HumanCharacter>();
    body->HP = static_cast<uint8_t>(body->HP.Get() + amount);
  }
};

// The device's keys as its connector reads them, held by the host, on a fresh body.
TEST(CharacterBody, APlayersMaximumHealthIsTheBoughtValue) {
  struct Case {
    int vida;  // -1: no key
    uint8_t hpmax;
  };
  // The last two cases are the limits: 0 is raised to 1, so the body is not born dead, and 300,
  // which does not fit in a uint8_t, is held to the top tier instead of wrapping round to 44.
  for (const Case c : {Case{150, 150}, Case{100, 100}, Case{-1, 100}, Case{0, 1}, Case{300, kTopTierVida}}) {
    CharacterMatch match(false);
    eng::KeyValueStore& store = match.host->rt.store();
    // CharacterDevice stores a speed of 2.0 and a health of 100 on each new device. Without
    // deleting the keys, the cases with nothing bought would read those values.
    store.DeleteKey("Velocidade");
    if (c.vida < 0) {
      store.DeleteKey("Vida");
    } else {
      store.SetInt("Vida", c.vida);
    }
    BodyUpgrades bought = ReadDeviceUpgrades(store);
    HoldToTopTier(bought);
    HumanCharacter& body = match.SpawnPlayer(0);
    // SpawnPlayer has already applied the same stored values, so this is a second time on a living
    // body; maximum and current health must still agree afterwards.
    body.ApplyUpgrades(bought);
    match.Step(3);
    EXPECT_EQ(body.HPmax, c.hpmax) << c.vida;
    EXPECT_EQ(body.HP.Get(), c.hpmax) << c.vida << ": a fresh body is at full health";
    EXPECT_TRUE(body.IsAlive) << c.vida;
    EXPECT_FLOAT_EQ(body.GetCurrentMoveSpeed(), 0.7f) << "no speed bought: the preset's, so it walks";
  }
}

TEST(CharacterBody, EnemiesTakeTheirOwnMaximumAndPlayersTheirBoughtDamage) {
  CharacterMatch match(false);
  // This has to come before SpawnPlayer, which reads the device's upgrades while it makes the
  // body.
  match.host->rt.store().SetInt("Damage", 7);
  HumanCharacter& player = match.SpawnPlayer(0);
  EXPECT_EQ(player.Dano, 7);
  eng::Runtime::Scope scope(match.host->rt);
  // SpawnAI is not used here because it spawns the body and runs frames before it returns. The
  // enemy's maximum has to be set between Instantiate and Spawn, so that the body starts with 60.
  eng::GameObject* obj = match.host->rt.Instantiate(match.host->rt.templates().Find(kPlayerTemplate), {3, 0, 0}, glm::quat(1, 0, 0, 0));
  auto* zombie = obj->GetComponent<HumanCharacter>();
  zombie->Inimigo = true;
  zombie->VidaMaximaInimigo = 60;
  match.host->net->Spawn(*obj);
  match.Step(2);
  EXPECT_EQ(zombie->HPmax, 60);
  EXPECT_EQ(zombie->HP.Get(), 60);
  EXPECT_EQ(zombie->Personagem.Get(), zombie);
}

// Writes the score calls down as text in the order they come. The test compares the whole list, so
// an extra, missing or reordered call shows up as well as a wrong id.
struct Board : eng::Behaviour, ScoreBoard {
  VK_COMPONENT(Board)
  std::vector<std::string> lines;
  void AddKillText(int32_t killer, int32_t victim, const std::string& t) override {
    lines.push_back("kill " + std::to_string(killer) + ">" + std::to_string(victim) + " " + t);
  }
  void AddDead(int n, int32_t id) override { lines.push_back("dead " + std::to_string(id)); }
  void AddScore(int n, int32_t id) override { lines.push_back("score " + std::to_string(id)); }
};
// Counts calls instead of noting that one came, so that a death handled twice would show as 2.
struct Records : eng::Behaviour, CharacterSaveRecord {
  VK_COMPONENT(Records)
  int removed = 0;
  void RemoveCharacterData(CharacterSystem&) override { ++removed; }
};
struct Carried : eng::Behaviour, CarriedItemDrop {
  VK_COMPONENT(Carried)
  int drops = 0;
  void DropItem() override { ++drops; }
};
// A type apart from Carried, because a body has two kinds of drop on death and each must happen
// once.
struct AfterDeath : eng::Behaviour, DropAfterDeath {
  VK_COMPONENT(AfterDeath)
  int drops = 0;
  void DropItem() override { ++drops; }
};

TEST(CharacterBody, DeathsAreCountedAndAKillOnOneselfScoresNothing) {
  struct Case {
    int32_t killer;
    std::vector<std::string> expected;
  };
  // SpawnPlayer(0) gives the body NetID 0, so killer 3 is somebody else and killer 0 is the victim
  // itself. A death of one's own making still counts as a death, but brings neither a score nor a
  // kill line.
  const Case cases[] = {
      {3, {"dead 0", "score 3", "kill 3>0 Kill"}},
      {0, {"dead 0"}},  // killed itself
  };
  for (const Case& c : cases) {
    CharacterMatch match(false);
    eng::Runtime::Scope scope(match.host->rt);
    // The score board and the save records sit on objects of their own in the world, while the two
    // drops below are components of the body.
    Board* board = match.host->rt.CreateObject("Scores")->AddComponent<Board>();
    Records* records = match.host->rt.CreateObject("Saves")->AddComponent<Records>();
    HumanCharacter& body = match.SpawnPlayer(0);
    Carried* carried = body.gameObject().AddComponent<Carried>();
    AfterDeath* after = body.gameObject().AddComponent<AfterDeath>();
    // 255 is the most a uint8_t can carry and more than the full health of 100, so a single hit
    // kills.
    body.ApplyDamage(255, {0, 0, 1}, c.killer, 0);
    match.Step(2);
    EXPECT_EQ(board->lines, c.expected) << c.killer;
    EXPECT_EQ(carried->drops, 1);
    EXPECT_EQ(after->drops, 1) << "a human body also drops its fixed loot on the host";
    EXPECT_EQ(records->removed, 1) << "the saved character of a dead player goes";
    EXPECT_FALSE(body.IsAlive);
    EXPECT_FALSE(body.Motor->enabled()) << "a dead body does not walk";

    // Respawn: starter items again, walking again.
    body.inventory->StarterItems = {ItemDataPackage{eng::Ref<ItemData>(match.host->Catalogue()->GetItem(0)), 5}};
    body.ReSpawn(0);
    match.Step(2);
    EXPECT_TRUE(body.IsAlive);
    EXPECT_TRUE(body.Motor->enabled());
    // Exactly 5: the starter list set above is handed out once by the respawn.
    EXPECT_EQ(body.inventory->GetItemNum(match.host->Catalogue()->GetItem(0)), 5);
  }
}

// The stored key reads 0 while the pause runs and 1 once it is over. SpawnAI itself runs three
// frames, so the second reading comes at 1.0 + 0.06 + 3.8 = 4.86 s, just short of five seconds,
// and the last at 5.06 s, just past them.
TEST(CharacterBody, TheRevivePauseDropsAttacksForFiveSeconds) {
  CharacterMatch match(false);
  HumanCharacter& body = match.SpawnPlayer(0);
  body.Invulneravel();
  match.RunFor(1.0f);
  match.SpawnAI({4, 0, 0});  // a zombie appearing does not end the pause
  EXPECT_EQ(match.host->rt.store().GetInt("INVULNERAVEL"), 0);
  match.RunFor(3.8f);
  EXPECT_EQ(match.host->rt.store().GetInt("INVULNERAVEL"), 0);
  match.RunFor(0.2f);
  EXPECT_EQ(match.host->rt.store().GetInt("INVULNERAVEL"), 1);
}

TEST(CharacterBody, AttackAnimationsPlayOnEveryMachineButAimedAttacksOnlyOnTheHost) {
  CharacterMatch match;
  HumanCharacter& hostCopy = match.SpawnPlayer(match.ClientConnection());
  HumanCharacter* mine = match.OnClient(hostCopy);
  ASSERT_NE(mine, nullptr);
  // The owner asks on the client, and three frames give the call time to reach the host and come
  // back.
  mine->AttackAnimation(2);
  match.Step(3);
  EXPECT_EQ(hostCopy.animator->GetInteger("Shoot_Type"), 2);
  EXPECT_EQ(mine->animator->GetInteger("Shoot_Type"), 2);
  mine->AttackTo({0, 0, 1}, 3);
  match.Step(3);
  EXPECT_EQ(hostCopy.animator->GetInteger("Shoot_Type"), 3);
  // The 2 left by the first attack is the marker here: it shows that the aimed attack's 3 was not
  // passed on to the owner's machine.
  EXPECT_EQ(mine->animator->GetInteger("Shoot_Type"), 2);
  // The message goes to the components of this one copy, with no network in between, so the result
  // is read without a step.
  mine->gameObject().SendMessage("OnEquipChanged", 4);
  EXPECT_EQ(mine->animator->GetInteger("Shoot_Type"), 4);
}

struct Chat : eng::Behaviour, ChatLines {
  VK_COMPONENT(Chat)
  std::vector<std::string> lines;
  void AddChatLine(const std::string& text) override { lines.push_back(text); }
};

TEST(CharacterBody, ChatLinesReachEveryMachineAndBadLinesAreRefused) {
  CharacterMatch match;
  HumanCharacter& hostCopy = match.SpawnPlayer(match.ClientConnection());
  HumanCharacter* mine = match.OnClient(hostCopy);
  ASSERT_NE(mine, nullptr);
  Chat* hostChat = match.host->rt.CreateObject("Chat")->AddComponent<Chat>();
  Chat* clientChat = match.client->rt.CreateObject("Chat")->AddComponent<Chat>();
  // The bad lines stand between the good ones, so the expected lists also show that a refusal
  // neither stops later lines nor changes their order. The empty text and the one of 300
  // characters account for the two log entries counted at the end.
  for (const std::string& text : {std::string("hello"), std::string(), std::string(300, 'x'), std::string("bye")}) {
    mine->Command(&CharacterSystem::CmdSendMessage, text);
  }
  match.Step(4);
  const std::string name = hostCopy.UserName.Get();
  const std::vector<std::string> expected{ChatLine(name, "hello"), ChatLine(name, "bye")};
  EXPECT_EQ(hostChat->lines, expected);
  EXPECT_EQ(clientChat->lines, expected);
  EXPECT_EQ(match.host->rt.log().Count("command CmdSendMessage"), 2);
}

TEST(CharacterBody, ASpawnPlacesTheBodyOnEveryMachineWithoutGliding) {
  CharacterMatch match;
  HumanCharacter& hostCopy = match.SpawnPlayer(match.ClientConnection());
  HumanCharacter* mine = match.OnClient(hostCopy);
  ASSERT_NE(mine, nullptr);
  mine->Command(&CharacterSystem::CmdOnSpawned, glm::vec3(20, 0, -5));
  // Three frames are 0.06 s. The point is over 20 m away, so a copy that moved there smoothly
  // would still be far off the 0.05 m allowed.
  match.Step(3);
  for (HumanCharacter* side : {&hostCopy, mine}) {
    EXPECT_NEAR(glm::length(side->transform().position() - glm::vec3(20, 0, -5)), 0.0f, 0.05f);
    // The synchronised position must hold the new point too, not just the transform, as both
    // describe where the body stands.
    EXPECT_EQ(side->positionSync.Get(), glm::vec3(20, 0, -5));
  }
}

// The body is put together by hand from an animator and a PlayerCharacter, without a template or a
// network spawn, so what is checked comes from the class and not from template data.
TEST(CharacterBody, PlayerBodiesStayForRespawnAndWalkTheirLegsLayer) {
  CharacterMatch match(false);
  eng::Runtime::Scope scope(match.host->rt);
  eng::GameObject* obj = match.host->rt.CreateObject("Player");
  auto* animator = obj->AddComponent<eng::Animator>();
  eng::Runtime& rt = match.host->rt;
  animator->SetController(rt.State<eng::AnimatorControllerLibrary>().Get(rt.dataDir(), "animators/Character.json", rt.log()));
  auto* body = obj->AddComponent<PlayerCharacter>();
  match.Step(2);
  EXPECT_FALSE(body->DestroyOnDead);
  EXPECT_EQ(animator->GetInteger("UpperState"), 1);
  // The legs change state somewhere between 0.3 and 0.5: the lower value leaves them at 0 and the
  // higher one sets 1.
  for (const auto& [m, expected] : {std::pair{0.3f, 0}, std::pair{0.5f, 1}}) {
    body->PlayMoveAnimation(m);
    EXPECT_EQ(animator->GetInteger("LowerState"), expected) << m;
  }
}

TEST(CharacterBody, TheUpperBodyLeansWithTheOwnersCameraOnOtherMachines) {
  CharacterMatch match;
  HumanCharacter& hostCopy = match.SpawnPlayer(match.ClientConnection());
  HumanCharacter* mine = match.OnClient(hostCopy);
  ASSERT_NE(mine, nullptr);
  auto* lean = mine->gameObject().GetComponent<CharacterAnimation>();
  auto* remoteLean = hostCopy.gameObject().GetComponent<CharacterAnimation>();
  ASSERT_TRUE(lean && remoteLean && lean->headCamera);
  lean->headCamera->transform().SetLocalEulerAngles({-20, 0, 0});  // looking up
  // One second is 50 frames, enough for the owner's pitch to travel to the host and for the lean
  // to settle on both sides.
  match.RunFor(1.0f);
  EXPECT_NEAR(lean->CurrentPitch(), -20.0f, 0.01f);
  EXPECT_NEAR(remoteLean->cameraRotationSync.Get(), -20.0f, 0.01f);
  // Speed -1 on the Z axis: the lean is the pitch turned round, on both machines.
  for (CharacterAnimation* side : {lean, remoteLean}) {
    EXPECT_NEAR(glm::degrees(glm::eulerAngles(side->UpperBodyRotation)).z, 20.0f, 0.5f);
    // The computed rotation could be right without reaching the figure, so the chest node itself
    // is read as well.
    EXPECT_NEAR(glm::degrees(glm::eulerAngles(side->UpperChestNode->transform().localRotation())).z, 20.0f, 0.5f);
  }
}

// The zombie's figure swings its limbs wherever someone sees them: on a device that draws a picture,
// or when a limb carries more than looks (a collider moves with it). A device that draws none (a
// dedicated host) leaves looks-only limbs alone, and poses them once something else joins one.
TEST(CharacterBody, TheFigurePosesItsLimbsWhereverSomeoneSeesThem) {
  struct Case {
    const char* name;
    bool drawn;
    bool colliderOnArm;
    bool colliderJoinsLater;
    bool posedFirst, posedAtEnd;
  };
  const Case cases[] = {
      {"a picture is drawn", true, false, false, true, true},
      {"headless, looks only", false, false, false, false, false},
      {"headless, a collider on an arm", false, true, false, true, true},
      {"headless, a collider joins an arm", false, false, true, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Options also registers the component types, so it has to run before any object is made here.
    // There is no CharacterDevice and no network: a bare runtime is enough for the figure.
    eng::RuntimeOptions options = CharacterDevice::Options("figure");
    // Set before the runtime is built, because the options are handed over in its constructor.
    options.drawsPicture = c.drawn;
    eng::Runtime rt(options);
    eng::Runtime::Scope scope(rt);
    eng::GameObject* zombie = rt.CreateObject("Zombie");
    auto* animator = zombie->AddComponent<eng::Animator>();
    animator->SetController(rt.State<eng::AnimatorControllerLibrary>().Get(rt.dataDir(), "animators/Zombie.json", rt.log()));
    auto* figure = zombie->AddComponent<FigureAnimation>();
    eng::GameObject* limbs[4];
    const char* names[4] = {"Left Arm", "Right Arm", "Left Leg", "Right Leg"};
    for (int i = 0; i < 4; ++i) {
      limbs[i] = rt.CreateObject(names[i], &zombie->transform());
      // The mesh child makes each limb looks-only: it has something to draw but nothing that
      // others could touch.
      rt.CreateObject(std::string(names[i]) + " Mesh", &limbs[i]->transform())->AddComponent<eng::MeshRenderer>();
    }
    figure->LeftArm = limbs[0];
    figure->RightArm = limbs[1];
    figure->LeftLeg = limbs[2];
    figure->RightLeg = limbs[3];
    if (c.colliderOnArm) limbs[0]->AddComponent<eng::BoxCollider>();
    auto posed = [&] {
      const glm::quat arm = limbs[0]->transform().localRotation();
      // w is the cosine of half the angle, so 0.999 stands for a turn of about 5 degrees and a
      // limb at rest has 1. The absolute value is needed because a quaternion and its negative are
      // the same rotation.
      return std::fabs(arm.w) < 0.999f;  // the arms are held out (or swing), never at rest
    };
    animator->SetFloat("Velocity", 1.0f);
    rt.StepFrames(30, kFrame);
    EXPECT_TRUE(animator->IsInState("Walk"));
    // ArmPitch is worked out even where the limbs are left alone, so a limb that must be posed
    // later has a current pose to take.
    EXPECT_LT(figure->ArmPitch, 0.0f) << "the pose follows the animator everywhere";
    EXPECT_EQ(posed(), c.posedFirst);
    if (c.colliderJoinsLater) {
      // The collider goes on a child of the arm, 30 frames in. The figure must therefore look
      // below the limb itself, and cannot settle the question once at the start.
      rt.CreateObject("Claw", &limbs[0]->transform())->AddComponent<eng::SphereCollider>();
    }
    rt.StepFrames(5, kFrame);
    EXPECT_EQ(posed(), c.posedAtEnd);
  }
}

}  // namespace
}  // namespace game
