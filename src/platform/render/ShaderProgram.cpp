/*
 * Turns GLSL source into a linked program and feeds it material values. build() compiles the same
 * source once per stage, links it and calls introspect(), which sorts the active uniforms: names
 * starting with "u_" fill the engine's locations, and the others form the list that
 * applyMaterial() walks. Sampler units are fixed during introspection, so applyMaterial() only
 * binds textures to them. It does not select the program itself; the caller must have it in use.
 */
#include "platform/render/ShaderProgram.h"

#include <cstring>
#include <string_view>

#include "platform/render/Gl.h"
#include "platform/render/GpuContext.h"
#include "platform/render/Material.h"
#include "platform/render/Texture.h"

namespace engine {

namespace {

// Ties a uniform name to the field that stores its location. A name the shader does not use leaves
// its field at -1, which glUniform calls silently ignore. A new engine uniform needs both a field
// and a row in the table.
struct EngineName {
  const char* name;
  int ShaderProgram::EngineUniforms::*slot;
};
using U = ShaderProgram::EngineUniforms;
constexpr EngineName kEngineNames[] = {
    {"u_model", &U::model},
    {"u_normalMatrix", &U::normalMatrix},
    {"u_viewProj", &U::viewProj},
    {"u_cameraPos", &U::cameraPos},
    {"u_lightDir", &U::lightDir},
    {"u_lightColor", &U::lightColor},
    {"u_ambient", &U::ambient},
    {"u_shadowMatrix", &U::shadowMatrix},
    {"u_shadowStrength", &U::shadowStrength},
    {"u_shadowTexel", &U::shadowTexel},
    {"u_fogColor", &U::fogColor},
    {"u_fogParams", &U::fogParams},
    {"u_skyTop", &U::skyTop},
    {"u_skyHorizon", &U::skyHorizon},
    {"u_skyGround", &U::skyGround},
    {"u_inverseViewProj", &U::inverseViewProj},
    {"u_time", &U::time},
};

// Returns 0 on failure and appends to `error` rather than replacing it, so the logs of both stages
// can be gathered in one string.
GLuint compile(GLenum stage, const std::string& text, std::string& error) {
  GLuint s = glCreateShader(stage);
  const char* src = text.c_str();
  glShaderSource(s, 1, &src, nullptr);
  glCompileShader(s);
  GLint ok = GL_FALSE;
  glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (ok == GL_TRUE) return s;
  GLint length = 0;
  glGetShaderiv(s, GL_INFO_LOG_LENGTH, &length);
  // At least one character, so there is a valid buffer even when GL reports no log; c_str() below
  // then cuts the text at its terminator.
  std::string log(static_cast<std::size_t>(length > 0 ? length : 1), '\0');
  glGetShaderInfoLog(s, length, nullptr, log.data());
  error += std::string(stage == GL_VERTEX_SHADER ? "vertex stage: " : "fragment stage: ") + log.c_str();
  glDeleteShader(s);
  return 0;
}

// Looked up once and kept, so drawing does not repeat the search by name.
int mainTexId() {
  static const int id = Material::propertyToId("_MainTex");
  return id;
}

Texture* whiteTexture() {
  static Texture* t = Texture::white().get();  // kept alive by Texture::white()
  return t;
}

Texture* blackTexture() {
  static Texture* t = Texture::black().get();
  return t;
}

}  // namespace

std::unique_ptr<ShaderProgram> ShaderProgram::build(const std::string& source, const std::string& defines,
                                                    std::string& error) {
  const std::string version = gl::shaderVersionLine();
  // The #line directive restarts numbering, so compile errors refer to lines of the source and not
  // to the text put before it. `defines` must end in a newline, or the directive would run into
  // it.
  const std::string tail = defines + "#line 1\n" + source;
  GLuint vs = compile(GL_VERTEX_SHADER, version + "#define VERTEX 1\n" + tail, error);
  // Compiled even when the vertex stage has failed, so one attempt reports the errors of both.
  GLuint fs = compile(GL_FRAGMENT_SHADER, version + "#define FRAGMENT 1\n" + tail, error);
  if (vs == 0 || fs == 0) {
    if (vs) glDeleteShader(vs);
    if (fs) glDeleteShader(fs);
    return nullptr;
  }
  GLuint id = glCreateProgram();
  glAttachShader(id, vs);
  glAttachShader(id, fs);
  glLinkProgram(id);
  // GL only marks an attached shader for deletion; it goes away together with the program.
  glDeleteShader(vs);
  glDeleteShader(fs);
  GLint ok = GL_FALSE;
  glGetProgramiv(id, GL_LINK_STATUS, &ok);
  if (ok != GL_TRUE) {
    GLint length = 0;
    glGetProgramiv(id, GL_INFO_LOG_LENGTH, &length);
    std::string log(static_cast<std::size_t>(length > 0 ? length : 1), '\0');
    glGetProgramInfoLog(id, length, nullptr, log.data());
    error += std::string("link: ") + log.c_str();
    glDeleteProgram(id);
    return nullptr;
  }
  std::unique_ptr<ShaderProgram> program(new ShaderProgram());
  program->m_id = id;
  program->m_generation = GpuContext::generation();
  program->introspect();
  return program;
}

ShaderProgram::~ShaderProgram() {
  // In a new context the same id may belong to another program, so only the owning context deletes
  // it.
  if (!GpuContext::owns(m_generation)) return;
  GpuContext::forgetProgram(m_id);
  glDeleteProgram(m_id);
}

void ShaderProgram::introspect() {
  // glUniform1i acts on the program in use, so this must come before the sampler units are set
  // below.
  GpuContext::useProgram(m_id);
  GLint count = 0;
  glGetProgramiv(m_id, GL_ACTIVE_UNIFORMS, &count);
  int nextUnit = 0;
  char name[256];
  for (GLint i = 0; i < count; ++i) {
    GLsizei length = 0;
    GLint size = 0;
    GLenum type = 0;
    glGetActiveUniform(m_id, static_cast<GLuint>(i), sizeof(name), &length, &size, &type, name);
    std::string_view n(name, static_cast<std::size_t>(length));
    GLint location = glGetUniformLocation(m_id, name);
    if (location < 0) continue;  // uniform blocks and the like
    if (n.starts_with("u_")) {
      for (const auto& e : kEngineNames)
        if (n == e.name) m_engine.*e.slot = location;
      // The shadow map has a fixed unit and skips the counter used for material samplers.
      if (n == "u_shadowMap") glUniform1i(location, kShadowUnit);
      continue;
    }
    if (size != 1) continue;  // arrays are not material properties
    MaterialUniform u;
    u.location = location;
    switch (type) {
      case GL_FLOAT:
        u.kind = Kind::Float;
        break;
      case GL_FLOAT_VEC2:
        u.kind = Kind::Vec2;
        break;
      case GL_FLOAT_VEC3:
        u.kind = Kind::Vec3;
        break;
      case GL_FLOAT_VEC4:
        u.kind = Kind::Vec4;
        break;
      case GL_INT:
      case GL_BOOL:
        u.kind = Kind::Int;
        break;
      case GL_SAMPLER_2D:
        u.kind = Kind::Sampler;
        break;
      default:
        continue;
    }
    // "_MainTex_ST" loses its last three characters and is stored under the id of "_MainTex",
    // because scale and offset live in the texture's own property. The size test keeps a bare
    // "_ST" from giving an empty name.
    if (u.kind == Kind::Vec4 && n.size() > 3 && n.ends_with("_ST")) {
      u.kind = Kind::TextureTransform;
      u.property = Material::propertyToId(n.substr(0, n.size() - 3));
    } else {
      u.property = Material::propertyToId(n);
    }
    if (u.kind == Kind::Sampler) {
      // Material samplers take units 0 to 13 in the order GL lists them, which leaves 14 to the
      // shadow map.
      if (nextUnit >= kShadowUnit) continue;
      u.unit = nextUnit++;
      glUniform1i(location, u.unit);
    } else if (u.kind == Kind::Int) {
      // Values are read before any material has changed them, so they are the shader's own initial
      // ones. Integers are stored as floats, exact up to 16777216, and cast back when applied.
      GLint v = 0;
      glGetUniformiv(m_id, location, &v);
      u.initial[0] = static_cast<float>(v);
    } else {
      glGetUniformfv(m_id, location, u.initial);
      // A "_Color" without an initialiser reads back as four zeros, which would draw black; it
      // becomes white. One explicitly set to zero looks the same here and turns white too.
      if (n == "_Color" && u.initial[0] == 0.f && u.initial[1] == 0.f && u.initial[2] == 0.f &&
          u.initial[3] == 0.f)
        u.initial[0] = u.initial[1] = u.initial[2] = u.initial[3] = 1.f;
    }
    m_material.push_back(u);
  }
}

void ShaderProgram::applyMaterial(const Material* material, Texture* mainTexture,
                                  const Texture* unavailable) {
  // Goes through the whole list for every material, including properties it lacks; otherwise the
  // previous material's values would stay in the program.
  for (const MaterialUniform& u : m_material) {
    const Material::Property* p = material ? material->findProperty(u.property) : nullptr;
    // Reads the property's value as consecutive floats from x on; the kind decides how many are
    // used.
    const float* v = p ? &p->value.x : u.initial;
    switch (u.kind) {
      case Kind::Float:
        glUniform1f(u.location, v[0]);
        break;
      case Kind::Vec2:
        glUniform2f(u.location, v[0], v[1]);
        break;
      case Kind::Vec3:
        glUniform3f(u.location, v[0], v[1], v[2]);
        break;
      case Kind::Vec4:
        glUniform4f(u.location, v[0], v[1], v[2], v[3]);
        break;
      case Kind::Int:
        glUniform1i(u.location, static_cast<GLint>(v[0]));
        break;
      case Kind::TextureTransform:
        // A replaced main texture ignores the material's tiling and is used whole: a scale of (2,
        // 2) would otherwise repeat the image four times.
        if (p && !(mainTexture && u.property == mainTexId()))
          glUniform4f(u.location, p->scale.x, p->scale.y, p->offset.x, p->offset.y);
        else
          glUniform4f(u.location, 1.f, 1.f, 0.f, 0.f);
        break;
      case Kind::Sampler: {
        Texture* t = nullptr;
        if (mainTexture && u.property == mainTexId())
          t = mainTexture;
        else
          t = p && p->texture ? p->texture.get() : whiteTexture();
        // Sampling the texture being drawn into gives undefined results in GL. Testing after the
        // choice covers the replacement texture as well as the material's own.
        if (t == unavailable) t = blackTexture();
        t->bind(u.unit);
        break;
      }
    }
  }
}

}  // namespace engine
