#pragma once
// OpenGL for the renderer, the same on both targets: the part of GL 3.3 core
// that OpenGL ES 3.0 and WebGL 2 also have, with the Khronos headers' types
// and enums. Include this, never a GL header of its own.
//
// Desktop: the functions are pointers of ours (GlEntryPoints.h lists them),
// filled by gl::load() through SDL_GL_GetProcAddress once a context is
// current. A driver that lacks one is refused at start with its name, rather
// than crashing at the first call.
// Browser (__EMSCRIPTEN__): <GLES3/gl3.h> as it stands, linked to WebGL 2;
// load() only checks the version. BUSGAME_GL_ES_HEADERS builds the desktop's
// GL code against that header too (compile only), so a call or an enum ES
// 3.0 lacks fails the desktop build, not the browser's.
//
// Which GL a context is (GlProfile) is read once, when load() accepts it;
// the shaders' version line follows it.

#include <string>

#if defined(__EMSCRIPTEN__) || defined(BUSGAME_GL_ES_HEADERS)
#include <GLES3/gl3.h>
#else
// Types, enums and PFNGL...PROC only: its prototypes need GL_GLEXT_PROTOTYPES.
#include <GL/glcorearb.h>

#include "platform/render/GlEntryPoints.h"

#define BUSGAME_GL_DECLARE(type, name) \
  namespace engine::gl::entry {        \
  extern type name;                    \
  }                                    \
  using engine::gl::entry::name;
BUSGAME_GL_ENTRY_POINTS(BUSGAME_GL_DECLARE)
#undef BUSGAME_GL_DECLARE
#endif

namespace engine {

// The two kinds of context the renderer draws with: the desktop's, and the
// one phones and browsers have (WebGL 2 is ES 3.0).
enum class GlProfile { Core33, Es30 };

namespace gl {

// What a new context asks for on this target: ES 3.0 in the browser, GL 3.3
// core on the desktop (where ES 3.0 can be asked for, to try the browser's
// path: the game's --gles).
GlProfile targetProfile();
// "OpenGL 3.3 core" or "OpenGL ES 3.0", for messages.
const char* profileName(GlProfile profile);

// SDL's context attributes for `profile`, before SDL_GL_CreateContext: its
// version, double buffering, no alpha channel on the screen (a browser
// shows the page through one), no multisampling (blits between the screen
// and textures need single-sampled buffers on ES), and a 24-bit depth and
// 8-bit stencil buffer or none.
void askForContext(GlProfile profile, bool depthBuffer);

// With the new context current: checks its version and fills the entry
// points. Returns an empty string, or what is wrong ("the OpenGL driver
// lacks glFenceSync, glBlitFramebuffer"). All or nothing: a refused context
// leaves the earlier entry points and profile as they were.
std::string load();
// The same with another lookup than SDL's (tests: a driver that lacks some).
using Lookup = void* (*)(const char* name);
std::string load(Lookup lookup);

// The context load() last accepted.
GlProfile profile();
// The first line of every shader: "#version 330 core\n" or "#version 300 es\n".
const char* shaderVersionLine();

// A GL_VERSION string read: which GL, and its version; ok is false when it
// names neither.
struct Version {
  bool ok = false;
  GlProfile profile = GlProfile::Core33;
  int major = 0;
  int minor = 0;
};
Version parseVersion(const char* text);

// Takes every pending GL error and logs them as one error line naming
// `where`. Returns how many there were. A call costs a round trip to the GPU
// process in a browser: call it now and then, not per draw.
int reportErrors(const std::string& where);
// "GL_INVALID_ENUM (0x0500)" and the like.
std::string errorName(unsigned error);

}  // namespace gl
}  // namespace engine
