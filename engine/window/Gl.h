#pragma once
// OpenGL for the window module only (no other module sees a GL header).
//
// Desktop Linux links the 3.3 core entry points straight from the system's GL library; an Android
// build would include <GLES3/gl3.h> here instead. Shaders keep to what both accept (see GlShader.h).
#ifndef GL_GLEXT_PROTOTYPES
#define GL_GLEXT_PROTOTYPES 1
#endif
#include <GL/gl.h>
#include <GL/glext.h>

#include <string>

namespace eng::gl {

// The first GL error since the last call, as text ("" when there was none); clears the rest.
std::string TakeError();

}  // namespace eng::gl
