// The status strip of the local player's body, and the small presentation pieces of the scenes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "characters/CharacterHUD.h"
#include "characters/CharacterLiving.h"
#include "characters/MouseLock.h"
#include "characters/PointerScreen.h"
#include "characters/ScenePieces.h"
#include "characters/ValueBar.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "characters/tests/CharacterMatch.h"
#include "engine/anim/Animator.h"
#include "engine/audio/Audio.h"
#include "engine/audio/AudioSource.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/PrimitiveColliders.h"
#include "engine/physics/Rigidbody.h"
#include "engine/runtime/MathUtil.h"
#include "engine/ui/Gui.h"
#include "engine/ui/Image.h"

namespace game {
namespace {

using namespace game::testing;

// Health 75 of 150: the row reads the raw value and its bar is half of its 100 dots; another body on
// this device draws nothing.
TEST(StatusStrip, RowsShowTheRawValuesWithBarsFilledByTheirShare) {
  CharacterMatch match(false);
  eng::Runtime& rt = match.host->rt;
  eng::Runtime::Scope scope(rt);
  // The height of 600 fixes the expected rows below: the strip is placed up from the bottom edge,
  // so its bars lie at y = 545 and its heart at y = 535.
  auto& gui = rt.AddModule<eng::ui::Gui>(rt, 800, 600);
  HumanCharacter& own = match.SpawnPlayer(0);
  HumanCharacter& other = match.SpawnAI({3, 0, 0});
  // Both bodies get the same strip with the same pictures, so a strip drawn for the other body
  // would show up below as extra labels and pictures.
  for (HumanCharacter* body : {&own, &other}) {
    auto* strip = body->gameObject().AddComponent<CharacterHUD>();
    strip->Bg = {"builtin:bg"};
    strip->Bar_Health = {"builtin:health"};
    strip->Bar_Food = {"builtin:food"};
    strip->Icon_HP = {"builtin:heart"};
  }
  match.Step(1);  // the body takes its bought health first
  own.BoughtVida.Set(150);  // the maximum follows the bought health
  own.HP.Set(75);
  own.gameObject().GetComponent<CharacterLiving>()->Hungry.Set(40);
  match.Step(2);

  std::vector<std::string> labels;
  // These will point into the list that DrawList gives, so the match must not step again before
  // the last expectation has read them.
  const eng::ui::GuiCommand* health = nullptr;
  const eng::ui::GuiCommand* food = nullptr;
  const eng::ui::GuiCommand* heart = nullptr;
  for (const eng::ui::GuiCommand& c : gui.DrawList()) {
    if (c.kind == eng::ui::GuiControl::Label) labels.push_back(c.text);
    if (c.image.path == "builtin:health") health = &c;
    if (c.image.path == "builtin:food") food = &c;
    if (c.image.path == "builtin:heart") heart = &c;
  }
  // The numbers are the raw values with a per cent sign after them: health reads 75 although it
  // stands at half of its 150. The third label is the water row, which the test leaves alone.
  EXPECT_EQ(labels, (std::vector<std::string>{"75 %", "40 %", "100 %"})) << "one strip, the own body's";
  ASSERT_NE(health, nullptr);
  // 75 / 150 of 100 dots gives 50; the food bar below gets 40 dots for a raw 40.
  EXPECT_FLOAT_EQ(health->rect.width, 50.0f);
  EXPECT_FLOAT_EQ(health->rect.x, 100.0f);
  EXPECT_FLOAT_EQ(health->rect.y, 600.0f - 55.0f);
  ASSERT_NE(food, nullptr);
  EXPECT_FLOAT_EQ(food->rect.x, 180.0f + 100.0f) << "the second row";
  EXPECT_FLOAT_EQ(food->rect.width, 40.0f);
  ASSERT_NE(heart, nullptr);
  EXPECT_FLOAT_EQ(heart->rect.x, 40.0f);
  EXPECT_FLOAT_EQ(heart->rect.y, 600.0f - 65.0f);
  // The water row has no bar picture: its text stays, its bar is left out.
  size_t pictures = 0;
  // Bg is set for the whole strip, yet the count has room for two backgrounds: a row without a bar
  // picture leaves out its background as well as its fill.
  for (const eng::ui::GuiCommand& c : gui.DrawList()) pictures += c.kind == eng::ui::GuiControl::Picture ? 1 : 0;
  EXPECT_EQ(pictures, 1u + 2u + 2u) << "the heart, and background and bar for health and food";
}

// The runtime is declared before the scope because members are built in that order and destroyed
// in reverse: the scope needs a live runtime at both ends. RunFor moves in frames of 0.02 s, which
// sets the tolerances of the timed checks.
struct Device {
  eng::Runtime rt{CharacterDevice::Options("pieces")};
  eng::Runtime::Scope scope{rt};
  void RunFor(double seconds) { rt.RunFor(seconds, 0.02f); }
};

// A value bar's width follows its value against the background's, beyond full too, and its text
// shows the value unless a custom text replaces it.
TEST(ValueBars, WidthFollowsTheValueAndTheTextShowsItOrTheCustomText) {
  struct Case {
    float value, max;
    const char* custom;
    float width;
    const char* text;
  };
  // Widths are value / max of the background's 200: 50 / 100 gives 100, 150 / 100 gives 300
  // without being held at the background's width, and 0.25 / 1 gives 50.
  const Case cases[] = {{50, 100, "", 100, "50"}, {150, 100, "", 300, "150"}, {0.25f, 1, "3 SEC.", 50, "3 SEC."}};
  Device d;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    eng::GameObject* bg = d.rt.CreateObject("Background");
    auto* bgRect = bg->AddComponent<eng::ui::RectTransform>();
    bgRect->sizeDelta = {200, 20};
    auto* fill = d.rt.CreateObject("Fill", &bg->transform())->AddComponent<eng::ui::RectTransform>();
    // The starting width of 7 matches no expected width, so a bar that is never updated fails in
    // all the cases.
    fill->sizeDelta = {7, 20};
    auto* label = d.rt.CreateObject("Text", &bg->transform())->AddComponent<eng::ui::Text>();
    auto* bar = bg->AddComponent<ValueBar>();
    bar->Bar = fill;
    bar->BarBG = bgRect;
    bar->ValueText = label;
    bar->Value = c.value;
    bar->ValueMax = c.max;
    bar->CustomText = c.custom;
    d.rt.Step(0.02f);
    EXPECT_FLOAT_EQ(fill->sizeDelta.x, c.width);
    EXPECT_FLOAT_EQ(fill->sizeDelta.y, 20.0f) << "its height unchanged";
    EXPECT_EQ(label->text, c.text);
  }
}

TEST(ScenePieces, FillRiseSpinFollowAndGo) {
  Device d;
  eng::Runtime& rt = d.rt;
  auto* picture = rt.CreateObject("Cooldown")->AddComponent<eng::ui::Image>();
  // Starts empty, so that the amount read after one second is the rise alone: 1 / 9, about 0.111.
  picture->SetFillAmount(0.0f);
  auto* fill = rt.CreateObject("Timer")->AddComponent<FillImage>();
  fill->cooldown = picture;
  eng::GameObject* popup = rt.CreateObject("Popup");
  popup->AddComponent<Destroy>();
  eng::GameObject* timed = rt.CreateObject("Timed");
  timed->AddComponent<DestroyTime>()->Tempo = 3.0f;
  eng::GameObject* spinner = rt.CreateObject("Spinner");
  spinner->AddComponent<Rotation>()->Axis = {0, 90, 0};
  eng::GameObject* base = rt.CreateObject("Base");
  eng::GameObject* follower = rt.CreateObject("Follower");
  follower->AddComponent<Desativar>()->Base = eng::Ref<eng::GameObject>(base);
  // The pop-up and the timed object are destroyed during the run, which leaves their raw pointers
  // dangling. The references turn false instead, so they are asked first.
  eng::Ref<eng::GameObject> popupRef(popup), timedRef(timed);

  // The checks fall at 1.0, 1.5 and 3.1 s, on both sides of each end: the pop-up goes between the
  // first two, the timed object with its Tempo of 3 between the last two.
  d.RunFor(1.0);
  EXPECT_NEAR(picture->fillAmount(), 1.0f / 9.0f, 0.01f) << "a full fill takes nine seconds";
  ASSERT_TRUE(popupRef);
  EXPECT_NEAR(popup->transform().position().y, 1.5f, 0.05f) << "the pop-up rises";
  // One frame turns 1.8 degrees, so a margin of 2.5 forgives one frame more or less but not two.
  EXPECT_NEAR(eng::math::ToEuler(spinner->transform().rotation()).y, 90.0f, 2.5f) << "90 degrees a second, give or take a frame";
  EXPECT_TRUE(follower->activeSelf());
  // The follower was seen active while its base was, so its going out in the next half second
  // comes from this call.
  base->SetActive(false);
  d.RunFor(0.5);
  EXPECT_FALSE(popupRef) << "gone after 1.33 s";
  EXPECT_TRUE(timedRef);
  EXPECT_FALSE(follower->activeSelf()) << "follows its base out";
  d.RunFor(1.6);
  EXPECT_FALSE(timedRef) << "gone after its Tempo";
}

// A ball dropped on the floor plays one of its clips when it lands; without clips it stays quiet.
TEST(ScenePieces, ABouncingObjectPlaysOneOfItsSounds) {
  for (bool withSounds : {true, false}) {
    SCOPED_TRACE(withSounds ? "two clips" : "no clips");
    // A new device for each pass keeps the sounds of the first out of the count of the second.
    Device d;
    eng::Runtime& rt = d.rt;
    rt.AddModule<eng::PhysicsWorld>(rt);
    auto& audio = rt.AddModule<eng::Audio>(rt);
    rt.CreateObject("Floor")->AddComponent<eng::BoxCollider>()->Size = {10, 1, 10};
    eng::GameObject* ball = rt.CreateObject("Ball");
    ball->transform().SetPosition({0, 2, 0});
    ball->AddComponent<eng::SphereCollider>()->Radius = 0.3f;
    ball->AddComponent<eng::Rigidbody>();
    ball->AddComponent<eng::AudioSource>();
    auto* fx = ball->AddComponent<BoundFX>();
    // In the second pass the list stays empty, so the landing must cope with having no clip to
    // pick from.
    if (withSounds) fx->Sounds = {{"tone:440:0.05"}, {"tone:660:0.05"}};
    d.RunFor(1.5);
    size_t heard = 0;
    for (const eng::PlayRecord& play : audio.Plays()) {
      if (play.object != "Ball") continue;
      ++heard;
      EXPECT_TRUE(play.clip == "tone:440:0.05" || play.clip == "tone:660:0.05") << play.clip;
    }
    if (withSounds) {
      // At least one, not exactly one: the ball may bounce and touch the floor again within the
      // 1.5 s.
      EXPECT_GE(heard, 1u) << "the landing is heard";
    } else {
      EXPECT_EQ(heard, 0u);
    }
  }
}

TEST(ScenePieces, ASoundPlaysEachTimeTheAnimationStateStarts) {
  Device d;
  eng::Runtime& rt = d.rt;
  eng::GameObject* figure = rt.CreateObject("Figure");
  // The figure is put together while inactive, so that Controller and State are set before its
  // components start running.
  figure->SetActive(false);
  auto* animator = figure->AddComponent<eng::Animator>();
  animator->Controller = {"animators/Character.json"};
  auto* sound = figure->AddComponent<PlaySoundScript>();
  sound->State = "Attack";
  figure->SetActive(true);
  d.RunFor(0.2);
  EXPECT_EQ(sound->Played, 0);
  animator->SetTrigger("Shoot");
  d.RunFor(0.2);
  ASSERT_TRUE(animator->IsInState("Attack"));
  EXPECT_EQ(sound->Played, 1);
  // Gives the attack time to end, so that the second trigger enters the state anew. These 50
  // frames would also swell the count if it grew per frame.
  d.RunFor(1.0);
  animator->SetTrigger("Shoot");
  d.RunFor(0.2);
  EXPECT_EQ(sound->Played, 2) << "once per entry, not per frame";
}

// Screens worked with the pointer free it while shown; the player's controls take it back once the
// last of them is gone, and not while another is still open.
TEST(PointerScreens, FreeThePointerWhileShownAndHandItBackWhenTheLastCloses) {
  Device d;
  eng::Runtime& rt = d.rt;
  // Locked to begin with, so that finding the pointer free later is the screen's doing.
  MouseLock::SetMouseLocked(rt, true);
  eng::GameObject* death = rt.CreateObject("Death");
  eng::GameObject* craft = rt.CreateObject("Craft");
  // The screens are off when they get the component, so the hold comes from showing them. No frame
  // runs in this test: the hold has to change within SetActive itself.
  death->SetActive(false);
  craft->SetActive(false);
  death->AddComponent<PointerScreen>();
  craft->AddComponent<PointerScreen>();
  craft->SetActive(true);
  EXPECT_FALSE(MouseLock::MouseLocked(rt));
  EXPECT_TRUE(MouseLock::PointerHeld(rt));
  // The second screen opens before the first closes, so the pointer is held throughout. The other
  // way round there would be a moment with no holder, and a relock would already be due.
  death->SetActive(true);
  craft->SetActive(false);
  EXPECT_TRUE(MouseLock::PointerHeld(rt)) << "the death screen still holds it";
  EXPECT_FALSE(MouseLock::TakeRelock(rt));
  death->SetActive(false);
  EXPECT_FALSE(MouseLock::PointerHeld(rt));
  EXPECT_FALSE(MouseLock::MouseLocked(rt)) << "left free until the player's controls take it";
  // Closing the last screen leaves one relock waiting, and taking it uses it up. The refused call
  // above, made while a screen was open, did not spend it.
  EXPECT_TRUE(MouseLock::TakeRelock(rt));
  EXPECT_FALSE(MouseLock::TakeRelock(rt)) << "once";
}

}  // namespace
}  // namespace game
