#pragma once
// A linked GLSL program. Sources are written once in the subset GLSL 3.30 core and GLSL ES 3.00
// share; the version line (and the precision line ES needs) is put in front here, so the Android
// port changes one constant.

#include <string>

#include "engine/window/Gl.h"

namespace eng {

class GlShader {
 public:
  GlShader() = default;
  ~GlShader();
  GlShader(const GlShader&) = delete;
  GlShader& operator=(const GlShader&) = delete;

  // Compiles and links; on failure returns false and names the stage and the compiler's message.
  bool Build(const char* vertexBody, const char* fragmentBody, std::string* error);
  void Use() const { glUseProgram(program_); }
  GLint Uniform(const char* name) const { return glGetUniformLocation(program_, name); }
  GLuint id() const { return program_; }

 private:
  GLuint program_ = 0;
};

}  // namespace eng
