/*
 * Picks between OpenGL 3.3 core and OpenGL ES 3.0, asks SDL for such a context and connects the
 * program to the driver behind it. askForContext only sets SDL attributes, so it has to run before
 * the window and context are created, while load needs that context to be current. A successful
 * load stores the profile the driver really reported in s_profile, which profile and
 * shaderVersionLine read; until then they answer with the build's target. Both loads return an
 * empty string on success and the reason otherwise.
 */
#include <SDL.h>

#include <cstdio>
#include <cstring>

#include "platform/engine/Log.h"
#include "platform/render/Gl.h"

#if !defined(__EMSCRIPTEN__) && !defined(BUSGAME_GL_ES_HEADERS)
#define BUSGAME_GL_LOADED 1
// Each entry point starts as a null pointer, so no GL call through this table works before load
// has succeeded. The same list is expanded again inside load, which keeps names and types in step.
#define BUSGAME_GL_DEFINE(type, name) \
  namespace engine::gl::entry {       \
  type name = nullptr;                \
  }
BUSGAME_GL_ENTRY_POINTS(BUSGAME_GL_DEFINE)
#undef BUSGAME_GL_DEFINE
#endif

namespace engine::gl {

namespace {

GlProfile s_profile = targetProfile();

void* sdlLookup(const char* name) { return SDL_GL_GetProcAddress(name); }

// Reads "3.3" or "3.0" at p: both numbers, or false.
bool readNumbers(const char* p, int& major, int& minor) {
  if (*p < '0' || *p > '9') return false;
  major = 0;
  while (*p >= '0' && *p <= '9') major = major * 10 + (*p++ - '0');
  // The order of the tests matters: for "3" the missing dot ends the check before anything past
  // the terminator is read. "3." fails on the digit after the dot with major already set, so
  // callers must go by the return value.
  if (*p++ != '.' || *p < '0' || *p > '9') return false;
  minor = 0;
  while (*p >= '0' && *p <= '9') minor = minor * 10 + (*p++ - '0');
  return true;
}

// Empty when the context is one the renderer draws with.
std::string checkVersion(const char* versionText, GlProfile& profile) {
  const Version v = parseVersion(versionText);
  // Desktop versions are compared as one number: 3.2 gives 32 and is refused, 3.3 gives 33 and 4.1
  // gives 41, which pass. For ES the major number alone decides.
  const bool enough = v.ok && (v.profile == GlProfile::Es30 ? v.major >= 3 : v.major * 10 + v.minor >= 33);
  if (!enough)
    return std::string("OpenGL 3.3 core or OpenGL ES 3.0 is needed; the driver offers '") +
           (versionText != nullptr ? versionText : "") + "'";
  // Written only on success, so a refused driver leaves the caller's profile as it was.
  profile = v.profile;
  return {};
}

}  // namespace

GlProfile targetProfile() {
#ifdef __EMSCRIPTEN__
  return GlProfile::Es30;
#else
  return GlProfile::Core33;
#endif
}

const char* profileName(GlProfile profile) {
  return profile == GlProfile::Es30 ? "OpenGL ES 3.0" : "OpenGL 3.3 core";
}

void askForContext(GlProfile profile, bool depthBuffer) {
  const bool es = profile == GlProfile::Es30;
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, es ? 0 : 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK,
                      es ? SDL_GL_CONTEXT_PROFILE_ES : SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  // No alpha on the screen: a browser would show the page through every
  // pixel the frame leaves less than opaque.
  SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 0);
  SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, 0);
  SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, 0);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, depthBuffer ? 24 : 0);
  SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, depthBuffer ? 8 : 0);
}

Version parseVersion(const char* text) {
  Version v;
  if (text == nullptr) return v;
  // "OpenGL ES 3.0 (WebGL 2.0 ...)", "OpenGL ES 3.2 Mesa 22.3.6"; the
  // desktop's starts with its numbers: "4.5 (Core Profile) Mesa 22.3.6".
  static constexpr const char kEs[] = "OpenGL ES ";
  const char* numbers = text;
  // The size less one leaves out the terminator, so just the ten characters of the prefix are
  // compared and skipped. "OpenGL ES-CM 1.1" does not match, and then fails as a number at its
  // first letter.
  if (std::strncmp(text, kEs, sizeof kEs - 1) == 0) {
    v.profile = GlProfile::Es30;
    numbers += sizeof kEs - 1;
  }
  v.ok = readNumbers(numbers, v.major, v.minor);
  return v;
}

