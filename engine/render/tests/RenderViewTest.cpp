// What a camera sees: enabled renderers on active objects, culled by view and distance, with their
// materials, the sun and the sky; and the same built from scene data.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/render/Render.h"
#include "engine/runtime/Runtime.h"

using namespace eng;

namespace {

// Googletest builds a new fixture for each test, so every test has its own runtime, materials and
// settings and starts with the camera as the sole object.
class RenderViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Runs before every test in the same process, so registering the types again has to be
    // harmless.
    RegisterRenderTypes();
    GameObject* obj = rt.CreateObject("Main Camera");
    obj->tag = "MainCamera";
    camera = obj->AddComponent<Camera>();  // at the origin looking along +Z
  }
  // The object belongs to the runtime; the returned pointer is for adjusting the renderer
  // afterwards. The default cube has sides of one unit, which the distances in the tests rely on.
  MeshRenderer* Add(const char* name, const glm::vec3& at, MeshKind kind = MeshKind::Cube) {
    GameObject* obj = rt.CreateObject(name);
    obj->transform().SetPosition(at);
    auto* r = obj->AddComponent<MeshRenderer>();
    r->Mesh = kind;
    return r;
  }
  // Builds a new view on each call, so a change made to the scene shows in the next call. The
  // names keep the order of the view's items, and callers compare that order too.
  std::vector<std::string> Drawn() {
    std::vector<std::string> names;
    for (const DrawItem& item : BuildRenderView(rt, *camera).items) names.push_back(item.renderer->gameObject().name);
    return names;
  }

  Runtime rt;
  Camera* camera = nullptr;
};

TEST_F(RenderViewTest, OnlyEnabledRenderersOnActiveObjectsAreDrawn) {
  MeshRenderer* crate = Add("Crate", {0, 0, 5});
  MeshRenderer* gun = Add("Gun", {0.3f, -0.2f, 1});
  GameObject* body = rt.CreateObject("Body");
  MeshRenderer* arm = Add("Arm", {1, 0, 8});
  // Arm itself stays enabled and active throughout, so it can vanish below only through its
  // parent.
  arm->transform().SetParent(&body->transform());

  EXPECT_EQ(Drawn(), (std::vector<std::string>{"Crate", "Gun", "Arm"}));
  gun->SetEnabled(false);
  body->SetActive(false);
  EXPECT_EQ(Drawn(), (std::vector<std::string>{"Crate"})) << "a hidden item and the child of an inactive body";
  gun->SetEnabled(true);
  body->SetActive(true);
  crate->gameObject().SetActive(false);
  EXPECT_EQ(Drawn(), (std::vector<std::string>{"Gun", "Arm"}));
}

TEST_F(RenderViewTest, CullsWhatIsOutsideTheViewOrTooFar) {
  // The two limits are set far apart so that the draw distance of 100 decides here and the far
  // plane stays out of the way.
  RenderWorld::Of(rt).settings.DrawDistance = 100;
  camera->FarClipPlane = 1000;
  // A cube reaches half a unit from its centre. At z = 100.4 its near face is at 99.9, inside the
  // limit of 100; at z = 101 it is at 100.5, outside.
  struct Case {
    const char* name;
    glm::vec3 at;
    bool drawn;
  } cases[] = {
      {"ahead", {0, 0, 50}, true},
      {"behind", {0, 0, -10}, false},
      {"far left outside the view", {-60, 0, 10}, false},
      {"beyond the draw distance", {0, 0, 101}, false},
      {"bounds reach back inside the distance", {0, 0, 100.4f}, true},
      {"straddling the side of the view", {-10.9f, 0, 10}, true},
  };
  for (const Case& c : cases) Add(c.name, c.at);
  RenderView view = BuildRenderView(rt, *camera);
  std::vector<std::string> drawn;
  for (const DrawItem& item : view.items) drawn.push_back(item.renderer->gameObject().name);
  int culled = 0;
  for (const Case& c : cases) {
    bool isDrawn = std::find(drawn.begin(), drawn.end(), c.name) != drawn.end();
    EXPECT_EQ(isDrawn, c.drawn) << c.name;
    // The expected count comes from the table, so a new row needs no other change. The camera
    // object has no renderer and does not count as culled.
    culled += c.drawn ? 0 : 1;
  }
  EXPECT_EQ(view.culled, culled);

  // The smaller of far plane and draw distance wins, here 20 against 100. That drops the cube at
  // 50 and keeps the one at depth 10.
  camera->FarClipPlane = 20;
  EXPECT_EQ(BuildRenderView(rt, *camera).drawDistance, 20) << "a near far plane shortens the draw distance";
  EXPECT_EQ(Drawn(), (std::vector<std::string>{"straddling the side of the view"}));
}

