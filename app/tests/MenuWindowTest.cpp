// The menu in the window on a virtual display, clicked through as a player does: from the welcome
// panel to the character list, a new character made and chosen, and into the world, each step checked
// on a screenshot (kept in the build folder as menu_*.png).
#include <gtest/gtest.h>

#include <SDL.h>
#include <stb_image.h>

#include <filesystem>

#include "economy/GoldWallet.h"
#include "app/GameTypes.h"
#include "economy/DailyGiftController.h"
#include "engine/runtime/Runtime.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scenes.h"
#include "engine/store/KeyValueStore.h"
#include "engine/ui/RectTransform.h"
#include "engine/window/WindowModule.h"
#include "engine/window/tests/VirtualDisplay.h"

namespace {

// The virtual display and the window share this size, and the later checks over the world and the
// pause menu work out their rectangles from it.
constexpr int kWidth = 1280, kHeight = 720;

// Holds a decoded image as three bytes per pixel, row after row without padding. An empty rgb
// means that the file could not be loaded, and ok() then returns false.
struct Shot {
  std::vector<uint8_t> rgb;
  int w = 0, h = 0;
  bool ok() const { return !rgb.empty(); }
  // Pixels in the rectangle within `tolerance` of the colour (hex "#RRGGBB").
  int Count(const eng::ui::Rect& r, const char* hex, int tolerance = 12) const {
    // The channels come as fractions of one. Adding 0.5 before the cut to int rounds to the
    // nearest value, so a red of 0x3C stays 60 even if the float lies slightly below it.
    const eng::Color c = eng::Color::FromHex(hex);
    const int want[3] = {int(c.r * 255 + 0.5f), int(c.g * 255 + 0.5f), int(c.b * 255 + 0.5f)};
    int n = 0;
    // The rectangle is clipped to the image, so an element partly off the screen counts fewer
    // pixels instead of reading outside the buffer. The right and bottom edges are exclusive.
    for (int y = std::max(0, int(r.y)); y < std::min(h, int(r.yMax())); ++y) {
      for (int x = std::max(0, int(r.x)); x < std::min(w, int(r.xMax())); ++x) {
        // In a shot 1280 pixels wide, the pixel at x 10, y 2 starts at byte (2 * 1280 + 10) * 3 =
        // 7710.
        const uint8_t* p = &rgb[(size_t(y) * w + x) * 3];
        // The tolerance holds for each channel separately: with 12, a wanted 60 accepts 48 to 72.
        if (std::abs(p[0] - want[0]) <= tolerance && std::abs(p[1] - want[1]) <= tolerance &&
            std::abs(p[2] - want[2]) <= tolerance) {
          ++n;
        }
      }
    }
    return n;
  }
  // Light pixels (text drawn in white) in the rectangle.
  int Light(const eng::ui::Rect& r) const {
    int n = 0;
    for (int y = std::max(0, int(r.y)); y < std::min(h, int(r.yMax())); ++y) {
      for (int x = std::max(0, int(r.x)); x < std::min(w, int(r.xMax())); ++x) {
        const uint8_t* p = &rgb[(size_t(y) * w + x) * 3];
        // All three channels must be bright, so a strong orange or yellow with little blue does
        // not count, while a pale grey such as #F0F0F0 does.
        if (p[0] > 200 && p[1] > 200 && p[2] > 200) ++n;
      }
    }
    return n;
  }
};

class MenuWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    display = std::make_unique<eng::VirtualDisplay>(kWidth, kHeight);
    // Skipping returns from SetUp at once, with rt still null, and TearDown runs all the same.
    if (!display->ok()) GTEST_SKIP() << "no virtual display: " << display->why();
    eng::RuntimeOptions o;
    o.dataDir = VK_DATA_DIR;
    o.echoLevel = eng::LogLevel::Error;
    rt = std::make_unique<eng::Runtime>(o);
    // This scope lasts until SetUp returns. Step opens its own on every call, and the tests open
    // one around their direct scene loads.
    eng::Runtime::Scope scope(*rt);
    app::RegisterGameTypes();
    app::AddModules(*rt, false);
    eng::FrontEndOptions view;
    view.window.width = kWidth;
    view.window.height = kHeight;
    view.window.vsync = false;
    std::string error;
    front = eng::WindowModule::Attach(*rt, view, &error);
    ASSERT_NE(front, nullptr) << error;
    // Two characters already made on this device.
    auto& s = rt->store();
    // The listed keys lead to the entries below: K1 to CHARACTER_K1 and CharacterIndex_K1. The
    // first test expects index 0 to show the survivor's icon and index 1 the scout's.
    s.SetString("CHARACTERS", ",K1,K2");
    s.SetString("CHARACTER_K1", "Ana");
    s.SetInt("CharacterIndex_K1", 0);
    s.SetString("CHARACTER_K2", "Bia");
    s.SetInt("CharacterIndex_K2", 1);
  }
  void TearDown() override {
    // rt is null when SetUp skipped for want of a display.
    if (rt) rt->Shutdown();
  }
  void Step(float seconds) {
    eng::Runtime::Scope scope(*rt);
    // Time advances in fixed steps of 0.02 seconds, so any positive length runs at least one step
    // and 0.04 runs two.
    for (float t = 0; t < seconds; t += 0.02f) rt->Step(0.02f);
  }
  Shot Take(const std::string& name) {
    const std::string path = std::string(VK_SHOT_DIR) + "/menu_" + name + ".png";
    // The request is carried out during the step that follows, so taking a shot also moves the
    // game on by one step. Comparing the path afterwards shows that this very shot was written.
    front->RequestScreenshot(path, 0.0);
    Step(0.02f);
    EXPECT_EQ(front->LastScreenshot(), path) << front->LastScreenshotError();
    Shot s;
    int channels = 0;
    // The final 3 makes stb_image deliver RGB whatever the file holds, which is the layout Count
    // and Light index by. On failure it returns null and rgb stays empty.
    unsigned char* data = stbi_load(path.c_str(), &s.w, &s.h, &channels, 3);
    if (data) s.rgb.assign(data, data + size_t(s.w) * s.h * 3);
    if (data) stbi_image_free(data);
    return s;
  }
  eng::ui::Rect RectOf(const std::string& path) {
    eng::GameObject* o = rt->Find(path);
    // This is EXPECT because ASSERT returns without a value and cannot stand in a function that
    // returns one. A missing element is therefore reported and the caller goes on with a default
    // rectangle.
    EXPECT_NE(o, nullptr) << path << " is not shown";
    auto* r = o ? o->GetComponent<eng::ui::RectTransform>() : nullptr;
    return r ? r->ScreenRect() : eng::ui::Rect{};
  }
  // A left click at the element's centre, through the window's own event queue.
  void Click(const std::string& path) {
    const eng::ui::Rect r = RectOf(path);
    // The pointer is moved first so that it already lies over the element when the button goes
    // down. All three events are queued before the steps at the end let the runtime act on them.
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.x = int(r.x + r.width / 2);
    e.motion.y = int(r.y + r.height / 2);
    SDL_PushEvent(&e);
    for (Uint32 type : {Uint32(SDL_MOUSEBUTTONDOWN), Uint32(SDL_MOUSEBUTTONUP)}) {
      SDL_Event b{};
      b.type = type;
      b.button.button = SDL_BUTTON_LEFT;
      b.button.x = int(r.x + r.width / 2);
      b.button.y = int(r.y + r.height / 2);
      SDL_PushEvent(&b);
    }
    Step(0.06f);
  }
  // Queues the press and the release together, identified by scancode alone, then runs two steps
  // to have them handled.
  void Key(SDL_Scancode code) {
    for (Uint32 type : {Uint32(SDL_KEYDOWN), Uint32(SDL_KEYUP)}) {
      SDL_Event e{};
      e.type = type;
      e.key.keysym.scancode = code;
      SDL_PushEvent(&e);
    }
    Step(0.04f);
  }
  void TypeText(const char* text) {
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    // The event carries its text in a small fixed array, so a longer string is cut to fit and
    // stays terminated.
    std::snprintf(e.text.text, sizeof e.text.text, "%s", text);
    SDL_PushEvent(&e);
    Step(0.04f);
  }
  std::string Scene() { return rt->scenes().ActiveScene().name; }

  // Members are destroyed in reverse order, so the runtime goes before the display it draws on.
  // The fixture never deletes front.
  std::unique_ptr<eng::VirtualDisplay> display;
  std::unique_ptr<eng::Runtime> rt;
  eng::WindowModule* front = nullptr;
};

