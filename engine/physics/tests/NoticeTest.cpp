// Trigger and collision notices: the steps they arrive in, their order, and what happens when one
// side vanishes mid-contact.
#include "engine/physics/tests/PhysicsTestSupport.h"

using namespace eng;
using phys_test::PhysicsFixture;

namespace {

// Every notice any recorder receives, in arrival order, as "<receiver>:<Kind>:<other>@<step>".
struct Journal {
  std::vector<std::string> lines;
  int step = 0;
};

class Recorder : public Behaviour, public ContactReceiver {
 public:
  VK_COMPONENT(Recorder)
  Journal* journal = nullptr;
  std::string label;
  void Write(const char* kind, const std::string& other) {
    if (journal) journal->lines.push_back(label + ":" + kind + ":" + other + "@" + std::to_string(journal->step));
  }
  void OnTriggerEnter(Collider& other) override { Write("Enter", other.gameObject().name); }
  void OnTriggerStay(Collider& other) override { Write("Stay", other.gameObject().name); }
  void OnTriggerExit(Collider& other) override { Write("Exit", other.gameObject().name); }
  void OnCollisionEnter(const Collision& c) override {
    Write("Hit", c.gameObject ? c.gameObject->name : "?");
    lastCollision = c;
  }
  void OnCollisionExit(const Collision& c) override { Write("Left", c.gameObject ? c.gameObject->name : "?"); }
  Collision lastCollision;
};

// A component that hears notices only as named messages, declared in its Describe.
class MessageListener : public Behaviour {
 public:
  VK_COMPONENT(MessageListener)
  std::vector<std::string> heard;
  void OnTriggerEnter(const Ref<Collider>& other) { heard.push_back("enter " + other->gameObject().name); }
  void OnTriggerExit(const Ref<Collider>& other) { heard.push_back("exit " + other->gameObject().name); }
  void OnCollisionEnter(const Collision& c) { heard.push_back("hit " + c.gameObject->name); }
  static void Describe(auto& t) {
    t.Method("OnTriggerEnter", &MessageListener::OnTriggerEnter);
    t.Method("OnTriggerExit", &MessageListener::OnTriggerExit);
    t.Method("OnCollisionEnter", &MessageListener::OnCollisionEnter);
  }
};

// Moves its object by a fixed amount every fixed step (before the world steps).
class Slide : public Behaviour {
 public:
  VK_COMPONENT(Slide)
  glm::vec3 PerStep{0.2f, 0, 0};
  Journal* journal = nullptr;
  void FixedUpdate() override {
    if (journal) ++journal->step;
    transform().SetPosition(transform().position() + PerStep);
  }
};

class Notices : public PhysicsFixture {
 protected:
  void SetUp() override {
    RegisterType<Recorder>();
    RegisterType<MessageListener>();
    RegisterType<Slide>();
  }
  Recorder* Listen(GameObject* o, const std::string& label) {
    auto* r = o->AddComponent<Recorder>();
    r->journal = &journal;
    r->label = label;
    return r;
  }
  // A kinematic ball starting at x = -3, sliding +0.2 a step through a 2-wide trigger at the origin:
  // it overlaps while its centre is within (-1.5, 1.5), i.e. after steps 8 to 22.
  GameObject* TriggerAndBall() {
    GameObject* volume = Box("volume", {0, 0, 0}, glm::vec3(2.0f));
    volume->GetComponent<BoxCollider>()->SetTrigger(true);
    GameObject* ball = Sphere("ball", {-3, 0, 0}, 0.5f);
    auto* body = ball->AddComponent<Rigidbody>();
    body->IsKinematic = true;
    body->ApplySettings();
    ball->AddComponent<Slide>()->journal = &journal;
    return ball;
  }
  Journal journal;
};

std::vector<std::string> Only(const std::vector<std::string>& lines, const std::string& prefix) {
  std::vector<std::string> out;
  for (auto& l : lines) {
    if (l.rfind(prefix, 0) == 0) out.push_back(l);
  }
  return out;
}

TEST_F(Notices, TriggerEntersStaysEveryStepAndExitsInTheRightSteps) {
  GameObject* ball = TriggerAndBall();
  Listen(rt.Find("volume"), "V");
  Listen(ball, "B");
  Steps(30);

  std::vector<std::string> expected{"V:Enter:ball@8"};
  for (int s = 9; s <= 22; ++s) expected.push_back("V:Stay:ball@" + std::to_string(s));
  expected.push_back("V:Exit:ball@23");
  EXPECT_EQ(Only(journal.lines, "V:"), expected);
  // The ball hears the same, about the volume.
  auto ballLines = Only(journal.lines, "B:");
  ASSERT_EQ(ballLines.size(), expected.size());
  EXPECT_EQ(ballLines.front(), "B:Enter:volume@8");
  EXPECT_EQ(ballLines.back(), "B:Exit:volume@23");
}

TEST_F(Notices, ACharacterWalkedByItsAgentIsHeardByTriggersItCrosses) {
  // Nothing but its agent moves a zombie; it must still meet what stands still, as a walker does.
  GameObject* volume = Box("volume", {0, 0, 0}, glm::vec3(2.0f));
  volume->GetComponent<BoxCollider>()->SetTrigger(true);
  Listen(volume, "V");
  GameObject* walker = rt.CreateObject("walker");
  walker->transform().SetPosition({-3, 0, 0});
  walker->AddComponent<NavMeshAgent>();
  world->RefreshCollider(*walker->AddComponent<SphereCollider>());
  walker->AddComponent<Slide>()->journal = &journal;
  Steps(30);
  const std::vector<std::string> heard = Only(journal.lines, "V:");
  ASSERT_FALSE(heard.empty()) << "the volume never heard the walker";
  EXPECT_EQ(heard.front(), "V:Enter:walker@8");
  // It leaves once past 1.5, after step 22; a collider without a body may be let go a step later.
  EXPECT_TRUE(heard.back() == "V:Exit:walker@23" || heard.back() == "V:Exit:walker@24") << heard.back();
}

TEST_F(Notices, ManyPairsBeginGoOnAndEndInterleavedStepByStep) {
  // Two balls cross a row of three volumes in opposite directions at different speeds, so pairs
  // begin and end in different steps while others go on. What each volume hears is worked out
  // from where the balls are: a ball overlaps a 2-wide volume while its centre is within 1.5.
  const float volumesX[] = {0.0f, 4.0f, 8.0f};
  for (int v = 0; v < 3; ++v) {
    GameObject* volume = Box("volume" + std::to_string(v + 1), {volumesX[v], 0, 0}, glm::vec3(2.0f));
    volume->GetComponent<BoxCollider>()->SetTrigger(true);
    Listen(volume, "V" + std::to_string(v + 1));
  }
  struct BallPath {
    float startX, perStep, z;
  };
  // Starts chosen so that no step ends within 0.05 of an edge.
  const BallPath paths[] = {{-3.05f, 0.2f, 0.0f}, {11.07f, -0.3f, 0.5f}};
  for (int b = 0; b < 2; ++b) {
    GameObject* ball = Sphere("ball" + std::to_string(b + 1), {paths[b].startX, 0, paths[b].z}, 0.5f);
    auto* body = ball->AddComponent<Rigidbody>();
    body->IsKinematic = true;
    body->ApplySettings();
    auto* slide = ball->AddComponent<Slide>();
    slide->PerStep = {paths[b].perStep, 0, 0};
    if (b == 0) slide->journal = &journal;
  }
  constexpr int kSteps = 70;
  Steps(kSteps);

  auto overlaps = [&](int v, int b, int step) {
    return std::abs(paths[b].startX + paths[b].perStep * static_cast<float>(step) - volumesX[v]) < 1.5f;
  };
  std::vector<std::string> expected;
  for (int step = 1; step <= kSteps; ++step) {
    std::vector<std::string> exits;
    for (int v = 0; v < 3; ++v) {
      for (int b = 0; b < 2; ++b) {
        const bool now = overlaps(v, b, step), before = step > 1 && overlaps(v, b, step - 1);
        const std::string tail = ":ball" + std::to_string(b + 1) + "@" + std::to_string(step);
        const std::string who = "V" + std::to_string(v + 1);
        if (now) expected.push_back(who + (before ? ":Stay" : ":Enter") + tail);
        if (!now && before) exits.push_back(who + ":Exit" + tail);
      }
    }
    expected.insert(expected.end(), exits.begin(), exits.end());
  }
  EXPECT_EQ(Only(journal.lines, "V"), expected);
}

TEST_F(Notices, EveryComponentOfBothObjectsHearsInAStableOrder) {
  GameObject* ball = TriggerAndBall();
  GameObject* volume = rt.Find("volume");
  Listen(volume, "V1");
  auto* listener = volume->AddComponent<MessageListener>();
  Listen(volume, "V2");
  Listen(ball, "B1");
  Steps(8);
  // The volume joined the world first: its components hear first, in their order, then the ball's.
  EXPECT_EQ(journal.lines, (std::vector<std::string>{"V1:Enter:ball@8", "V2:Enter:ball@8", "B1:Enter:volume@8"}));
  EXPECT_EQ(listener->heard, (std::vector<std::string>{"enter ball"}));
  Steps(20);
  EXPECT_EQ(listener->heard, (std::vector<std::string>{"enter ball", "exit ball"}));
}

TEST_F(Notices, ComponentsJoiningOrLeavingMidStayHearTheNextNotice) {
  TriggerAndBall();
  GameObject* volume = rt.Find("volume");
  Steps(10);  // the volume has had stay notices with no listener on it
  Listen(volume, "V1");
  Steps(1);
  Listen(volume, "V2");
  auto* quiet = volume->AddComponent<Slide>();  // hears nothing, must not shadow the others
  Steps(1);
  rt.DestroyImmediate(quiet);
  rt.DestroyImmediate(volume->GetComponent<Recorder>());
  Steps(1);
  EXPECT_EQ(journal.lines,
            (std::vector<std::string>{"V1:Stay:ball@11", "V1:Stay:ball@12", "V2:Stay:ball@12", "V2:Stay:ball@13"}));
}

TEST_F(Notices, TheBodyAboveAColliderHearsWhileItIsInTheWorld) {
  // A walker carries a trigger hand that stays in a volume; the walker's own capsule is clear of it.
  GameObject* volume = Box("volume", {0, 3.0f, 0}, glm::vec3(1.0f));
  volume->GetComponent<BoxCollider>()->SetTrigger(true);
  GameObject* walker = rt.CreateObject("walker");
  walker->AddComponent<CharacterController>();
  GameObject* hand = Sphere("hand", {0, 0, 0}, 0.3f);
  hand->transform().SetParent(&walker->transform(), false);
  hand->transform().SetLocalPosition({0, 3.0f, 0});
  hand->GetComponent<SphereCollider>()->SetTrigger(true);
  auto step = [&] {
    ++journal.step;
    Steps(1);
  };
  step();
  step();  // staying, heard by nobody yet
  Listen(hand, "H");
  step();
  auto* body = walker->AddComponent<Rigidbody>();
  body->IsKinematic = true;
  body->ApplySettings();
  step();
  Listen(walker, "W");  // the body's object hears from its next stay
  step();
  body->SetEnabled(false);  // out of the world: the walker no longer hears about the hand
  step();
  body->SetEnabled(true);
  step();
  EXPECT_EQ(Only(journal.lines, "W:"), (std::vector<std::string>{"W:Stay:volume@5", "W:Stay:volume@7"}));
  EXPECT_EQ(Only(journal.lines, "H:"), (std::vector<std::string>{"H:Stay:volume@3", "H:Stay:volume@4", "H:Stay:volume@5",
                                                                  "H:Stay:volume@6", "H:Stay:volume@7"}));
}

TEST_F(Notices, LeavingMidContactEndsThePairForTheOtherSide) {
  struct Case {
    const char* what;
    void (*leave)(Runtime&, GameObject*);
    bool comesBack;
    int exitStep;  // a deferred destruction still sees the next step's stay first
  };
  const Case cases[] = {
      {"destroyed now", [](Runtime& rt, GameObject* b) { rt.DestroyImmediate(b); }, false, 10},
      {"destroyed at the end of the frame", [](Runtime& rt, GameObject* b) { rt.Destroy(b); }, false, 11},
      {"deactivated", [](Runtime&, GameObject* b) { b->SetActive(false); }, true, 10},
      {"collider disabled", [](Runtime&, GameObject* b) { b->GetComponent<Collider>()->SetEnabled(false); }, true, 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (auto& o : rt.objects()) rt.Destroy(o.get());
    Steps(1);
    journal = Journal{};
    GameObject* ball = TriggerAndBall();
    Listen(rt.Find("volume"), "V");
    Steps(10);  // entered at 8, stayed at 9 and 10
    ASSERT_EQ(Only(journal.lines, "V:").size(), 3u);
    c.leave(rt, ball);
    Steps(1);
    auto lines = Only(journal.lines, "V:");
    const size_t count = c.exitStep == 10 ? 4u : 5u;
    ASSERT_EQ(lines.size(), count);
    EXPECT_EQ(lines.back(), "V:Exit:ball@" + std::to_string(c.exitStep));
    Steps(3);
    EXPECT_EQ(Only(journal.lines, "V:").size(), count) << "no stays after the exit";
    if (c.comesBack) {
      ball->SetActive(true);
      ball->GetComponent<Collider>()->SetEnabled(true);
      Steps(1);
      EXPECT_EQ(Only(journal.lines, "V:").back(), "V:Enter:ball@" + std::to_string(journal.step));
    }
  }
}

TEST_F(Notices, AFallingBodyHitsTheGroundOnceAndBothSidesHear) {
  GameObject* ground = Box("ground", {0, -0.5f, 0}, {20, 1, 20});
  GameObject* crate = Box("crate", {0, 2, 0});
  crate->AddComponent<Rigidbody>();
  Recorder* onGround = Listen(ground, "G");
  Recorder* onCrate = Listen(crate, "C");
  auto* listener = ground->AddComponent<MessageListener>();
  journal.step = 0;
  for (int i = 0; i < 100; ++i) {
    ++journal.step;
    Steps(1);
  }
  ASSERT_EQ(Only(journal.lines, "G:").size(), 1u);
  ASSERT_EQ(Only(journal.lines, "C:").size(), 1u);
  EXPECT_EQ(onGround->lastCollision.collider.Get(), crate->GetComponent<Collider>());
  EXPECT_EQ(onCrate->lastCollision.gameObject.Get(), ground);
  // Seen from the ground the crate came down at it; seen from the crate the ground came up.
  EXPECT_LT(onGround->lastCollision.relativeVelocity.y, -3.0f);
  EXPECT_GT(onCrate->lastCollision.relativeVelocity.y, 3.0f);
  ASSERT_FALSE(onCrate->lastCollision.contacts.empty());
  EXPECT_GT(onCrate->lastCollision.contacts[0].normal.y, 0.9f);
  EXPECT_NEAR(onCrate->lastCollision.contacts[0].point.y, 0.0f, 0.05f);
  EXPECT_EQ(listener->heard, (std::vector<std::string>{"hit crate"}));
  EXPECT_NEAR(crate->transform().position().y, 0.5f, 0.05f);
}

TEST_F(Notices, OnlyADynamicBodyOrATriggerMakesTwoThingsMeet) {
  // A kinematic ball slides through a row of things; only those a meeting means something to hear it.
  struct Case {
    const char* name;
    bool trigger, kinematicBody, dynamicBody;
    bool heard;
  };
  const Case cases[] = {
      {"static", false, false, false, false},
      {"kinematic", false, true, false, false},
      {"trigger", true, false, false, true},
      {"dynamic", false, false, true, true},
  };
  GameObject* ball = TriggerAndBall();
  rt.DestroyImmediate(rt.Find("volume"));
  ball->GetComponent<Slide>()->PerStep = {0.25f, 0, 0};
  float x = 0.0f;
  for (const Case& c : cases) {
    GameObject* o = Box(c.name, {x, 0, 0});
    x += 3.0f;
    if (c.trigger) o->GetComponent<BoxCollider>()->SetTrigger(true);
    if (c.kinematicBody || c.dynamicBody) {
      auto* body = o->AddComponent<Rigidbody>();
      body->IsKinematic = c.kinematicBody;
      body->UseGravity = false;
      body->ApplySettings();
    }
    Listen(o, c.name);
  }
  Steps(60);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto lines = Only(journal.lines, std::string(c.name) + ":");
    if (!c.heard) {
      EXPECT_TRUE(lines.empty());
      continue;
    }
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.front().substr(0, std::string(c.name).size() + 6), std::string(c.name) + (c.trigger ? ":Enter" : ":Hit:b"));
  }
  EXPECT_GT(rt.Find("dynamic")->transform().position().x, 9.5f) << "the kinematic ball pushed the dynamic box";
}

