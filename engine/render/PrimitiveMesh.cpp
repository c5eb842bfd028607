/*
 * Builds the triangles of the primitive shapes and of height-field ground. BuildPrimitiveMesh
 * gives a MeshWriter to one shape function; curved sides and the plane are written as functions
 * over the unit square, which Grid samples into vertices and joins into quads. Triangle takes its
 * winding from vertex normals, so vertices must be added with their normals before the triangles
 * that use them. BuildHeightFieldMesh runs through the same Grid and then colours each vertex by
 * its slope.
 */
#include "engine/render/PrimitiveMesh.h"

#include <algorithm>
#include <cmath>

namespace eng {

namespace {

constexpr float kPi = 3.14159265358979f;

class MeshWriter {
 public:
  explicit MeshWriter(MeshData& mesh) : mesh_(mesh) {}

  uint32_t Vertex(const glm::vec3& p, const glm::vec3& n, const glm::vec2& uv) {
    mesh_.vertices.push_back({p, n, uv});
    return static_cast<uint32_t>(mesh_.vertices.size() - 1);
  }

  // Adds the triangle turned so that it faces the way its vertices' normals do; that one rule keeps
  // every generator below free of winding bookkeeping.
  void Triangle(uint32_t a, uint32_t b, uint32_t c) {
    const auto& v = mesh_.vertices;
    glm::vec3 face = glm::cross(v[b].position - v[a].position, v[c].position - v[a].position);
    glm::vec3 wanted = v[a].normal + v[b].normal + v[c].normal;
    // Where corners coincide, as at a sphere's top pole, the cross product is zero and the order
    // stays as given.
    if (glm::dot(face, wanted) < 0.0f) std::swap(b, c);
    mesh_.indices.insert(mesh_.indices.end(), {a, b, c});
  }

  void Quad(uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
    Triangle(a, b, c);
    Triangle(a, c, d);
  }

  // A grid of (columns + 1) x (rows + 1) vertices from `at(u, v)` with u, v in [0, 1].
  template <class F>
  void Grid(int columns, int rows, F at) {
    // Taken before any vertex is added, so several grids can share one mesh, as the capsule's
    // three do.
    uint32_t first = static_cast<uint32_t>(mesh_.vertices.size());
    for (int r = 0; r <= rows; ++r) {
      // The last column is a vertex of its own even where a shape closes on itself, so u can reach
      // 1 there instead of running back to 0 across the final strip.
      for (int c = 0; c <= columns; ++c) {
        glm::vec2 uv{static_cast<float>(c) / columns, static_cast<float>(r) / rows};
        glm::vec3 p, n;
        at(uv.x, uv.y, p, n);
        Vertex(p, n, uv);
      }
    }
    // Vertices lie row by row: with 4 columns, column 2 of row 1 is 1 x 5 + 2 = 7 after the first.
    auto index = [&](int c, int r) { return first + static_cast<uint32_t>(r * (columns + 1) + c); };
    for (int r = 0; r < rows; ++r) {
      for (int c = 0; c < columns; ++c) Quad(index(c, r), index(c + 1, r), index(c + 1, r + 1), index(c, r + 1));
    }
  }