TEST_F(RenderViewTest, BigObjectsAreKeptWhileAnyPartIsInView) {
  // A 10 x 10 plane whose centre is behind the camera still covers the ground in front of it.
  MeshRenderer* ground = Add("Ground", {0, -1, -3}, MeshKind::Plane);
  EXPECT_EQ(Drawn().size(), 1u);
  // The plane reaches 5 units each way, so from z = -3 it first extends to z = 2, ahead of the
  // camera. At a tenth of the size it spans only -3.5 to -2.5.
  ground->transform().SetLocalScale({0.1f, 1, 0.1f});
  EXPECT_TRUE(Drawn().empty()) << "scaled down it lies wholly behind";
}

TEST_F(RenderViewTest, SharedMaterialsChangeEveryRendererThatNamesThem) {
  MeshRenderer* player = Add("Player", {0, 0, 5});
  player->Material = "Skin";
  player->MaterialColor = Color{1, 0, 0, 1};
  player->Texture.path = "textures/farmer.png";
  MeshRenderer* preview = Add("Preview", {1, 0, 5});
  // Both renderers name "Skin" but carry different colours. The first one in the view creates the
  // shared material from its own values, and the colour given to the second is then ignored.
  preview->Material = "Skin";
  preview->MaterialColor = Color{0, 1, 0, 1};  // comes second: the shared one already exists
  // With no material name set, this renderer keeps its own colour and stays out of the shared set.
  MeshRenderer* own = Add("Crate", {2, 0, 5});
  own->MaterialColor = Color{0, 0, 1, 1};

  RenderView before = BuildRenderView(rt, *camera);
  ASSERT_EQ(before.items.size(), 3u);
  EXPECT_EQ(before.items[0].color, (Color{1, 0, 0, 1}));
  EXPECT_EQ(before.items[1].color, (Color{1, 0, 0, 1}));
  EXPECT_EQ(before.items[1].texture, "textures/farmer.png");
  EXPECT_EQ(before.items[2].color, (Color{0, 0, 1, 1}));
  EXPECT_TRUE(before.items[2].texture.empty());

  // Get must hand back the stored material itself, so that the edit reaches both renderers at the
  // next view without touching either of them.
  RenderWorld::Of(rt).materials.Get("Skin").texture.path = "textures/soldier.png";
  RenderView after = BuildRenderView(rt, *camera);
  EXPECT_EQ(after.items[0].texture, "textures/soldier.png");
  EXPECT_EQ(after.items[1].texture, "textures/soldier.png");
  // Still one entry: the unnamed crate added none, and building two views did not duplicate
  // "Skin".
  EXPECT_EQ(RenderWorld::Of(rt).materials.Count(), 1u);
}

TEST_F(RenderViewTest, SunSkyAndClearColour) {
  RenderWorld::Of(rt).settings.SkyTint = Color{0.2f, 0.4f, 0.8f, 1};
  RenderView dark = BuildRenderView(rt, *camera);
  EXPECT_FALSE(dark.hasLight);
  EXPECT_EQ(dark.clearColor, (Color{0.2f, 0.4f, 0.8f, 1})) << "sky cameras clear to the sky tint";

  GameObject* sunObj = rt.CreateObject("Sun");
  // A quarter turn about X swings the forward axis from +Z to -Y, which is the light direction
  // expected below.
  sunObj->transform().SetEulerAngles({90, 0, 0});  // pitched down: shining straight down
  Light* sun = sunObj->AddComponent<Light>();
  sun->LightColor = Color{1, 0.5f, 0.25f, 1};
  sun->Intensity = 2;
  RenderView lit = BuildRenderView(rt, *camera);
  ASSERT_TRUE(lit.hasLight);
  EXPECT_NEAR(lit.lightDirection.y, -1, 1e-5f);
  // The view's light colour is already multiplied by intensity: (1, 0.5, 0.25) x 2 = (2, 1, 0.5).
  // Channels may therefore exceed 1.
  EXPECT_NEAR(lit.lightColor.r, 2, 1e-6f);
  EXPECT_NEAR(lit.lightColor.g, 1, 1e-6f);
  EXPECT_NEAR(lit.lightColor.b, 0.5f, 1e-6f);

  sun->Intensity = std::numeric_limits<float>::quiet_NaN();
  EXPECT_EQ(BuildRenderView(rt, *camera).lightColor, glm::vec3(0)) << "a NaN intensity is darkness";
  // This was the only light, so disabling it leaves the view without a sun.
  sun->SetEnabled(false);
  EXPECT_FALSE(BuildRenderView(rt, *camera).hasLight);

  // A solid-colour camera takes its own background and leaves the sky tint aside, although the
  // tint is still set.
  camera->ClearFlags = CameraClear::SolidColor;
  camera->BackgroundColor = Color{0, 0, 0, 1};
  EXPECT_EQ(BuildRenderView(rt, *camera).clearColor, (Color{0, 0, 0, 1}));
}

