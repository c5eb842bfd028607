/*
 * Builds GLSL programs and reads GL's error queue. Build sends each stage through Compile, links
 * the two, and swaps the result into program_ only after success, so a failed rebuild leaves the
 * earlier program in place. All of it, the destructor included, needs a current GL context.
 */
#include "engine/window/GlShader.h"

#include <cstdio>
#include <vector>

namespace eng {

namespace {

constexpr const char* kVersionLine = "#version 330 core\n";  // "#version 300 es\nprecision mediump float;\n" on GLES

GLuint Compile(GLenum stage, const char* body, std::string* error) {
  GLuint shader = glCreateShader(stage);
  // GLSL wants #version before anything else, so the bodies must not carry their own.
  const char* parts[] = {kVersionLine, body};
  glShaderSource(shader, 2, parts, nullptr);
  glCompileShader(shader);
  GLint ok = GL_FALSE;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (ok == GL_TRUE) return shader;
  GLint length = 0;
  glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
  std::vector<char> log(static_cast<size_t>(length > 0 ? length : 1), '\0');
  glGetShaderInfoLog(shader, static_cast<GLsizei>(log.size()), nullptr, log.data());
  if (error) *error = std::string(stage == GL_VERTEX_SHADER ? "vertex" : "fragment") + " shader: " + log.data();
  glDeleteShader(shader);
  return 0;
}

}  // namespace

std::string gl::TakeError() {
  GLenum first = glGetError();
  if (first == GL_NO_ERROR) return {};
  while (glGetError() != GL_NO_ERROR) {
  }
  // Padded to four hex digits, so GL_INVALID_ENUM reads as "GL error 0x0500".
  return "GL error 0x" + [first] {
    char text[16];
    std::snprintf(text, sizeof text, "%04X", first);
    return std::string(text);
  }();
}

GlShader::~GlShader() {
  if (program_) glDeleteProgram(program_);
}

bool GlShader::Build(const char* vertexBody, const char* fragmentBody, std::string* error) {
  GLuint vs = Compile(GL_VERTEX_SHADER, vertexBody, error);
  if (!vs) return false;
  GLuint fs = Compile(GL_FRAGMENT_SHADER, fragmentBody, error);
  if (!fs) {
    glDeleteShader(vs);
    return false;
  }
  GLuint program = glCreateProgram();
  glAttachShader(program, vs);
  glAttachShader(program, fs);
  glLinkProgram(program);
  // Attached shaders are only marked for deletion here; GL frees them when the program goes.
  glDeleteShader(vs);
  glDeleteShader(fs);
  GLint ok = GL_FALSE;
  glGetProgramiv(program, GL_LINK_STATUS, &ok);
  if (ok != GL_TRUE) {
    char log[1024] = {0};
    glGetProgramInfoLog(program, sizeof log, nullptr, log);
    if (error) *error = std::string("link: ") + log;
    glDeleteProgram(program);
    return false;
  }
  // Uniform locations fetched from the old program do not carry over to the new one.
  if (program_) glDeleteProgram(program_);
  program_ = program;
  return true;
}

}  // namespace eng
