// Models read from glTF text: geometry, colours and node transforms come through into our frame with
// the winding our renderer expects, and broken or hostile files are refused with a reason.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>

#include <unistd.h>

#include <nlohmann/json.hpp>

#include "engine/render/ModelMesh.h"
#include "engine/render/Render.h"
#include "engine/runtime/Runtime.h"

using namespace eng;
using nlohmann::json;

namespace {

// Packs three bytes into 24 bits and writes them as four 6-bit characters, with '=' where input
// bytes are lacking. The single byte 1 becomes 0x010000, whose sextets 0 and 16 give "AQ==".
std::string Base64(const std::vector<unsigned char>& bytes) {
  static const char* kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  for (size_t i = 0; i < bytes.size(); i += 3) {
    uint32_t v = static_cast<uint32_t>(bytes[i]) << 16;
    if (i + 1 < bytes.size()) v |= static_cast<uint32_t>(bytes[i + 1]) << 8;
    if (i + 2 < bytes.size()) v |= bytes[i + 2];
    out += kAlphabet[(v >> 18) & 63];
    out += kAlphabet[(v >> 12) & 63];
    out += i + 1 < bytes.size() ? kAlphabet[(v >> 6) & 63] : '=';
    out += i + 2 < bytes.size() ? kAlphabet[v & 63] : '=';
  }
  return out;
}

// Copies the values' raw memory to the end of the buffer. glTF data is little-endian, so this
// gives the right bytes on a little-endian machine. T must be trivially copyable.
template <typename T>
void Append(std::vector<unsigned char>& bytes, const std::vector<T>& values) {
  // The old size is taken before the resize, which may move the storage; data() is therefore read
  // afterwards.
  const size_t at = bytes.size();
  bytes.resize(at + values.size() * sizeof(T));
  std::memcpy(bytes.data() + at, values.data(), values.size() * sizeof(T));
}

// One triangle facing +Z in glTF's frame (counter-clockwise seen from +Z), red, green and blue at
// its corners, under a node moved 2 along +Y.
json Triangle() {
  // The three blocks must match the bufferViews below: nine floats make 36 bytes, nine more reach
  // 72, and four 16-bit indices end at 80. The index accessor counts 3, so the fourth value is
  // never used as an index.
  std::vector<unsigned char> bytes;
  Append(bytes, std::vector<float>{0, 0, 0, 1, 0, 0, 0, 1, 0});
  Append(bytes, std::vector<float>{1, 0, 0, 0, 1, 0, 0, 0, 1});
  Append(bytes, std::vector<uint16_t>{0, 1, 2, 0});  // padded to four bytes
  json j = json::parse(R"({
    "asset": {"version": "2.0"},
    "scene": 0,
    "scenes": [{"nodes": [0]}],
    "nodes": [{"mesh": 0, "translation": [0, 2, 0]}],
    "meshes": [{"primitives": [{"attributes": {"POSITION": 0, "COLOR_0": 1}, "indices": 2}]}],
    "accessors": [
      {"bufferView": 0, "componentType": 5126, "count": 3, "type": "VEC3", "min": [0, 0, 0], "max": [1, 1, 0]},
      {"bufferView": 1, "componentType": 5126, "count": 3, "type": "VEC3"},
      {"bufferView": 2, "componentType": 5123, "count": 3, "type": "SCALAR"}],
    "bufferViews": [
      {"buffer": 0, "byteOffset": 0, "byteLength": 36},
      {"buffer": 0, "byteOffset": 36, "byteLength": 36},
      {"buffer": 0, "byteOffset": 72, "byteLength": 8}],
    "buffers": [{"byteLength": 80}]
  })");
  // The bytes travel inside the JSON as a data URI, so the model needs no second file. The 80
  // bytes leave two over after 26 groups of three, so the text ends in one '='.
  j["buffers"][0]["uri"] = "data:application/octet-stream;base64," + Base64(bytes);
  return j;
}

TEST(ModelMesh, ReadsGeometryColoursAndNodeTransformsIntoOurFrame) {
  std::string error;
  auto model = ReadModel(Triangle().dump(), "triangle", &error);
  ASSERT_TRUE(model) << error;
  ASSERT_EQ(model->mesh.vertices.size(), 3u);
  ASSERT_EQ(model->mesh.TriangleCount(), 1u);
  const auto& v = model->mesh.vertices;
  // Mirrored in x into our left-handed frame, and lifted by the node.
  EXPECT_EQ(v[1].position, glm::vec3(-1, 2, 0));
  // Corner (0, 1, 0) has no x to mirror, and the node's 2 along y lifts it to 3.
  EXPECT_EQ(v[2].position, glm::vec3(0, 3, 0));
  EXPECT_EQ(v[0].color, glm::vec3(1, 0, 0));
  EXPECT_EQ(v[2].color, glm::vec3(0, 0, 1));
  // The bounds must hold the transformed corners, not the accessor's own min and max of (0, 0, 0)
  // and (1, 1, 0).
  EXPECT_EQ(model->min, glm::vec3(-1, 2, 0));
  EXPECT_EQ(model->max, glm::vec3(0, 3, 0));
  // The triangle's front still faces +Z, and our winding rule holds: cross(b - a, c - a) points to
  // the front.
  const auto& i = model->mesh.indices;
  // Mirroring turns the winding round. In the file's index order the edges would be (-1, 0, 0) and
  // (0, 1, 0), whose cross product points to -Z, so this passes only if the reader also reverses
  // the triangle.
  const glm::vec3 n = glm::cross(v[i[1]].position - v[i[0]].position, v[i[2]].position - v[i[0]].position);
  EXPECT_GT(n.z, 0.0f);
  // The file gives no normals, so these must have been worked out from the triangle itself.
  for (const MeshVertex& corner : v) EXPECT_NEAR(corner.normal.z, 1.0f, 1e-6f);
}