TEST_F(RenderViewTest, AnItemScaledToNothingIsNotDrawn) {
  GameObject* slot = rt.CreateObject("HandSlot");
  slot->transform().SetPosition({0, 0, 2});
  MeshRenderer* gun = Add("Gun", {0, 0, 2});
  gun->transform().SetParent(&slot->transform());
  EXPECT_EQ(Drawn().size(), 1u);
  // The scale is set on the parent and the gun's own stays as it was, so culling has to look at
  // the combined scale.
  slot->transform().SetLocalScale(glm::vec3(0));  // the first-person view hides the hand this way
  EXPECT_TRUE(Drawn().empty());
  slot->transform().SetLocalScale({1, 0, 1});
  EXPECT_TRUE(Drawn().empty()) << "flat in one axis is still nothing to see";
  // The product of the scales is now -1, so a test for nothingness must go by size and not by
  // sign. It also shows that the item returns after having been scaled to zero.
  slot->transform().SetLocalScale({-1, 1, 1});
  EXPECT_EQ(Drawn().size(), 1u) << "a mirrored item is still drawn";
}

TEST_F(RenderViewTest, ANaNPoseIsRefusedAndTheRendererStaysWhereItWas) {
  Add("Fine", {0, 0, 5});
  MeshRenderer* moved = Add("Moved", {1, 0, 5});
  // Only x is NaN, yet the position is refused at the setter, before it can reach culling, where
  // comparisons with NaN are false.
  moved->transform().SetPosition({std::numeric_limits<float>::quiet_NaN(), 0, 5});
  EXPECT_TRUE(rt.log().Contains("refused a non-finite position for \"Moved\""));
  RenderView view = BuildRenderView(rt, *camera);
  // Both items are still drawn and none is counted as culled, so the refused move cost the
  // renderer nothing.
  ASSERT_EQ(view.items.size(), 2u);
  EXPECT_EQ(view.culled, 0);
  for (const auto& item : view.items) EXPECT_TRUE(std::isfinite(item.renderer->transform().position().x));
}

TEST_F(RenderViewTest, TheNearestPointLightsInReachOfTheViewAreKept) {
  // Returns the light so that a single case can spoil one property, such as intensity, on the same
  // line.
  auto light = [&](const char* name, const glm::vec3& at, float range = 5.0f) {
    GameObject* obj = rt.CreateObject(name);
    obj->transform().SetPosition(at);
    auto* l = obj->AddComponent<PointLight>();
    l->Range = range;
    return l;
  };
  auto lit = [&] {
    std::vector<float> distances;
    for (const PointLightItem& l : BuildRenderView(rt, *camera).pointLights) distances.push_back(l.distance);
    return distances;
  };
  RenderWorld::Of(rt).settings.DrawDistance = 100;
  camera->FarClipPlane = 1000;
  // Created from far to near, the reverse of the expected result, so creation order cannot pass
  // for sorting. The lights at 25 and 30 fall to the limit of four.
  for (int i = 0; i < 6; ++i) light("Fire", {0, 0, 30.0f - 5.0f * i});  // 30, 25 ... 5 ahead
  EXPECT_EQ(lit(), (std::vector<float>{5, 10, 15, 20})) << "the nearest four, nearest first";

  // Switches off the first six so that they cannot take places in the second half.
  for (PointLight* l : rt.FindObjectsOfType<PointLight>()) l->gameObject().SetActive(false);
  // The reach decides: -8 + 5 = -3 is still behind the camera, while -3 + 5 = 2 is in front. Far
  // off, 104 - 5 = 99 is within the draw distance of 100 and 106 - 5 = 101 is not.
  light("Behind", {0, 0, -8}, 5.0f);        // its reach ends behind the camera
  light("Just behind", {0, 0, -3}, 5.0f);   // its reach comes into view
  light("Far", {0, 0, 104}, 5.0f);          // beyond the draw distance by less than its reach
  light("Beyond", {0, 0, 106}, 5.0f);
  light("Dark", {0, 0, 6}, 5.0f)->Intensity = -1.0f;
  light("No reach", {0, 0, 6}, std::numeric_limits<float>::quiet_NaN());
  light("Off", {0, 0, 7}, 5.0f)->SetEnabled(false);
  // Only two remain, below the limit of four, so each missing light was refused on its own
  // account. The one behind the camera reports 3, a distance and not a signed depth.
  EXPECT_EQ(lit(), (std::vector<float>{3, 104}));
}

