// The front end on a real (virtual) display: a red cube before a blue sky with a label, written to
// a PNG and read back; closing and resizing the window reach the device.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <unistd.h>

#include <SDL.h>
#include <stb_image.h>

#include "engine/ads/Ads.h"
#include "engine/audio/Audio.h"
#include "engine/render/Render.h"
#include "engine/ui/Ui.h"
#include "engine/runtime/Runtime.h"
#include "engine/window/Font.h"
#include "engine/window/Overlay2D.h"
#include "engine/window/Screenshot.h"
#include "engine/window/WindowModule.h"
#include "engine/window/tests/VirtualDisplay.h"

using namespace eng;

namespace {

// Drives the whole front end in a window on a virtual display and judges it by the pixels, log,
// state and sound that come out. The fixture starts the display, loads one scene from JSON and
// attaches the window; a test then changes something, steps the runtime and reads the result.
// Pictures travel through a PNG file, so drawing, reading back and writing are all covered. The
// expected positions and colours follow from the scene text and this window size, so they have to
// be changed together.
constexpr int kWidth = 320, kHeight = 240;

// The camera at z = -5 faces the cube at the origin, which covers the middle of the picture and
// leaves the corners to the sky. The health bar hangs from the top left with y pointing up, so
// -200 puts it 200 pixels down: rows 200 to 216, columns 20 to 120, filled as far as column 70.
const char* kScene = R"({
  "objects": [
    {"name": "Main Camera", "tag": "MainCamera", "position": [0, 0, -5],
     "components": [{"type": "Camera", "FieldOfView": 60}]},
    {"name": "Sun", "rotation": [30, 20, 0], "components": [{"type": "Light", "Color": "white"}]},
    {"name": "Crate", "scale": [2, 2, 2], "rotation": [0, 15, 0],
     "components": [{"type": "MeshRenderer", "Mesh": "Cube", "Color": "#FF0000"}]},
    {"name": "Look", "components": [{"type": "SceneRenderSettings", "Settings": {"SkyTint": "#3380E6"}}]},
    {"name": "HUD", "components": [{"type": "Canvas"}], "children": [
      {"name": "Health", "components": [
        {"type": "RectTransform", "anchorMin": [0, 1], "anchorMax": [0, 1], "pivot": [0, 1],
         "anchoredPosition": [20, -200], "sizeDelta": [100, 16]},
        {"type": "Image", "imageType": "Filled", "sprite": "builtin:bar", "color": "#00FF00", "fillMethod": "Horizontal",
         "fillAmount": 0.5}]}]},
    {"name": "Title", "components": [{"type": "TitleLabel"}]}
  ]})";

// The label, drawn by the immediate-mode interface: yellow, a colour neither the sky nor the cube has.
class TitleLabel : public Behaviour {
 public:
  VK_COMPONENT(TitleLabel)
  static constexpr ui::Rect kRect{8, 8, 200, 40};
  // Uses the Gui module without checking for it, so the module must be added before a scene with
  // this component runs, as SetUp does.
  void OnGUI() override {
    auto* gui = runtime().GetModule<ui::Gui>();
    ui::GuiStyle style;
    style.fontSize = 28;
    style.textColor = Color{1, 1, 0, 1};
    gui->Label(kRect, "Varnoketh", style);
  }
};

// Plain ints rather than bytes, so that differences can go below zero and the scene cases can use
// negative values as markers.
struct Pixel {
  int r, g, b;
};

class XvfbRenderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Larger than the window, which leaves room for the resize to 400 x 300.
    display = std::make_unique<VirtualDisplay>(800, 600);
    // A skip here leaves out the test body, but TearDown still runs, with front null and no window
    // attached.
    if (!display->ok()) GTEST_SKIP() << "no virtual display: " << display->why();
    RegisterRenderTypes();
    ui::RegisterUiTypes();
    // The scene names its components by type, so all of them, this file's label included, are
    // registered before the JSON is loaded.
    RegisterType<TitleLabel>();
    rt.AddModule<ui::Gui>(rt);
    std::string error;
    ASSERT_TRUE(rt.scenes().LoadSceneFromJson("test", nlohmann::json::parse(kScene), &error)) << error;
    FrontEndOptions options;
    options.window.width = kWidth;
    options.window.height = kHeight;
    // Without vsync a step does not wait for the display to refresh.
    options.window.vsync = false;
    front = WindowModule::Attach(rt, options, &error);
    ASSERT_NE(front, nullptr) << "Xvfb is running on " << display->name() << " but: " << error;
  }
  // One frame drawn and read back as RGB rows, top first; empty when the screenshot failed.
  std::vector<uint8_t> Shoot() {
    // The process id keeps test processes running side by side from overwriting each other's
    // picture.
    std::string path =
        (std::filesystem::temp_directory_path() / ("vk_shoot_" + std::to_string(getpid()) + ".png")).string();
    // With 0.0 the shot is due at once, so the single step below both draws the frame and writes
    // the file.
    front->RequestScreenshot(path, 0.0);
    rt.Step(1.0f / 60.0f);
    int w = 0, h = 0, channels = 0;
    unsigned char* data = stbi_load(path.c_str(), &w, &h, &channels, 3);
    std::vector<uint8_t> out;
    // A picture of another size also counts as failed. Callers index by kWidth and kHeight, and
    // this check keeps them inside the 320 * 240 * 3 = 230400 bytes.
    if (data && w == kWidth && h == kHeight) out.assign(data, data + w * h * 3);
    if (data) stbi_image_free(data);
    // Removed so that a later shot that fails cannot find this picture and pass it off as its own.
    std::filesystem::remove(path);
    return out;
  }
  void TearDown() override {
    rt.Shutdown();  // the window closes before the display goes
  }

  // A data folder of the test's own, for pictures it writes.
  static RuntimeOptions Options() {
    RuntimeOptions o;
    o.dataDir = (std::filesystem::temp_directory_path() / ("vk_data_" + std::to_string(getpid()))).string();
    return o;
  }

  // Declared before the runtime and therefore destroyed after it, so the X server outlives
  // whatever still talks to it.
  std::unique_ptr<VirtualDisplay> display;
  // Constructed before SetUp runs, and so before there is a display.
  Runtime rt{Options()};
  WindowModule* front = nullptr;
};

TEST_F(XvfbRenderTest, RedCubeBeforeBlueSkyWithALabel) {
  const ui::Rect label = TitleLabel::kRect;
  std::string path = (std::filesystem::temp_directory_path() / ("vk_xvfb_" + std::to_string(getpid()) + ".png")).string();
  front->RequestScreenshot(path, 0.0);
  rt.Step(1.0f / 60.0f);
  ASSERT_EQ(front->LastScreenshot(), path) << front->LastScreenshotError();
  // The cube is the one mesh in the scene; sky, bar and label do not count as draw calls here.
  EXPECT_EQ(front->lastDrawCalls(), 1);

  int w = 0, h = 0, channels = 0;
  unsigned char* png = stbi_load(path.c_str(), &w, &h, &channels, 3);
  ASSERT_NE(png, nullptr) << stbi_failure_reason();
  ASSERT_EQ(w, kWidth);
  ASSERT_EQ(h, kHeight);
  auto at = [&](int x, int y) {
    // Rows run from the top with three bytes a pixel: the centre (160, 120) starts at byte (120 *
    // 320 + 160) * 3 = 115680.
    const unsigned char* p = png + (static_cast<size_t>(y) * w + x) * 3;
    return Pixel{p[0], p[1], p[2]};
  };
  Pixel centre = at(w / 2, h / 2);
  // Lighting darkens the red by an amount that depends on the face's angle, so this is a lower
  // bound and not an exact value.
  EXPECT_GT(centre.r, 120) << "centre " << centre.r << "," << centre.g << "," << centre.b;
  EXPECT_LT(centre.g, 40);
  EXPECT_LT(centre.b, 40);

  Pixel corner = at(w - 2, h - 2);
  EXPECT_NEAR(corner.r, 0x33, 3) << "sky corner " << corner.r << "," << corner.g << "," << corner.b;
  EXPECT_NEAR(corner.g, 0x80, 3);
  EXPECT_NEAR(corner.b, 0xE6, 3);

  int textPixels = 0;
  for (int y = static_cast<int>(label.y); y < static_cast<int>(label.yMax()); ++y) {
    for (int x = static_cast<int>(label.x); x < static_cast<int>(label.xMax()); ++x) {
      Pixel p = at(x, y);
      // Counts as yellow: the sky fails on its blue of 230 and the green bar on its red. Softened
      // glyph edges may be missed, so the count is a minimum.
      if (p.r > 200 && p.g > 200 && p.b < 90) ++textPixels;
    }
  }
  EXPECT_GT(textPixels, 100) << "yellow glyph pixels inside the label's area";
  int strayText = 0;
  // The label ends at row 48, well above this half. The health bar lies inside it, but green
  // without red is not counted.
  for (int y = h / 2; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      Pixel p = at(x, y);
      if (p.r > 200 && p.g > 200 && p.b < 90) ++strayText;
    }
  }
  EXPECT_EQ(strayText, 0) << "no text colour outside the label";

  // The health bar, half full: green on its left half, sky on its right.
  Pixel full = at(20 + 25, 208), empty = at(20 + 75, 208);
  // The fill ends at column 70, so columns 45 and 95 lie in the middle of the two halves, and row
  // 208 is the middle of the bar's height.
  EXPECT_TRUE(full.g > 200 && full.r < 40 && full.b < 40) << full.r << "," << full.g << "," << full.b;
  EXPECT_NEAR(empty.b, 0xE6, 3) << "the unfilled half shows the sky";
  stbi_image_free(png);
  if (!std::getenv("VK_KEEP_SHOT")) std::filesystem::remove(path);  // VK_KEEP_SHOT=1 to look at it
}

