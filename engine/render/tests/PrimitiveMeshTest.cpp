// The generated shapes: closed, wound outwards, the sizes the renderer's bounds promise; and the
// terrain grid with its heights and slopes.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/render/Render.h"

using namespace eng;

namespace {

// Volume by the divergence theorem: positive only when every face is wound outwards, and near the
// shape's true volume only when the surface is closed.
float SignedVolume(const MeshData& m) {
  // Each triangle forms a tetrahedron with the origin whose signed volume is a·(b×c)/6. Parts
  // lying outside the shape cancel between near and far faces, so the origin need not be inside.
  // For a unit cube centred on the origin each of the 12 triangles adds 1/12, giving 1.
  double v = 0;
  for (size_t i = 0; i < m.indices.size(); i += 3) {
    glm::vec3 a = m.vertices[m.indices[i]].position, b = m.vertices[m.indices[i + 1]].position,
              c = m.vertices[m.indices[i + 2]].position;
    v += glm::dot(a, glm::cross(b, c)) / 6.0;
  }
  return static_cast<float>(v);
}

// The checks run in order of dependency: the count is a multiple of three and the indices are in
// range before the last loop reads vertices through them. A failed ASSERT leaves this helper only,
// so the calling test carries on with the same mesh.
void ExpectWellFormed(const MeshData& m, const char* what) {
  ASSERT_FALSE(m.indices.empty()) << what;
  ASSERT_EQ(m.indices.size() % 3, 0u) << what;
  for (uint32_t i : m.indices) ASSERT_LT(i, m.vertices.size()) << what;
  for (const MeshVertex& v : m.vertices) {
    ASSERT_NEAR(glm::length(v.normal), 1.0f, 1e-4f) << what;
    ASSERT_GE(v.uv.x, 0.0f);
    ASSERT_LE(v.uv.x, 1.0f);
  }
  int inward = 0;
  for (size_t i = 0; i < m.indices.size(); i += 3) {
    const MeshVertex &a = m.vertices[m.indices[i]], &b = m.vertices[m.indices[i + 1]], &c = m.vertices[m.indices[i + 2]];
    // The cross product points to the side from which a, b, c run counter-clockwise, and its
    // length is twice the triangle's area.
    glm::vec3 face = glm::cross(b.position - a.position, c.position - a.position);
    if (glm::length(face) < 1e-7f) continue;  // the collapsed triangles at a sphere's poles
    // Summing the corner normals suits smooth shapes, where no single corner normal matches the
    // face. A face at right angles to the sum counts as inward too.
    if (glm::dot(face, a.normal + b.normal + c.normal) <= 0) ++inward;
  }
  EXPECT_EQ(inward, 0) << what << ": triangles wound against their normals";
}

TEST(PrimitiveMesh, ShapesAreClosedWoundOutwardsAndFitTheirBounds) {
  const float pi = 3.14159265f;
  // The volumes follow from a radius of 0.5: the sphere is 4/3·π·0.125 = π/6, the capsule adds a
  // cylinder of height 1 (π·0.25) to that sphere, and the cylinder is 2 high.
  struct Case {
    MeshKind kind;
    const char* name;
    float volume;     // of the true shape; the tessellation is a little smaller
    float tolerance;  // relative
  } cases[] = {
      {MeshKind::Cube, "cube", 1.0f, 1e-5f},
      {MeshKind::Sphere, "sphere", pi / 6, 0.03f},
      {MeshKind::Capsule, "capsule", pi * 0.25f + pi / 6, 0.03f},
      {MeshKind::Cylinder, "cylinder", pi * 0.25f * 2, 0.03f},
  };
  for (const Case& c : cases) {
    MeshData m = BuildPrimitiveMesh(c.kind, 32);
    ExpectWellFormed(m, c.name);
    float volume = SignedVolume(m);
    EXPECT_GT(volume, 0) << c.name << " is wound inwards";
    EXPECT_NEAR(volume, c.volume, c.volume * c.tolerance) << c.name;

    // Starting inside out lets the first vertex replace both corners.
    glm::vec3 lo(1e9f), hi(-1e9f);
    for (const MeshVertex& v : m.vertices) {
      lo = glm::min(lo, v.position);
      hi = glm::max(hi, v.position);
    }
    glm::vec3 boundsLo, boundsHi;
    LocalBounds(c.kind, nullptr, boundsLo, boundsHi);
    for (int axis = 0; axis < 3; ++axis) {
      // Compared for near equality rather than containment, so a bounding box that is too loose
      // fails as well as one that is too tight.
      EXPECT_NEAR(lo[axis], boundsLo[axis], 1e-4f) << c.name << " axis " << axis;
      EXPECT_NEAR(hi[axis], boundsHi[axis], 1e-4f) << c.name << " axis " << axis;
    }
  }
}

TEST(PrimitiveMesh, PlaneFacesUpAcrossTenUnits) {
  MeshData m = BuildPrimitiveMesh(MeshKind::Plane);
  ExpectWellFormed(m, "plane");
  for (const MeshVertex& v : m.vertices) {
    EXPECT_EQ(v.normal, glm::vec3(0, 1, 0));
    // Exact comparison works because 5 has an exact float form. Every vertex must be a corner, as
    // an inner one would have a smaller x or z.
    EXPECT_EQ(std::abs(v.position.x), 5.0f);
    EXPECT_EQ(std::abs(v.position.z), 5.0f);
  }
  EXPECT_EQ(m.TriangleCount(), 2u);
}

TEST(HeightFieldMesh, FollowsTheHeightsAndTiltsNormalsDownhill) {
  HeightField f;
  f.Resolution = 3;
  f.Size = {20, 10, 40};
  // Rising towards +X: 0, 0.5, 1 in every row.
  f.Heights = {0, 0.5f, 1, 0, 0.5f, 1, 0, 0.5f, 1};
  ASSERT_EQ(f.Problem(), "");
  MeshData m = BuildHeightFieldMesh(f);
  ExpectWellFormed(m, "terrain");
  // Three samples a side give 9 vertices and 2 x 2 cells of two triangles each, hence 8 triangles.
  ASSERT_EQ(m.vertices.size(), 9u);
  EXPECT_EQ(m.TriangleCount(), 8u);
  const MeshVertex& middle = m.vertices[4];
  // Vertex 4 is row 1, column 1: half of the 20 and 40 extents, and height 0.5 times the vertical
  // size 10.
  EXPECT_EQ(middle.position, glm::vec3(10, 5, 20));
  EXPECT_LT(middle.normal.x, 0) << "the slope rises towards +X so the normal leans to -X";
  EXPECT_NEAR(middle.normal.z, 0, 1e-6f);
  EXPECT_EQ(m.vertices[8].position, glm::vec3(20, 10, 40));
  // At x = 15 the sample lies midway between columns 1 and 2, so the height is 0.75 x 10. All rows
  // are equal, so z has no influence.
  EXPECT_FLOAT_EQ(f.SampleHeight(15, 7), 7.5f);
  EXPECT_FLOAT_EQ(f.SampleHeight(-3, 0), 0.0f) << "outside the grid takes the edge";
  EXPECT_FLOAT_EQ(f.SampleHeight(NAN, 0), 0.0f);
}

TEST(HeightFieldMesh, UnusableGridsAreNamedAndDrawnFlat) {
  struct Case {
    int resolution;
    glm::vec3 size;
    std::vector<float> heights;
    const char* problem;
  } cases[] = {
      {1, {10, 1, 10}, {}, "Resolution 1"},
      {5000, {10, 1, 10}, {}, "Resolution 5000"},
      {2, {-10, 1, 10}, {}, "Size"},
      {2, {10, 1, 10}, {0, 1, 0}, "Heights has 3 values"},
      {2, {10, 1, 10}, {0, NAN, 0, 0}, "not a number"},
  };
  for (const Case& c : cases) {
    // The braces fill resolution, size and heights by position, so this depends on the order of
    // those members in HeightField.
    HeightField f{c.resolution, c.size, c.heights};
    EXPECT_NE(f.Problem().find(c.problem), std::string::npos) << f.Problem();
    MeshData m = BuildHeightFieldMesh(f);
    // The fallback is a flat quad of four corners whatever resolution was asked for, 5000
    // included.
    EXPECT_EQ(m.vertices.size(), 4u) << c.problem;
    for (const MeshVertex& v : m.vertices) EXPECT_EQ(v.position.y, 0.0f) << c.problem;
  }
  HeightField a{2, {1, 1, 1}, {0, 0, 0, 0}};
  HeightField b = a;
  EXPECT_EQ(a.Fingerprint(), b.Fingerprint());
  // One changed sample out of four must be enough to alter the fingerprint.
  b.Heights[3] = 0.5f;
  EXPECT_NE(a.Fingerprint(), b.Fingerprint());
}

}  // namespace

