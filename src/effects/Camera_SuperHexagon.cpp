/*
 * Runs a full-screen shader pass over a camera's image. The start step looks the shader up by
 * name; each rendered image then advances the effect's clock, copies the public fields into the
 * material and draws the source through it. Disabling drops the material, so the next pass builds
 * a new one. The property ids are looked up once and shared by the instances.
 */
#include "effects/Camera_SuperHexagon.h"

#include "effects/EffectsTypes.h"
#include "platform/engine/TypeRegistry.h"
#include "platform/engine/World.h"
#include "platform/render/Graphics.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/RenderTarget.h"
#include "platform/render/ShaderProgram.h"

namespace {
struct PropertyIds {
  int timeX = engine::Material::propertyToId("_TimeX");
  int value = engine::Material::propertyToId("_Value");
  int positionX = engine::Material::propertyToId("_PositionX");
  int positionY = engine::Material::propertyToId("_PositionY");
  int radius = engine::Material::propertyToId("_Radius");
  int borderSize = engine::Material::propertyToId("_BorderSize");
  int borderColor = engine::Material::propertyToId("_BorderColor");
  int hexaColor = engine::Material::propertyToId("_HexaColor");
  int alphaHexa = engine::Material::propertyToId("_AlphaHexa");
  int spotSize = engine::Material::propertyToId("_SpotSize");
  int screenResolution = engine::Material::propertyToId("_ScreenResolution");
};
// The function-local static is built on the first call, so the name lookups do not run during
// static initialisation.
const PropertyIds& ids() {
  static const PropertyIds p;
  return p;
}
}  // namespace

// A material already set in SCMaterial is used as it is. SCShader is read only when a new one is
// made, so a shader changed later does not reach an existing material from here.
engine::Material& Camera_SuperHexagon::material() {
  if (!SCMaterial) {
    SCMaterial = std::make_shared<engine::Material>(SCShader, "Super_Hexagon (effect)");
    SCMaterial->setHideFlags(engine::Material::kHideAndDontSave);
  }
  return *SCMaterial;
}

void Camera_SuperHexagon::start() {
  SCShader = engine::Shader::findByName(kShaderName);
  if (!engine::RenderSystem::supportsImageEffects()) setEnabled(false);
}

// Gives up this component's share only; another holder of the pointer keeps the material alive.
void Camera_SuperHexagon::onDisable() { SCMaterial.reset(); }

bool Camera_SuperHexagon::onRenderImage(engine::RenderTarget& source, engine::RenderTarget& destination) {
  // program() compiles on first use and is null when that failed.
  if (!SCShader || SCShader->program(engine::ShaderVariant::Default) == nullptr) {
    // A plain copy, because the destination must be filled on this path too. The clock stands
    // still meanwhile.
    engine::Graphics::blit(source, destination);
    return true;
  }
  // The excess past the limit is dropped, not carried over: 99.99 plus a step of 0.02 gives
  // 100.01, which is stored as 0.
  const float t = TimeX + world().time().deltaTime;
  TimeX = t > kTimeWrap ? 0.f : t;
  const PropertyIds& id = ids();
  engine::Material& m = material();
  m.setFloat(id.timeX, TimeX);
  m.setFloat(id.value, HexaSize);
  m.setFloat(id.positionX, center.x);
  m.setFloat(id.positionY, center.y);
  m.setFloat(id.radius, Radius);
  m.setFloat(id.borderSize, _BorderSize);
  m.setColor(id.borderColor, _BorderColor);
  m.setColor(id.hexaColor, _HexaColor);
  m.setFloat(id.alphaHexa, _AlphaHexa);
  m.setFloat(id.spotSize, _SpotSize);
  m.setVector(id.screenResolution,
              glm::vec4(static_cast<float>(source.width()), static_cast<float>(source.height()), 0.f, 0.f));
  engine::Graphics::blit(source, destination, &m);
  return true;
}

namespace {
void describe(engine::TypeBuilder<Camera_SuperHexagon>& t) {
  t.field("SCShader", &Camera_SuperHexagon::SCShader)
      .field("_AlphaHexa", &Camera_SuperHexagon::_AlphaHexa)
      .field("TimeX", &Camera_SuperHexagon::TimeX)
      .field("SCMaterial", &Camera_SuperHexagon::SCMaterial)
      .field("HexaSize", &Camera_SuperHexagon::HexaSize)
      .field("_BorderSize", &Camera_SuperHexagon::_BorderSize)
      .field("_BorderColor", &Camera_SuperHexagon::_BorderColor)
      .field("_HexaColor", &Camera_SuperHexagon::_HexaColor)
      .field("_SpotSize", &Camera_SuperHexagon::_SpotSize)
      .field("center", &Camera_SuperHexagon::center)
      .field("Radius", &Camera_SuperHexagon::Radius);
}
}  // namespace
void registerCamera_SuperHexagon(engine::TypeRegistry& registry) {
  engine::registerComponent<Camera_SuperHexagon>(registry, "Camera_SuperHexagon", describe);
}