 private:
  MeshData& mesh_;
};

// Faces share no vertices, 24 in all, so each keeps a flat normal and shows the whole texture.
void Cube(MeshWriter& w) {
  const glm::vec3 normals[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
  for (const glm::vec3& n : normals) {
    // Two axes across the face, so its four corners are n/2 +- u/2 +- v/2.
    glm::vec3 u = std::abs(n.y) > 0.5f ? glm::vec3(1, 0, 0) : glm::vec3(0, 1, 0);
    glm::vec3 v = glm::cross(n, u);
    uint32_t a = w.Vertex((n - u - v) * 0.5f, n, {0, 0});
    uint32_t b = w.Vertex((n + u - v) * 0.5f, n, {1, 0});
    uint32_t c = w.Vertex((n + u + v) * 0.5f, n, {1, 1});
    uint32_t d = w.Vertex((n - u + v) * 0.5f, n, {0, 1});
    w.Quad(a, b, c, d);
  }
}

// Theta runs down from the top pole and phi around the y axis: theta 0 gives (0, 1, 0), and a
// quarter turn with phi 0 gives (1, 0, 0).
glm::vec3 OnSphere(float theta, float phi) {
  return {std::sin(theta) * std::cos(phi), std::cos(theta), std::sin(theta) * std::sin(phi)};
}

void Sphere(MeshWriter& w, int segments) {
  // Theta covers half a turn and phi a full one, so half as many rings keep the cells about
  // square.
  int rings = std::max(segments / 2, 3);
  w.Grid(segments, rings, [](float u, float v, glm::vec3& p, glm::vec3& n) {
    n = OnSphere(v * kPi, u * 2.0f * kPi);
    p = n * 0.5f;
  });
}

void Capsule(MeshWriter& w, int segments) {
  // Two half spheres of radius 0.5 pulled 0.5 up and down; the band between the rings where they
  // meet is the straight side.
  int half = std::max(segments / 4, 2);
  for (int cap = 0; cap < 2; ++cap) {
    float lift = cap == 0 ? 0.5f : -0.5f;
    // The upper cap runs from the pole to the equator, the lower one from the equator to the other
    // pole.
    float from = cap == 0 ? 0.0f : 0.5f * kPi;
    w.Grid(segments, half, [&](float u, float v, glm::vec3& p, glm::vec3& n) {
      n = OnSphere(from + v * 0.5f * kPi, u * 2.0f * kPi);
      p = n * 0.5f + glm::vec3(0, lift, 0);
    });
  }
  w.Grid(segments, 1, [](float u, float v, glm::vec3& p, glm::vec3& n) {
    n = OnSphere(0.5f * kPi, u * 2.0f * kPi);
    p = n * 0.5f + glm::vec3(0, 0.5f - v, 0);
  });
}

void Cylinder(MeshWriter& w, int segments) {
  w.Grid(segments, 1, [](float u, float v, glm::vec3& p, glm::vec3& n) {
    n = OnSphere(0.5f * kPi, u * 2.0f * kPi);
    p = n * 0.5f + glm::vec3(0, 1.0f - 2.0f * v, 0);
  });
  // The caps need vertices of their own, because their normals point up or down while the side's
  // point outwards at the same rim.
  for (float y : {1.0f, -1.0f}) {
    glm::vec3 n{0, y, 0};
    uint32_t center = w.Vertex({0, y, 0}, n, {0.5f, 0.5f});
    for (int s = 0; s <= segments; ++s) {
      float phi = 2.0f * kPi * static_cast<float>(s) / segments;
      glm::vec3 rim{0.5f * std::cos(phi), y, 0.5f * std::sin(phi)};
      uint32_t i = w.Vertex(rim, n, {0.5f + rim.x, 0.5f + rim.z});
      // The first rim vertex has no neighbour to join yet; the last one repeats its position and
      // closes the disc.
      if (s > 0) w.Triangle(center, i - 1, i);
    }
  }
}

void Plane(MeshWriter& w) {
  w.Grid(1, 1, [](float u, float v, glm::vec3& p, glm::vec3& n) {
    n = {0, 1, 0};
    p = {(u - 0.5f) * 10.0f, 0.0f, (v - 0.5f) * 10.0f};
  });
}

}  // namespace

MeshData BuildPrimitiveMesh(MeshKind kind, int detail) {
  // The lower limit keeps round shapes from collapsing, and the upper one bounds their cost: a
  // sphere at 256 has 257 x 129 = 33,153 vertices.
  detail = std::clamp(detail, 6, 256);
  MeshData mesh;
  MeshWriter w(mesh);
  switch (kind) {
    case MeshKind::Cube: Cube(w); break;
    case MeshKind::Sphere: Sphere(w, detail); break;
    case MeshKind::Capsule: Capsule(w, detail); break;
    case MeshKind::Cylinder: Cylinder(w, detail); break;
    case MeshKind::Plane: Plane(w); break;
    case MeshKind::HeightField: return BuildHeightFieldMesh(HeightField{});
    case MeshKind::Model: Cube(w); break;  // what a model that cannot be read is drawn as
  }
  return mesh;
}

MeshData BuildHeightFieldMesh(const HeightField& field) {
  HeightField usable = field;
  // An unusable grid becomes a single cell with no heights. It keeps the size it asked for, except
  // that negative or non-finite sides become 0.
  if (!field.Problem().empty()) {
    usable.Resolution = 2;
    usable.Heights.clear();
    for (int i = 0; i < 3; ++i) {
      if (!std::isfinite(usable.Size[i]) || usable.Size[i] < 0.0f) usable.Size[i] = 0.0f;
    }
  }
  const int cells = usable.Resolution - 1;
  // Grid steps in world units, for normals from the neighbours' heights.
  const float stepX = usable.Size.x / cells;
  const float stepZ = usable.Size.z / cells;
  MeshData mesh;
  MeshWriter w(mesh);
  w.Grid(cells, cells, [&](float u, float v, glm::vec3& p, glm::vec3& n) {
    // Grid passes column / cells, so multiplying back can land just under a whole number; rounding
    // recovers the sample where truncation could pick the one before.
    int x = static_cast<int>(std::lround(u * cells));
    int z = static_cast<int>(std::lround(v * cells));
    auto h = [&](int gx, int gz) { return usable.HeightAt(gx, gz) * usable.Size.y; };
    p = {u * usable.Size.x, h(x, z), v * usable.Size.z};
    // The slope is taken across both neighbours: a rise of 2 over two steps of 2 gives 0.5. The
    // lower bound on the divisor avoids dividing by zero on a side of no length.
    float dx = (h(x + 1, z) - h(x - 1, z)) / std::max(2.0f * stepX, 1e-6f);
    float dz = (h(x, z + 1) - h(x, z - 1)) / std::max(2.0f * stepZ, 1e-6f);
    n = glm::normalize(glm::vec3(-dx, 1.0f, -dz));
  });
  // Colour by slope: half a slope unit either side of SteepSlope blends flat into steep.
  const glm::vec3 flat(usable.FlatColor.r, usable.FlatColor.g, usable.FlatColor.b);
  const glm::vec3 steep(usable.SteepColor.r, usable.SteepColor.g, usable.SteepColor.b);
  const float edge = std::isfinite(usable.SteepSlope) ? std::max(usable.SteepSlope, 0.0f) : 0.7f;
  for (MeshVertex& v : mesh.vertices) {
    // Sine over cosine of the tilt, which is rise over run: a normal.y of 0.8 gives 0.6 / 0.8 =
    // 0.75.
    const float rise = std::sqrt(std::max(0.0f, 1.0f - v.normal.y * v.normal.y)) / std::max(v.normal.y, 1e-3f);
    // The blend runs from edge - 0.25 to edge + 0.25. With an edge of 0.7, a rise of 0.75 gives t
    // = 0.6, which the smooth curve below turns into 0.648 of the steep colour.
    const float t = std::clamp((rise - (edge - 0.25f)) / 0.5f, 0.0f, 1.0f);
    v.color = glm::mix(flat, steep, t * t * (3.0f - 2.0f * t));
  }
  return mesh;
}

}  // namespace eng