TEST_F(MenuWindowTest, ClickFromWelcomeToANewCharacterAndIntoTheWorld) {
  {
    eng::Runtime::Scope scope(*rt);
    std::string error;
    ASSERT_TRUE(rt->scenes().LoadSceneNow("start", &error)) << error;
  }
  // One second in, the splash must still be up with its bar partly filled. The longer wait further
  // down lets it reach the main menu without any input.
  Step(1.0f);
  Shot start = Take("0_start");
  ASSERT_TRUE(start.ok());
  EXPECT_GT(start.Light(RectOf("UI/Splash/Title")), 200) << "the title on the splash";
  EXPECT_GT(start.Count(RectOf("UI/Splash/Bar"), "#8FBF7F"), 100) << "the loading bar is filling";

  Step(8.0f);
  ASSERT_EQ(Scene(), "mainmenu");
  Step(2.0f);  // the fade in
  Shot welcome = Take("1_welcome");
  const eng::ui::Rect play = RectOf("UI/Welcome/Play");
  // A third of the button's area is enough, which leaves room for the label and the edges.
  EXPECT_GT(welcome.Count(play, "#3C5A3A"), int(play.width * play.height / 3)) << "the Play alone button";
  EXPECT_GT(welcome.Light(play), 50) << "its label";
  EXPECT_GT(welcome.Light(RectOf("UI/Welcome/Title")), 300);

  Click("UI/Welcome/Play");
  ASSERT_TRUE(rt->Find("UI/LoadCharacter")) << "the character panel";
  Shot list = Take("2_characters");
  EXPECT_GT(list.Count(RectOf("UI/LoadCharacter/List/Content/Ana"), "#2E3A30"), 1000) << "Ana's tile";
  EXPECT_GT(list.Count(RectOf("UI/LoadCharacter/List/Content/Ana/Icon"), "#6EAA5A"), 200) << "a survivor's icon";
  EXPECT_GT(list.Count(RectOf("UI/LoadCharacter/List/Content/Bia/Icon"), "#E68C28"), 200) << "a scout's icon";

  Click("UI/LoadCharacter/New");
  Shot fresh = Take("3_new_character");
  EXPECT_GT(fresh.Count(RectOf("UI/NewCharacter/Strip/Content/Scout/Icon"), "#E68C28"), 200);
  EXPECT_GT(fresh.Count(RectOf("UI/NewCharacter/Name"), "#F0F0F0"), 1000) << "the name field";
  Click("UI/NewCharacter/Strip/Content/Scout");
  Click("UI/NewCharacter/Name");
  // Clears up to twelve characters already in the field, so that the name becomes exactly Rook.
  // The list entry is looked up by that name below.
  for (int i = 0; i < 12; ++i) Key(SDL_SCANCODE_BACKSPACE);
  TypeText("Rook");
  Click("UI/NewCharacter/Create");
  ASSERT_NE(rt->Find("UI/LoadCharacter/List/Content/Rook"), nullptr) << "the new character is listed";
  Shot three = Take("4_three_characters");
  EXPECT_GT(three.Count(RectOf("UI/LoadCharacter/List/Content/Rook/Icon"), "#E68C28"), 200) << "made a scout";

  Click("UI/LoadCharacter/List/Content/Rook/Play");
  Shot ready = Take("5_enter_world");
  EXPECT_GT(ready.Light(RectOf("UI/EnterWorld/CharacterName")), 100) << "the chosen name";
  EXPECT_GT(ready.Count(RectOf("UI/EnterWorld/Enter"), "#2F6A3A"), 1000);

  Click("UI/EnterWorld/Enter");
  Step(5.0f);
  ASSERT_EQ(Scene(), "varnoketh");
  Step(1.0f);
  Shot world = Take("6_world");
  int orange = 0;
  // Adding 2 to the index, rather than taking 2 from the size, keeps the unsigned comparison right
  // for an empty shot.
  for (size_t i = 0; i + 2 < world.rgb.size(); i += 3) {
    const uint8_t* p = &world.rgb[i];
    // A range leaves room for shading on the body. The icon colour #E68C28, or 230, 140, 40,
    // passes: the green lies between 70 and 160, and the red exceeds it by more than 40.
    if (p[0] > 150 && p[1] > 70 && p[1] < 160 && p[2] < 70 && p[0] > p[1] + 40) ++orange;
  }
  EXPECT_GT(orange, 100) << "the scout's orange body stands in view";
  // Above the gear lying on the ground (dark guns) where a menu panel would stand.
  const eng::ui::Rect upper{0, 0, float(kWidth), float(kHeight) * 0.6f};
  // The area is the top 432 rows, 552,960 pixels, of which fewer than 1000 may match the panel
  // colour by chance.
  EXPECT_LT(world.Count(upper, "#1B2420"), 1000) << "no menu panel left over";

  // Escape: the pause menu over the world, with its title and buttons.
  Key(SDL_SCANCODE_ESCAPE);
  Shot paused = Take("7_paused");
  // The pause menu is located by numbers instead of by RectOf, so these must follow its layout.
  // Here the button spans x 510 to 770 and y 280 to 330.
  const eng::ui::Rect resume{kWidth / 2.0f - 130, kHeight / 2.0f - 80, 260, 50};
  const eng::ui::Rect title{0, kHeight / 2.0f - 180, float(kWidth), 30};
  // The world may have light pixels of its own in these places, so the menu has to add to the
  // count from the shot taken before Escape.
  EXPECT_GT(paused.Light(resume), world.Light(resume) + 30) << "the Resume button's label";
  EXPECT_GT(paused.Light(title), world.Light(title) + 100) << "the menu's title";
}

}  // namespace