// What the scene data asks for shows on screen: each case changes the test scene, then the
// centre (the cube) and a corner (the sky) are read back.
TEST_F(XvfbRenderTest, SceneDataChangesShowOnScreen) {
  // A 2 x 2 green picture for the textured case.
  std::filesystem::path dir = rt.dataDir();
  std::filesystem::create_directories(dir / "textures");
  std::vector<uint8_t> green(2 * 2 * 4, 0);
  // Sets the green and alpha bytes of each pixel; red and blue stay 0.
  for (size_t i = 0; i < green.size(); i += 4) green[i + 1] = green[i + 3] = 255;
  std::string error;
  ASSERT_TRUE(WritePng((dir / "textures" / "green.png").string(), 2, 2, green, &error)) << error;

  auto* crate = rt.Find("Crate")->GetComponent<MeshRenderer>();
  Camera* cam = Camera::Main(rt);
  // A reference, so that the cases change the settings the renderer reads; the next line takes a
  // copy to restore them from.
  RenderSettings& look = RenderWorld::Of(rt).settings;
  const RenderSettings plain = look;
  struct Case {
    const char* what;
    std::function<void()> change;
    // A negative centre.r selects another check: -3 the blend with the sky, -2 mostly green, -1 no
    // check of the centre. The corner is compared in all cases.
    Pixel centre, corner;
  } cases[] = {
      {"dense fog hides the cube in the fog colour",
       [&] {
         look.Fog = true;
         look.FogColor = Color{0.5f, 0.5f, 0.5f, 1};
         // Dense enough that the cube, about 4 units away, takes on the fog colour entirely: 0.5 *
         // 255 rounds to 128. The corner is still expected in the plain sky colour, as fog does
         // not tint the sky.
         look.FogDensity = 2;
       },
       {128, 128, 128}, {0x33, 0x80, 0xE6}},
      // Half red over the blue sky (cube lit: red about 1, sky 0x33, 0x80, 0xE6).
      {"a see-through colour blends with the sky behind",
       [&] { crate->MaterialColor = Color{1, 0, 0, 0.5f}; }, {-3, -3, -3}, {0x33, 0x80, 0xE6}},
      {"a switched-off renderer leaves the sky", [&] { crate->SetEnabled(false); }, {0x33, 0x80, 0xE6}, {0x33, 0x80, 0xE6}},
      {"a solid-colour camera clears to its colour",
       [&] {
         cam->ClearFlags = CameraClear::SolidColor;
         cam->BackgroundColor = Color{0, 0, 0, 1};
       },
       {-1, -1, -1}, {0, 0, 0}},
      {"a texture multiplies the material colour",
       [&] {
         // White lets the texture's colour through unchanged; the usual red times the green
         // picture would come out black.
         crate->MaterialColor = Color{1, 1, 1, 1};
         crate->Texture.path = "textures/green.png";
       },
       {-2, -2, -2}, {0x33, 0x80, 0xE6}},
  };
  for (const Case& c : cases) {
    // Undo the previous case before applying the next one; the changes would otherwise pile up,
    // and a switched-off cube would stay hidden.
    look = plain;
    crate->SetEnabled(true);
    crate->MaterialColor = Color{1, 0, 0, 1};
    crate->Texture.path.clear();
    cam->ClearFlags = CameraClear::Sky;
    c.change();
    std::vector<uint8_t> png = Shoot();
    ASSERT_FALSE(png.empty()) << c.what;
    auto at = [&](int x, int y) {
      const uint8_t* p = png.data() + (static_cast<size_t>(y) * kWidth + x) * 3;
      return Pixel{p[0], p[1], p[2]};
    };
    Pixel centre = at(kWidth / 2, kHeight / 2), corner = at(kWidth - 2, kHeight - 2);
    if (c.centre.r == -3) {
      // Red comes to about 0.5 * 255 + 0.5 * 51 = 153, while green and blue keep half of the sky's
      // share, 64 and 115.
      EXPECT_GT(centre.r, 0x80) << c.what;
      EXPECT_NEAR(centre.g, 0x80 / 2, 12) << c.what;
      EXPECT_NEAR(centre.b, 0xE6 / 2, 12) << c.what;
    } else if (c.centre.r == -2) {
      EXPECT_TRUE(centre.g > 100 && centre.r < 30 && centre.b < 30) << c.what << ": " << centre.r << "," << centre.g;
    } else if (c.centre.r >= 0) {
      EXPECT_NEAR(centre.r, c.centre.r, 4) << c.what;
      EXPECT_NEAR(centre.g, c.centre.g, 4) << c.what;
      EXPECT_NEAR(centre.b, c.centre.b, 4) << c.what;
    }
    EXPECT_NEAR(corner.r, c.corner.r, 4) << c.what;
    EXPECT_NEAR(corner.g, c.corner.g, 4) << c.what;
    EXPECT_NEAR(corner.b, c.corner.b, 4) << c.what;
  }
  // Has to come before the missing picture is asked for, because that logs these same words.
  EXPECT_FALSE(rt.log().Contains("could not be read")) << "the texture was found";
  crate->Texture.path = "textures/missing.png";
  // The picture itself does not matter; the frame is drawn so that the renderer tries to load the
  // texture.
  Shoot();
  EXPECT_TRUE(rt.log().Contains("texture \"textures/missing.png\" could not be read", LogLevel::Warning));
  std::filesystem::remove_all(dir);
}

