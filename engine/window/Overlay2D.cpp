/*
 * Queues screen-space triangles on the CPU and sends them to GL in batches, a batch being a run of
 * shapes that share one texture and one colour mode. Init comes first, with a GL context current;
 * a frame is then Begin, the drawing calls and End. Rect, Text and Fan go through Use, which
 * flushes the queue when the texture or mode changes, and then append to vertices_. The clip calls
 * flush too, because the scissor applies when a batch is drawn and not when it is queued.
 */
#include "engine/window/Overlay2D.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace eng {

namespace {

// Maps pixels to clip space and turns y over. On an 800 x 600 screen the point (400, 150) gives x
// = 400 / 800 * 2 - 1 = 0 and y = 1 - 150 / 600 * 2 = 0.5.
constexpr const char* kVertex = R"(
layout(location = 0) in vec2 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform vec2 uScreen;
out vec2 vUv;
out vec4 vColor;
void main() {
  vUv = aUv;
  vColor = aColor;
  gl_Position = vec4(aPosition.x / uScreen.x * 2.0 - 1.0, 1.0 - aPosition.y / uScreen.y * 2.0, 0.0, 1.0);
}
)";

constexpr const char* kFragment = R"(
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uTexture;
uniform int uAlphaOnly;  // glyph atlases keep coverage in the red channel
out vec4 fragColor;
void main() {
  vec4 t = texture(uTexture, vUv);
  fragColor = uAlphaOnly == 1 ? vec4(vColor.rgb, vColor.a * t.r) : vColor * t;
}
)";

}  // namespace

bool Overlay2D::Init(std::string* error) {
  if (!shader_.Build(kVertex, kFragment, error)) return false;
  uScreen_ = shader_.Uniform("uScreen");
  uTexture_ = shader_.Uniform("uTexture");
  uAlphaOnly_ = shader_.Uniform("uAlphaOnly");
  glGenVertexArrays(1, &vao_);
  glGenBuffers(1, &vbo_);
  glBindVertexArray(vao_);
  glBindBuffer(GL_ARRAY_BUFFER, vbo_);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<const void*>(offsetof(Vertex, position)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<const void*>(offsetof(Vertex, uv)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<const void*>(offsetof(Vertex, color)));
  glBindVertexArray(0);
  // A single white texel lets plain shapes use the same shader as pictures, since vColor times
  // white is vColor.
  const unsigned char white[4] = {255, 255, 255, 255};
  glGenTextures(1, &white_);
  glBindTexture(GL_TEXTURE_2D, white_);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
  // The default minifying filter wants mipmaps, and a texture without them counts as incomplete,
  // so a plain filter has to be set.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  return true;
}

// Needs the GL context still current. Ids left at 0 by an Init that failed early are skipped.
Overlay2D::~Overlay2D() {
  for (auto& [key, id] : atlases_) glDeleteTextures(1, &id);
  if (white_) glDeleteTextures(1, &white_);
  if (vbo_) glDeleteBuffers(1, &vbo_);
  if (vao_) glDeleteVertexArrays(1, &vao_);
}

void Overlay2D::Begin(int screenWidth, int screenHeight) {
  // At least 1 each way, because the vertex shader divides by this.
  screen_ = {static_cast<float>(std::max(screenWidth, 1)), static_cast<float>(std::max(screenHeight, 1))};
  vertices_.clear();
  texture_ = white_;
  alphaOnly_ = false;
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  shader_.Use();
  glUniform2f(uScreen_, screen_.x, screen_.y);
  glUniform1i(uTexture_, 0);
  glActiveTexture(GL_TEXTURE0);
}

// Must run before new vertices are appended: whatever is queued belongs to the old texture and
// mode and has to be drawn with them first.
void Overlay2D::Use(GLuint texture, bool alphaOnly) {
  if (texture == texture_ && alphaOnly == alphaOnly_) return;
  Flush();
  texture_ = texture;
  alphaOnly_ = alphaOnly;
}

void Overlay2D::Rect(glm::vec2 min, glm::vec2 max, const Color& color, GLuint texture, glm::vec2 uvMin, glm::vec2 uvMax) {
  if (!(max.x > min.x) || !(max.y > min.y)) return;  // empty, inverted or NaN: nothing to draw
  Use(texture ? texture : white_, false);
  glm::vec4 c{color.r, color.g, color.b, color.a};
  // Screen y grows downwards, picture v upwards: the top edge takes uvMax.y.
  Vertex a{{min.x, min.y}, {uvMin.x, uvMax.y}, c}, b{{max.x, min.y}, {uvMax.x, uvMax.y}, c},
      d{{max.x, max.y}, {uvMax.x, uvMin.y}, c}, e{{min.x, max.y}, {uvMin.x, uvMin.y}, c};
  vertices_.insert(vertices_.end(), {a, b, d, a, d, e});
}

// Uploads an atlas on its first use and afterwards finds it by font address and pixel size. The
// bind here cannot disturb a queued batch, since Flush binds texture_ again before drawing.
GLuint Overlay2D::AtlasTexture(Font& font, const Font::Atlas& atlas) {
  auto key = std::make_pair(static_cast<const Font*>(&font), atlas.pixelSize);
  auto it = atlases_.find(key);
  if (it != atlases_.end()) return it->second;
  GLuint id = 0;
  glGenTextures(1, &id);
  glBindTexture(GL_TEXTURE_2D, id);
  // Rows are tightly packed single bytes. With the default alignment of 4, GL would step 104 bytes
  // for a row 102 wide and skew the glyphs.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, atlas.width, atlas.height, 0, GL_RED, GL_UNSIGNED_BYTE, atlas.alpha.data());
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  atlases_.emplace(key, id);
  return id;
}

glm::vec2 Overlay2D::Text(Font& font, std::string_view text, int pixelSize, glm::vec2 origin, const Color& color) {
  std::vector<Font::Quad> quads;
  glm::vec2 end = font.Layout(text, pixelSize, origin, &quads);
  GLuint atlas = AtlasTexture(font, font.AtlasFor(pixelSize));
  Use(atlas, true);
  glm::vec4 c{color.r, color.g, color.b, color.a};
  for (const Font::Quad& q : quads) {
    // Atlas rows are top first, like the screen, so v runs the same way as y here.
    Vertex a{q.min, q.uvMin, c}, b{{q.max.x, q.min.y}, {q.uvMax.x, q.uvMin.y}, c}, d{q.max, q.uvMax, c},
        e{{q.min.x, q.max.y}, {q.uvMin.x, q.uvMax.y}, c};
    vertices_.insert(vertices_.end(), {a, b, d, a, d, e});
  }
  return end;
}

void Overlay2D::Flush() {
  if (vertices_.empty()) return;
  glBindTexture(GL_TEXTURE_2D, texture_);
  glUniform1i(uAlphaOnly_, alphaOnly_ ? 1 : 0);
  glBindVertexArray(vao_);
  glBindBuffer(GL_ARRAY_BUFFER, vbo_);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices_.size() * sizeof(Vertex)), vertices_.data(),
               GL_STREAM_DRAW);
  glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(vertices_.size()));
  glBindVertexArray(0);
  vertices_.clear();
}