TEST(RenderSceneData, CamerasLightsRenderersAndSettingsLoadFromScenes) {
  RegisterRenderTypes();
  Runtime rt;
  auto doc = nlohmann::json::parse(R"({
    "objects": [
      {"name": "Main Camera", "tag": "MainCamera", "position": [0, 1, -5],
       "components": [{"type": "Camera", "FieldOfView": 45, "FarClipPlane": 80, "ClearFlags": "SolidColor",
                       "BackgroundColor": "#102030"}]},
      {"name": "Sun", "rotation": [50, -30, 0], "components": [{"type": "Light", "Color": "yellow", "Intensity": 0.8}]},
      {"name": "Ground", "components": [{"type": "MeshRenderer", "Mesh": "HeightField", "Color": [0.2, 0.5, 0.2],
        "Terrain": {"Resolution": 2, "Size": [20, 4, 20], "Heights": [0, 0, 1, 0.5]}}]},
      {"name": "Zombie", "position": [0, 1, 3], "components": [{"type": "MeshRenderer", "Mesh": "Capsule",
        "Material": "ZombieSkin", "enabled": false}]},
      {"name": "Look", "components": [{"type": "SceneRenderSettings",
        "Settings": {"Fog": true, "FogColor": "#808080", "FogDensity": 0.03, "SkyTint": "#3366CC"}}]}
    ]})");
  std::string error;
  ASSERT_TRUE(rt.scenes().LoadSceneFromJson("look", doc, &error)) << error;
  Camera* cam = Camera::Main(rt);
  ASSERT_NE(cam, nullptr);
  EXPECT_EQ(cam->FieldOfView, 45);
  EXPECT_EQ(cam->ClearFlags, CameraClear::SolidColor);
  // The settings are read from the runtime's render world, so this also checks that the scene
  // component has passed its values on.
  const RenderSettings& s = RenderWorld::Of(rt).settings;
  EXPECT_TRUE(s.Fog);
  EXPECT_FLOAT_EQ(s.FogDensity, 0.03f);
  EXPECT_EQ(s.SkyTint, Color::FromHex("#3366CC"));
  auto* ground = rt.Find("Ground")->GetComponent<MeshRenderer>();
  EXPECT_EQ(ground->Mesh, MeshKind::HeightField);
  // The second pair of heights is the far row, z = 20, with 1 and 0.5 at its ends. Halfway along
  // is 0.75, times the vertical size 4.
  EXPECT_FLOAT_EQ(ground->Terrain.SampleHeight(10, 20), 0.75f * 4) << "halfway along the far row";
  EXPECT_FALSE(rt.Find("Zombie")->GetComponent<MeshRenderer>()->enabled());
  EXPECT_NEAR(Light::Sun(rt)->Intensity, 0.8f, 1e-6f);
}

TEST(RenderSceneData, BadValuesFailTheLoadOrAreCorrectedWithALogLine) {
  RegisterRenderTypes();
  // These mistakes stop the load: an unknown enum name, a wrong type, an unknown key and a list
  // given as text. The error has to contain the culprit.
  struct Case {
    const char* component;
    const char* errorPart;
  } refused[] = {
      {R"({"type": "MeshRenderer", "Mesh": "Teapot"})", "Teapot"},
      {R"({"type": "Camera", "FieldOfView": "wide"})", "FieldOfView"},
      {R"({"type": "SceneRenderSettings", "Settings": {"Foggy": true}})", "Foggy"},
      {R"({"type": "MeshRenderer", "Terrain": {"Heights": "flat"}})", "Heights"},
  };
  for (const Case& c : refused) {
    // A new runtime for each case keeps a failed load from affecting the next one.
    Runtime rt;
    auto doc = nlohmann::json::parse(std::string(R"({"objects": [{"name": "A", "components": [)") + c.component + "]}]}");
    std::string error;
    EXPECT_FALSE(rt.scenes().LoadSceneFromJson("bad", doc, &error)) << c.component;
    EXPECT_NE(error.find(c.errorPart), std::string::npos) << error;
  }

  Runtime rt;
  auto doc = nlohmann::json::parse(R"({"objects": [
      {"name": "Ground", "components": [{"type": "MeshRenderer", "Mesh": "HeightField",
        "Terrain": {"Resolution": 3, "Heights": [0, 1]}}]},
      {"name": "Look", "components": [{"type": "SceneRenderSettings", "Settings": {"FogDensity": -2}}]}]})");
  std::string error;
  // Values of the right type but out of range do not stop the load. The short height list (2 where
  // 3 x 3 = 9 are needed) and the negative density each leave a warning.
  ASSERT_TRUE(rt.scenes().LoadSceneFromJson("odd", doc, &error)) << error;
  EXPECT_TRUE(rt.log().Contains("Heights has 2 values, Resolution 3 needs 9", LogLevel::Warning));
  EXPECT_TRUE(rt.log().Contains("corrected FogDensity", LogLevel::Warning));
  EXPECT_EQ(RenderWorld::Of(rt).settings.FogDensity, 0.0f);
}

}  // namespace