TEST(ModelMesh, RefusesBrokenAndHostileFilesWithAReason) {
  struct Case {
    const char* what;
    std::function<void(json&)> spoil;
    const char* reason;
  };
  // Each entry breaks one thing in a sound file. The accessor asks for 30 elements of 12 bytes,
  // 360 in all, from a view of 36; the view claims 4000 bytes of an 80-byte buffer. The
  // self-parenting node would recurse without end, so its refusal has to come from a depth limit.
  const std::vector<Case> cases = {
      {"not json", [](json& j) { j = "{ nope"; }, ""},
      {"an index past the last vertex",
       [](json& j) {
         std::vector<unsigned char> bytes;
         Append(bytes, std::vector<float>{0, 0, 0, 1, 0, 0, 0, 1, 0});
         Append(bytes, std::vector<float>{1, 0, 0, 0, 1, 0, 0, 0, 1});
         // Index 7 with only three vertices; the block sizes stay the same, so nothing else is
         // wrong with the file.
         Append(bytes, std::vector<uint16_t>{0, 1, 7, 0});
         j["buffers"][0]["uri"] = "data:application/octet-stream;base64," + Base64(bytes);
       },
       "past the last vertex"},
      {"an accessor longer than its view", [](json& j) { j["accessors"][1]["count"] = 30; }, ""},
      {"a view past its buffer", [](json& j) { j["bufferViews"][2]["byteLength"] = 4000; }, ""},
      {"a buffer in an outside file", [](json& j) { j["buffers"][0]["uri"] = "../../secret.bin"; }, ""},
      {"a node that is its own child", [](json& j) { j["nodes"][0]["children"] = {0}; }, "deeper"},
      {"a mesh that does not exist", [](json& j) { j["nodes"][0]["mesh"] = 5; }, ""},
      {"no triangles", [](json& j) { j["meshes"][0]["primitives"][0]["mode"] = 1; }, "no triangles"},
      {"positions as integers", [](json& j) { j["accessors"][0]["componentType"] = 5123; }, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh triangle for each case, so that one defect cannot carry over into the next.
    json j = Triangle();
    c.spoil(j);
    std::string error;
    // The "not json" case leaves a JSON string in j. Dumping it would add quotes and make it valid
    // JSON, so its raw text is passed instead.
    EXPECT_FALSE(ReadModel(j.is_string() ? j.get<std::string>() : j.dump(), "bad", &error));
    // The name given to ReadModel must appear in the message, so that a log line tells which model
    // was refused.
    EXPECT_NE(error.find("model \"bad\""), std::string::npos) << error;
    EXPECT_NE(error.find(c.reason), std::string::npos) << error;
  }
}

TEST(ModelMesh, ARendererDrawsItsModelOrACubeWhenTheFileIsMissing) {
  // The process id keeps test runs going on at the same time out of each other's folders.
  const auto dir = std::filesystem::temp_directory_path() / ("vk_models_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir / "models");
  // The temporary stream closes at the end of the statement, so the file is complete before any
  // renderer reads it.
  std::ofstream(dir / "models" / "tri.gltf") << Triangle().dump();
  RuntimeOptions options;
  options.dataDir = dir.string();
  // Two warnings are expected below; they are looked up in the log, so they need not be echoed.
  options.echoLevel = LogLevel::Off;
  Runtime rt(options);
  RegisterRenderTypes();
  auto add = [&](const char* path) {
    auto* r = rt.CreateObject(path)->AddComponent<MeshRenderer>();
    r->Mesh = MeshKind::Model;
    r->Model = path;
    return r;
  };
  MeshRenderer* good = add("models/tri.gltf");
  MeshRenderer* again = add("models/tri.gltf");
  MeshRenderer* missing = add("models/none.gltf");
  MeshRenderer* escaping = add("../outside.gltf");
  ASSERT_TRUE(good->model());
  // Compares the handles, not the contents: both renderers must share one loaded model.
  EXPECT_EQ(good->model(), again->model()) << "a model is read once per device";
  glm::vec3 lo, hi;
  LocalBounds(*good, lo, hi);
  // The top corner at y = 3 includes the node's lift, so these bounds come from the model and not
  // from a cube.
  EXPECT_EQ(hi, glm::vec3(0, 3, 0));
  EXPECT_FALSE(missing->model());
  EXPECT_FALSE(escaping->model());
  LocalBounds(*missing, lo, hi);
  EXPECT_EQ(hi, glm::vec3(0.5f)) << "a missing model keeps a cube's bounds";
  // The two failures are told apart: a path inside the folder with no file there, and a path that
  // climbs out with "..".
  EXPECT_TRUE(rt.log().Contains("no such file", LogLevel::Warning));
  EXPECT_TRUE(rt.log().Contains("not a path inside the data folder", LogLevel::Warning));
  std::filesystem::remove_all(dir);
}

}  // namespace