// Loads the main menu directly, without the splash, and follows a claim from the panel to the
// stored gold.
TEST_F(MenuWindowTest, TheDailyGiftPanelOffersTheFirstDayAndTheGoldVideoShowsOnceReady) {
  {
    eng::Runtime::Scope scope(*rt);
    std::string error;
    ASSERT_TRUE(rt->scenes().LoadSceneNow("mainmenu", &error)) << error;
  }
  Step(2.0f);
  Shot welcome = Take("gift_0_welcome");
  const eng::ui::Rect video = RectOf("UI/Welcome/GoldVideo");
  EXPECT_GT(welcome.Count(video, "#8A6D1F"), int(video.width * video.height / 3)) << "the gold video offer";

  Click("UI/Welcome/DailyGift");
  ASSERT_TRUE(rt->Find("UI/DailyGift")) << "the gift panel";
  auto* gift = rt->Find("UI/DailyGift")->GetComponent<game::DailyGiftController>();
  ASSERT_NE(gift, nullptr);
  // The time service runs in-process; its answer comes back within a few frames.
  for (int i = 0; i < 200 && !gift->Decided(); ++i) Step(0.02f);
  // The wait ends after 200 steps, 4 seconds of game time, so a missing answer fails here instead
  // of hanging the test.
  ASSERT_TRUE(gift->Decided());
  Shot panel = Take("gift_1_panel");
  EXPECT_GT(panel.Count(RectOf("UI/DailyGift/Tile1/Claim"), "#3C5A3A"), 2000) << "day 1 can be claimed";
  // The wide tolerance takes in the blended edges of thin letters: around 255, 209, 128 it accepts
  // green from 169 to 249 and blue from 88 to 168.
  EXPECT_GT(panel.Count(RectOf("UI/DailyGift/Tile1/Gift"), "#FFD180", 40), 30) << "10 GOLDS";
  EXPECT_EQ(rt->Find("UI/DailyGift/Tile2/Claim"), nullptr) << "day 2 waits";

  // Reading the balance first makes the check depend on the gain alone, not on what the store
  // starts with.
  const int before = game::ReadGold(rt->store());
  Click("UI/DailyGift/Tile1/Claim");
  EXPECT_EQ(game::ReadGold(rt->store()), before + 10);
  Shot claimed = Take("gift_2_claimed");
  EXPECT_GT(claimed.Count(RectOf("UI/DailyGift/Tile1"), "#2E4A2C"), 10000) << "day 1 shows as claimed";
}