TEST_F(XvfbRenderTest, ClosingTheWindowQuitsAndAResizeChangesTheScreenSize) {
  EXPECT_EQ(RenderWorld::Of(rt).screenWidth(), kWidth) << "the device's screen is the window's";
  SDL_SetWindowSize(front->window().handle(), 400, 300);
  // The X server answers a resize in its own time, so up to 20 frames are allowed, and the loop
  // ends as soon as the new width arrives.
  for (int i = 0; i < 20 && RenderWorld::Of(rt).screenWidth() != 400; ++i) {
    SDL_PumpEvents();
    rt.Step(1.0f / 60.0f);
  }
  EXPECT_EQ(RenderWorld::Of(rt).screenWidth(), 400);
  EXPECT_EQ(RenderWorld::Of(rt).screenHeight(), 300);

  EXPECT_FALSE(rt.QuitRequested());
  SDL_Event quit{};
  // SDL's own request to quit, put into its queue by hand; the next step has to pick it up.
  quit.type = SDL_QUIT;
  SDL_PushEvent(&quit);
  rt.Step(1.0f / 60.0f);
  EXPECT_TRUE(rt.QuitRequested());
}

// Each test opens its own sound output, so its queue starts empty and the first frame tops it up
// in full, whatever the clock on the wall says.
TEST_F(XvfbRenderTest, TheAudioModuleIsMixedIntoTheSoundOutput) {
  ASSERT_TRUE(front->hasSound()) << "SDL's dummy sound driver stands in for a sound card";
  rt.Step(1.0f / 60.0f);
  EXPECT_EQ(front->audioFramesMixed(), 0) << "no audio module, nothing to mix";
  // Built with the output's own sample rate, the one its sound is mixed at.
  rt.AddModule<Audio>(rt, front->audioSampleRate());
  rt.Step(1.0f / 60.0f);
  // A twentieth of a second is more than the step's sixtieth: at 48000 Hz, 2400 frames against
  // 800. Mixing just one frame's worth would fail.
  EXPECT_GE(front->audioFramesMixed(), front->audioSampleRate() / 20) << "the queue is topped up a little ahead";
}