void Overlay2D::Fan(const std::vector<glm::vec2>& points, const std::vector<glm::vec2>& uvs, const Color& color,
                    GLuint texture) {
  if (points.size() < 3 || uvs.size() != points.size()) return;
  Use(texture ? texture : white_, false);
  glm::vec4 c{color.r, color.g, color.b, color.a};
  // n points give n - 2 triangles: with 5 points i runs from 1 to 3, which queues 9 vertices.
  for (size_t i = 1; i + 1 < points.size(); ++i) {
    vertices_.push_back({points[0], uvs[0], c});
    vertices_.push_back({points[i], uvs[i], c});
    vertices_.push_back({points[i + 1], uvs[i + 1], c});
  }
}

void Overlay2D::SetClip(glm::vec2 min, glm::vec2 max) {
  Flush();
  glEnable(GL_SCISSOR_TEST);
  // Scissor boxes count from the bottom-left; ours from the top-left.
  GLint x = static_cast<GLint>(std::floor(min.x));
  // On a screen 600 high, a clip with max.y = 100 has its lower edge 600 - 100 = 500 up from the
  // bottom. glScissor rejects negative sizes, so an inverted box is held at 0.
  GLint y = static_cast<GLint>(std::floor(screen_.y - max.y));
  glScissor(x, y, static_cast<GLsizei>(std::max(0.0f, std::ceil(max.x - min.x))),
            static_cast<GLsizei>(std::max(0.0f, std::ceil(max.y - min.y))));
}

void Overlay2D::ClearClip() {
  Flush();
  glDisable(GL_SCISSOR_TEST);
}

void Overlay2D::End() {
  Flush();
  // A clip left on would also limit the next glClear. Depth testing and culling stay off here;
  // SceneRenderer::Draw turns them on for itself.
  glDisable(GL_SCISSOR_TEST);
  glDisable(GL_BLEND);
}

}  // namespace eng