std::string load() { return load(&sdlLookup); }

std::string load(Lookup lookup) {
  if (SDL_GL_GetCurrentContext() == nullptr) return "no OpenGL context is current";
#ifdef BUSGAME_GL_LOADED
  // Every pointer into a table first, so a refused driver changes nothing.
  struct Found {
#define BUSGAME_GL_FIELD(type, name) type name = nullptr;
    BUSGAME_GL_ENTRY_POINTS(BUSGAME_GL_FIELD)
#undef BUSGAME_GL_FIELD
  } found;
  std::string missing;
// Looks an entry up under its own name and collects the absent ones, separated by commas, so that
// one message can list them all.
#define BUSGAME_GL_FIND(type, name)                   \
  found.name = reinterpret_cast<type>(lookup(#name)); \
  if (found.name == nullptr) missing += std::string(missing.empty() ? "" : ", ") + #name;
  BUSGAME_GL_ENTRY_POINTS(BUSGAME_GL_FIND)
#undef BUSGAME_GL_FIND
  if (found.glGetString == nullptr) return "the OpenGL driver lacks " + missing;
  // The version is judged before the missing names, so a context that is too old is reported by
  // its version and not by a list of functions.
  GlProfile profile = GlProfile::Core33;
  if (std::string why = checkVersion(reinterpret_cast<const char*>(found.glGetString(GL_VERSION)), profile);
      !why.empty())
    return why;
  if (!missing.empty()) return "the OpenGL driver lacks " + missing;
#define BUSGAME_GL_SET(type, name) entry::name = found.name;
  BUSGAME_GL_ENTRY_POINTS(BUSGAME_GL_SET)
#undef BUSGAME_GL_SET
  s_profile = profile;
  return {};
#else
  // The browser's functions are linked in; only the version is left to see.
  (void)lookup;
  GlProfile profile = GlProfile::Es30;
  std::string why = checkVersion(reinterpret_cast<const char*>(glGetString(GL_VERSION)), profile);
  if (why.empty()) s_profile = profile;
  return why;
#endif
}

GlProfile profile() { return s_profile; }

const char* shaderVersionLine() {
  return s_profile == GlProfile::Es30 ? "#version 300 es\n" : "#version 330 core\n";
}

std::string errorName(unsigned error) {
  const char* name = "an unknown error";
  switch (error) {
    case GL_INVALID_ENUM:
      name = "GL_INVALID_ENUM";
      break;
    case GL_INVALID_VALUE:
      name = "GL_INVALID_VALUE";
      break;
    case GL_INVALID_OPERATION:
      name = "GL_INVALID_OPERATION";
      break;
    case GL_INVALID_FRAMEBUFFER_OPERATION:
      name = "GL_INVALID_FRAMEBUFFER_OPERATION";
      break;
    case GL_OUT_OF_MEMORY:
      name = "GL_OUT_OF_MEMORY";
      break;
    default:
      break;
  }
  // "0x" and at most eight hex digits for a 32-bit value fit with room to spare.
  // GL_INVALID_OPERATION comes out as "GL_INVALID_OPERATION (0x0502)".
  char code[16];
  std::snprintf(code, sizeof code, "0x%04X", error);
  return std::string(name) + " (" + code + ")";
}

int reportErrors(const std::string& where) {
  if (SDL_GL_GetCurrentContext() == nullptr) return 0;
  // A lost context repeats its error for ever: a few are enough to say.
  constexpr int kMost = 8;
  std::string names;
  int count = 0;
  // Each glGetError returns one recorded error and clears it, and several can be waiting, hence
  // the loop until GL_NO_ERROR.
  for (GLenum e = glGetError(); e != GL_NO_ERROR && count < kMost; e = glGetError()) {
    names += (count++ == 0 ? "" : ", ") + errorName(e);
  }
  if (count > 0) log::error("OpenGL error " + names + " " + where);
  return count;
}

}  // namespace engine::gl
