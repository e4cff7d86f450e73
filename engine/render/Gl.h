#pragma once
// OpenGL 3.3 core entry points. libOpenGL (GLVND) exports them directly, so no loader is needed
// under GLX or EGL. Include this instead of any other GL header.
#ifndef GL_GLEXT_PROTOTYPES
#define GL_GLEXT_PROTOTYPES 1
#endif
#include <GL/glcorearb.h>
