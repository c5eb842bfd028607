#pragma once
// The 2D layer over the scene: coloured and pictured rectangles and text, in screen pixels with
// the origin at the top-left (as the interface lays itself out). Calls are batched and drawn in the
// order made, so later calls cover earlier ones.

#include <map>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>

#include "engine/scene/FieldCodec.h"
#include "engine/window/Font.h"
#include "engine/window/GlShader.h"

namespace eng {

class Overlay2D {
 public:
  bool Init(std::string* error);
  ~Overlay2D();

  void Begin(int screenWidth, int screenHeight);
  // A rectangle; `texture` 0 is plain colour. uv picks part of the picture (v up, as GL has it).
  void Rect(glm::vec2 min, glm::vec2 max, const Color& color, GLuint texture = 0, glm::vec2 uvMin = {0, 0},
            glm::vec2 uvMax = {1, 1});
  // Text with its first line's top at `origin`; returns where the pen stops.
  glm::vec2 Text(Font& font, std::string_view text, int pixelSize, glm::vec2 origin, const Color& color);
  // A fan of triangles (first point, i, i + 1) with a picture coordinate per point.
  void Fan(const std::vector<glm::vec2>& points, const std::vector<glm::vec2>& uvs, const Color& color,
           GLuint texture = 0);
  // Later calls draw only inside [min, max] (screen pixels) until ClearClip.
  void SetClip(glm::vec2 min, glm::vec2 max);
  void ClearClip();
  void End();

 private:
  struct Vertex {
    glm::vec2 position, uv;
    glm::vec4 color;
  };
  void Use(GLuint texture, bool alphaOnly);
  void Flush();
  GLuint AtlasTexture(Font& font, const Font::Atlas& atlas);

  GlShader shader_;
  GLint uScreen_ = -1, uTexture_ = -1, uAlphaOnly_ = -1;
  GLuint vao_ = 0, vbo_ = 0, white_ = 0;
  std::vector<Vertex> vertices_;
  GLuint texture_ = 0;
  bool alphaOnly_ = false;
  std::map<std::pair<const Font*, int>, GLuint> atlases_;
  glm::vec2 screen_{1, 1};
};

}  // namespace eng