TEST(HeightFieldMesh, SteepSlopesTakeTheSteepColourAndFlatGroundTheFlat) {
  HeightField field;
  field.Resolution = 5;
  field.Size = {4, 10, 4};  // one unit between samples
  // Flat on the left half, a ten-unit cliff up to the right column.
  field.Heights = {0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  field.FlatColor = Color{0.2f, 0.6f, 0.2f, 1};
  field.SteepColor = Color{0.5f, 0.5f, 0.5f, 1};
  const MeshData mesh = BuildHeightFieldMesh(field);
  int flat = 0, steep = 0;
  for (const MeshVertex& v : mesh.vertices) {
    // Samples lie at x = 0 to 4. This takes columns 0 and 1, the next branch takes column 3, and
    // columns 2 and 4 are left unchecked.
    if (v.position.x < 1.5f) {
      EXPECT_EQ(v.color, glm::vec3(0.2f, 0.6f, 0.2f));
      ++flat;
    } else if (v.position.x > 2.5f && v.position.x < 3.5f) {
      EXPECT_EQ(v.color, glm::vec3(0.5f, 0.5f, 0.5f)) << "the foot of the cliff";
      ++steep;
    }
  }
  // The counts prove that both branches met vertices; otherwise the colour checks could pass by
  // not running.
  EXPECT_GT(flat, 0);
  EXPECT_GT(steep, 0);
  // Without colours set, the ground stays white and the renderer's own colour shows alone.
  field.FlatColor = field.SteepColor = Color{};
  for (const MeshVertex& v : BuildHeightFieldMesh(field).vertices) EXPECT_EQ(v.color, glm::vec3(1.0f));
}
