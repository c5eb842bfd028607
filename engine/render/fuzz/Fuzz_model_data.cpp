// Any model file (a mod's, a download's) is read into a mesh or refused with a reason: every index
// points at a vertex, every normal is unit length, the bounds hold every vertex.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "engine/render/ModelMesh.h"

namespace {

[[noreturn]] void Fail(const char* why) {
  std::fprintf(stderr, "fuzz_model_data: %s\n", why);
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::string error;
  const auto model = eng::ReadModel(text, "fuzzed", &error);
  if (!model) {
    if (error.empty()) Fail("a refusal without a reason");
    return 0;
  }
  const auto& mesh = model->mesh;
  if (mesh.indices.empty() || mesh.indices.size() % 3 != 0) Fail("indices that are not whole triangles");
  for (uint32_t i : mesh.indices) {
    if (i >= mesh.vertices.size()) Fail("an index past the last vertex");
  }
  for (const auto& v : mesh.vertices) {
    if (!(std::abs(glm::length(v.normal) - 1.0f) < 1e-3f)) {
      Fail("a normal that is not unit length");
    }
    for (int c = 0; c < 3; ++c) {
      if (v.position[c] < model->min[c] || v.position[c] > model->max[c]) Fail("a vertex outside the bounds");
    }
  }
  return 0;
}