TEST_F(XvfbRenderTest, APlayingToneReachesTheOutput) {
  auto& audio = rt.AddModule<Audio>(rt, front->audioSampleRate());
  audio.PlayClipAtPoint(AudioClipAsset{"tone:440:0.5"}, glm::vec3(0), 1.0f);
  float peak = 0;
  // Stands in for the usual mixing: it asks the module for the same samples and notes the loudest
  // on the way through.
  front->SetAudioMixer([&](float* out, int frames) {
    audio.Mix(out, frames, 2, front->audioSampleRate());
    // Two channels are interleaved, so there are frames * 2 samples to look at.
    for (int i = 0; i < frames * 2; ++i) peak = std::max(peak, std::abs(out[i]));
  });
  rt.Step(1.0f / 60.0f);
  EXPECT_GT(peak, 0.01f);
}

}  // namespace

// An advertisement showing covers the whole window with its placeholder, text on it, until it ends.
TEST_F(XvfbRenderTest, AnAdvertisementCoversTheWindowWhileItShows) {
  auto& ads = rt.AddModule<ads::AdService>(rt);
  auto interstitial = ads.CreateInterstitial("unit");
  interstitial->Load();
  // Loading takes some game time, so a second passes in steps of 0.1 before the advertisement is
  // expected to be ready.
  rt.RunFor(1.0, 0.1f);
  ASSERT_TRUE(interstitial->IsLoaded());
  interstitial->Show();
  std::vector<uint8_t> shown = Shoot();
  ASSERT_FALSE(shown.empty()) << front->LastScreenshotError();
  auto at = [&](const std::vector<uint8_t>& rgb, int x, int y) {
    const uint8_t* p = rgb.data() + (static_cast<size_t>(y) * kWidth + x) * 3;
    return Pixel{p[0], p[1], p[2]};
  };
  // Turns the colour's 0 to 1 range into a byte, rounding to the nearest. The red value serves for
  // all three channels below, so the background has to be a neutral grey.
  const int grey = static_cast<int>(WindowModule::kAdBackground.r * 255.0f + 0.5f);
  int white = 0, placeholder = 0;
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      Pixel p = at(shown, x, y);
      white += p.r > 200 && p.g > 200 && p.b > 200;
      placeholder += std::abs(p.r - grey) <= 3 && std::abs(p.g - grey) <= 3 && std::abs(p.b - grey) <= 3;
    }
  }
  // 8/10 of 76800 pixels is 61440; the remainder leaves room for the text and its soft edges.
  EXPECT_GT(placeholder, kWidth * kHeight * 8 / 10) << "neither the cube nor the sky shows through";
  EXPECT_GT(white, 100) << "the placeholder says what it is";

  rt.RunFor(4.0, 0.1f);  // it ends
  std::vector<uint8_t> after = Shoot();
  ASSERT_FALSE(after.empty());
  Pixel corner = at(after, kWidth - 2, kHeight - 2);
  // Blue tells the two apart: 230 in the sky against the grey of the placeholder.
  EXPECT_NEAR(corner.b, 0xE6, 3) << "the sky is back";
}
