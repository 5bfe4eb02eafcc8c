#pragma once

// The OpenGL the renderers draw with: OpenGL 3.3 core on the desktop (through libepoxy) and OpenGL ES
// 3.0 in the browser (WebGL2). The renderers call only what both have, so one renderer draws on both;
// their shaders differ only in their first lines (see ShaderHeader in GlProgram.hpp).
#ifdef __EMSCRIPTEN__
#include <GLES3/gl3.h>
#else
#include <epoxy/gl.h>
#endif