TEST_F(Notices, AStaticThingMovedFromUnderASleepingBodyEndsTheirContact) {
  GameObject* ground = Box("ground", {0, -0.5f, 0}, {20, 1, 20});
  GameObject* crate = Box("crate", {0, 0.6f, 0});
  auto* body = crate->AddComponent<Rigidbody>();
  Listen(crate, "C");
  Steps(200);  // lands, then rests long enough to fall asleep
  ASSERT_TRUE(body->IsSleeping());
  ASSERT_EQ(Only(journal.lines, "C:"), (std::vector<std::string>{"C:Hit:ground@0"}));
  // A few centimetres down: the two still overlap in the broadphase, so only a fresh look at the
  // pair tells they no longer touch.
  ground->transform().SetPosition({0, -0.53f, 0});
  Steps(2);
  EXPECT_EQ(Only(journal.lines, "C:"), (std::vector<std::string>{"C:Hit:ground@0", "C:Left:ground@0"}));
  // Queries find the ground where it went.
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast({2, 1, 0}, {0, -1, 0}, &hit, 10.0f));
  EXPECT_NEAR(hit.point.y, -0.03f, 0.005f);
}

TEST_F(Notices, AWalkerAndTheVolumeItCarriesMeetStaticThings) {
  // The walker's capsule stands in a ladder's volume; a pick-up volume it carries touches a coin.
  GameObject* ladder = Box("ladder", {0, 1, 0}, {2, 2, 2});
  ladder->GetComponent<BoxCollider>()->SetTrigger(true);
  GameObject* coin = Sphere("coin", {6, 2.5f, 0}, 0.3f);  // above the capsule's head, in the hand's way
  GameObject* walker = rt.CreateObject("walker");
  walker->transform().SetPosition({-4, 0, 0});
  walker->AddComponent<CharacterController>();
  GameObject* hand = Sphere("hand", {0, 0, 0}, 0.5f);
  hand->transform().SetParent(&walker->transform(), false);
  hand->transform().SetLocalPosition({0, 2.5f, 0});
  hand->GetComponent<SphereCollider>()->SetTrigger(true);
  Listen(ladder, "L");
  Listen(coin, "C");
  for (int i = 0; i < 100; ++i) {
    ++journal.step;
    walker->GetComponent<CharacterController>()->Move({0.1f, 0, 0});
    Steps(1);
  }
  std::vector<std::string> ladderLines;
  for (auto& l : Only(journal.lines, "L:")) {
    if (l.find(":walker@") != std::string::npos) ladderLines.push_back(l);
  }
  ASSERT_FALSE(ladderLines.empty());
  EXPECT_EQ(ladderLines.front().substr(0, 15), "L:Enter:walker@");
  EXPECT_EQ(ladderLines.back().substr(0, 14), "L:Exit:walker@");
  auto coinLines = Only(journal.lines, "C:");
  ASSERT_FALSE(coinLines.empty());
  EXPECT_EQ(coinLines.front().substr(0, 12), "C:Enter:hand");
  EXPECT_GT(walker->transform().position().x, 5.9f) << "the walker passed under the coin";
}

TEST_F(Notices, TheCollisionMatrixKeepsIgnoredLayersApart) {
  world->IgnoreLayerCollision(9, 12);
  EXPECT_TRUE(world->GetIgnoreLayerCollision(12, 9));
  GameObject* ground = Box("ground", {0, -0.5f, 0}, {20, 1, 20}, 12);
  GameObject* zombie = Box("zombie", {0, 1, 0}, glm::vec3(1.0f), 9);
  GameObject* crate = Box("crate", {3, 1, 0});
  zombie->AddComponent<Rigidbody>();
  crate->AddComponent<Rigidbody>();
  Listen(ground, "G");
  Steps(50);
  EXPECT_LT(zombie->transform().position().y, -1.0f) << "fell through the ignored ground";
  EXPECT_NEAR(crate->transform().position().y, 0.5f, 0.05f);
  EXPECT_EQ(Only(journal.lines, "G:").size(), 1u);
  // Queries still see the ignored layer when their mask asks for it.
  EXPECT_TRUE(Physics::Raycast({0, 5, 0}, {0, -1, 0}, nullptr, 10.0f, 1 << 12));
  world->IgnoreLayerCollision(10, 40);
  EXPECT_TRUE(rt.log().Contains("outside 0..31"));
}

}  // namespace
