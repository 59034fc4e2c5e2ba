/*
 * Checks that material properties read back as set, that named materials are shared between
 * lookups, that bad asset data still gives something to draw plus a log line, and when a renderer
 * takes its own copy. The texture test covers row order, lookup by name and tiling; the shader
 * tests cover when programs are compiled and how a failure is kept to its own path. Names resolve
 * through static asset roots that outlive a test, so the texture test, which redirects them,
 * points them back at its end. The shader tests need a GL context and do their work between
 * GpuContext::begin and end.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>
#include <string>

#include "RenderTestKit.h"
#include "TempDir.h"
#include "platform/engine/Log.h"
#include "platform/engine/Object.h"
#include "platform/engine/World.h"
#include "platform/render/BuiltinShaders.h"
#include "platform/render/GpuContext.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Shader.h"
#include "platform/render/Texture.h"

namespace {

using engine::Material;
using engine::Texture;

class MaterialTest : public ::testing::Test {
 protected:
  // A member, so it is set up before the test body runs and outlives the materials and worlds
  // declared in it.
  rendertest::FixtureAssets assets;
};

TEST_F(MaterialTest, PropertiesReadBackWhatWasSetAndDefaultsOtherwise) {
  Material m;
  EXPECT_EQ(m.color(), glm::vec4(1.f)) << "an unset main colour draws white";
  EXPECT_EQ(m.getColor("_EmissionColor"), glm::vec4(0.f));
  EXPECT_EQ(m.getTextureScale("_MainTex"), glm::vec2(1.f));
  EXPECT_EQ(m.getTextureOffset("_MainTex"), glm::vec2(0.f));
  // Asked after the getters above, so it also shows that reading a default does not add the
  // property.
  EXPECT_FALSE(m.hasProperty("_MainTex"));

  m.setColor(glm::vec4(0.1f, 0.2f, 0.3f, 1.f));
  m.setColor("_EmissionColor", glm::vec4(1.f, 0.f, 0.f, 1.f));
  m.setFloat("_Glossiness", 0.75f);
  m.setVector("_Wind", glm::vec4(1.f, 2.f, 3.f, 4.f));
  m.setTextureOffset("_MainTex", glm::vec2(0.f, 0.8f));
  m.setTextureScale("_MainTex", glm::vec2(0.2f, 0.2f));
  // Set without a name, read back as "_Color": both forms reach one property. Exact comparison is
  // right here and below, because values are stored and not computed.
  EXPECT_EQ(m.getColor("_Color"), glm::vec4(0.1f, 0.2f, 0.3f, 1.f));
  EXPECT_EQ(m.getColor("_EmissionColor"), glm::vec4(1.f, 0.f, 0.f, 1.f));
  EXPECT_EQ(m.getFloat("_Glossiness"), 0.75f);
  EXPECT_EQ(m.getVector("_Wind"), glm::vec4(1.f, 2.f, 3.f, 4.f));
  EXPECT_EQ(m.getTextureOffset("_MainTex"), glm::vec2(0.f, 0.8f));
  EXPECT_EQ(m.getTextureScale("_MainTex"), glm::vec2(0.2f, 0.2f));
  EXPECT_EQ(m.mainTexture(), nullptr) << "offset and scale alone set no texture (it draws white)";
  EXPECT_EQ(m.getColor(Material::propertyToId("_Color")), m.color())
      << "ids and names address the same property";

  // A colour and a texture offset are both changed on the copy, since either kind of value could
  // be shared by mistake and then show up in m.
  Material copy(m);
  copy.setColor(glm::vec4(0.f, 1.f, 0.f, 1.f));
  copy.setTextureOffset("_MainTex", glm::vec2(0.4f, 0.f));
  EXPECT_EQ(m.color(), glm::vec4(0.1f, 0.2f, 0.3f, 1.f)) << "a copy is independent";
  EXPECT_EQ(m.getTextureOffset("_MainTex"), glm::vec2(0.f, 0.8f));
  EXPECT_EQ(copy.getFloat("_Glossiness"), 0.75f) << "and starts with every property";
}

TEST_F(MaterialTest, NamedMaterialsLoadFromTheirFileAndAreShared) {
  auto paint = Material::findByName("paint");
  ASSERT_TRUE(paint);
  EXPECT_EQ(paint->name(), "paint");
  EXPECT_EQ(paint->shader()->name(), "lit");
  // The expected channels are bytes over 255: 0x33 is 51, so 0.2, and 0x99 is 153, so 0.6.
  // Decoding them from sRGB would give about 0.033 for the first and fail.
  EXPECT_NEAR(paint->color().r, 0x33 / 255.f, 1e-6f);
  EXPECT_NEAR(paint->color().b, 0x99 / 255.f, 1e-6f);
  EXPECT_EQ(paint->getColor("_EmissionColor"), glm::vec4(0.5f, 0.25f, 0.f, 1.f));
  // Compares pointers, so the material must hold the very texture the lookup returns; one with
  // equal pixels would not do.
  EXPECT_EQ(paint->mainTexture(), Texture::findByName("checker"));
  EXPECT_EQ(paint->getTextureScale("_MainTex"), glm::vec2(2.f, 3.f));
  EXPECT_EQ(paint->getTextureOffset("_MainTex"), glm::vec2(0.5f, 0.25f));
  EXPECT_FLOAT_EQ(paint->getFloat("_Glossiness"), 0.4f);
  EXPECT_EQ(paint->getVector("_Wind"), glm::vec4(1.f, 2.f, 3.f, 4.f));
  EXPECT_EQ(paint->getTexture("_DetailTex"), Texture::findByName("asphalt"));
  // Scale belongs to each texture slot: this one has 8 while "_MainTex" keeps 2 by 3.
  EXPECT_EQ(paint->getTextureScale("_DetailTex"), glm::vec2(8.f));
  EXPECT_EQ(paint->blend(), engine::BlendMode::Alpha);
  EXPECT_EQ(paint->cull(), engine::CullMode::Off);
  EXPECT_EQ(paint->renderQueue(), 3100);

  // The paint shop recolours the shared material; every later lookup sees it.
  paint->setColor(glm::vec4(1.f, 0.f, 0.f, 1.f));
  // Reading the file again would bring back its blue-tinted colour, so this passes only if the
  // lookup returns the live, changed material.
  EXPECT_EQ(Material::findByName("paint")->color(), glm::vec4(1.f, 0.f, 0.f, 1.f));
  EXPECT_EQ(Material::findByName("no_such_material"), nullptr);
}

TEST_F(MaterialTest, BadValuesAreNamedAndTheRestOfTheFileLoads) {
  // Must exist before the lookup, because the messages are logged while the file loads.
  engine::log::Capture log;
  auto m = Material::findByName("bad_values");
  ASSERT_TRUE(m);
  for (const char* key : {"$.color", "$.textureScale", "$.floats", "$.blend"})
    EXPECT_TRUE(log.contains(std::string("render/materials/bad_values.json: \"") + key + "\"")) << key;
  EXPECT_TRUE(log.contains("\"$.colour\": unknown key"));
  EXPECT_EQ(m->getColor("_EmissionColor"), glm::vec4(1.f, 0.f, 0.f, 1.f)) << "good keys still load";
  EXPECT_EQ(m->color(), glm::vec4(1.f)) << "a bad colour leaves the default";
  EXPECT_EQ(m->blend(), engine::BlendMode::Opaque);
}

TEST_F(MaterialTest, BrokenFilesMissingShadersAndMissingTexturesDegradeVisibly) {
  engine::log::Capture log;
  // A file that exists but cannot be parsed still gives a material, unlike a name with no file,
  // which gives null.
  auto notJson = Material::findByName("not_json");
  ASSERT_TRUE(notJson);
  EXPECT_EQ(notJson->shader(), engine::Shader::fallback());
  EXPECT_TRUE(log.contains("error: render/materials/not_json.json: not a JSON object"));

  auto noShader = Material::findByName("missing_shader");
  ASSERT_TRUE(noShader);
  EXPECT_EQ(noShader->shader(), engine::Shader::fallback());
  EXPECT_TRUE(log.contains(
      "warning: render/materials/missing_shader.json: $.shader: no shader named 'no_such_shader'"));

  auto noTexture = Material::findByName("missing_texture");
  ASSERT_TRUE(noTexture);
  EXPECT_EQ(noTexture->mainTexture(), Texture::white());
  EXPECT_TRUE(log.contains("warning: no texture named \"no_such_texture\""));
  // The shader lookup itself returns null; putting the fallback in its place is the material's
  // doing.
  EXPECT_EQ(engine::Shader::findByName("no_such_shader"), nullptr);

  // A name longer than a file name may be is no file either: white, not a throw.
  const std::string tooLong(300, 'x');
  // 300 characters is over the 255 that common file systems allow for one name. The log is matched
  // on the first 40 only, which leaves the message free to cut the name short.
  EXPECT_EQ(Texture::findByName(tooLong), Texture::white());
  EXPECT_TRUE(log.contains("warning: no texture named \"" + tooLong.substr(0, 40)));
}

TEST_F(MaterialTest, RendererMakesItsOwnCopyOnFirstAccessOnly) {
  engine::World world;
  world.loadSceneFromText(R"({"objects": [
      {"name": "A", "components": [{"type": "MeshRenderer", "mesh": "box", "material": "paint"}]},
      {"name": "B", "components": [{"type": "MeshRenderer", "mesh": "box", "material": "paint"}]},
      {"name": "C", "components": [{"type": "MeshRenderer", "mesh": "box", "materials": ["paint", "flat_white"]}]}]})",
                          "fixture.json");
  auto shared = Material::findByName("paint");
  auto* a = world.find("A")->getComponentPtr<engine::Renderer>();
  auto* b = world.find("B")->getComponentPtr<engine::Renderer>();
  ASSERT_TRUE(a && b);
  EXPECT_EQ(a->sharedMaterial(), shared);

  // The first material() call replaces what sharedMaterial() returns, so the check against the
  // shared one has to come before it.
  auto own = a->material();
  EXPECT_NE(own, shared);
  EXPECT_EQ(a->material(), own) << "later calls give the same copy";
  EXPECT_EQ(a->sharedMaterial(), own) << "the copy is now what this renderer draws with";
  own->setColor(glm::vec4(0.f, 1.f, 0.f, 1.f));
  own->setTextureOffset("_MainTex", glm::vec2(0.2f, 0.6f));
  EXPECT_NE(shared->color(), own->color()) << "the shared material is untouched";
  EXPECT_EQ(shared->getTextureOffset("_MainTex"), glm::vec2(0.5f, 0.25f));
  EXPECT_EQ(b->sharedMaterial(), shared) << "other renderers keep the shared one";

  // Repainting: the given material is used as it is, and a later material()
  // copies it rather than changing it for everyone.
  auto red = std::make_shared<Material>();
  a->setMaterial(red);
  EXPECT_EQ(a->sharedMaterial(), red);
  // Setting a material ends the earlier ownership: red counts as shared again, and the next
  // material() makes a new copy.
  EXPECT_NE(a->material(), red);

  auto* c = world.find("C")->getComponentPtr<engine::Renderer>();
  EXPECT_EQ(c->sharedMaterial(), shared) << "the first of a materials list is the main one";
  // The extras leave out the main material, so a list of two names gives one extra.
  ASSERT_EQ(c->extraMaterials().size(), 1u);
  EXPECT_EQ(c->extraMaterials()[0], Material::findByName("flat_white"));
}

// Stricter than for a bad material file: a scene that names a material which does not exist stops
// loading instead of drawing with a fallback.
TEST_F(MaterialTest, AnUnknownMaterialInSceneDataIsALoadError) {
  engine::World world;
  try {
    world.loadSceneFromText(R"({"objects": [{"name": "A", "components": [
        {"type": "MeshRenderer", "mesh": "box", "material": "no_such_material"}]}]})",
                            "scene.json");
    // Reached only when the load returns normally. FAIL records the failure and leaves the test,
    // and by default it does not throw into the catch below.
    FAIL() << "must not load";
  } catch (const std::runtime_error& e) {  // a DataError
    EXPECT_NE(std::string(e.what()).find("no material named 'no_such_material'"), std::string::npos)
        << e.what();
  }
}

TEST(TextureTest, FilesLoadBottomRowFirstAndGeneratedTexturesTile) {
  testtmp::TempDir tmp("texture");
  const auto dir = tmp.path();
  std::filesystem::create_directories(dir / "textures");
  // 1 x 2: red on top, blue at the bottom.
  engine::PixelImage image{1, 2, {0, 0, 255, 255, 255, 0, 0, 255}};
  ASSERT_TRUE(engine::ImageFile::writePng(dir / "textures" / "two.png", image));
  // From here names are looked up in the temporary directory, under its textures folder.
  engine::RenderAssets::setRoots({dir});
  auto t = Texture::findByName("two");
  EXPECT_EQ(t->width(), 1);
  ASSERT_EQ(t->height(), 2);
  // Four bytes a pixel, RGBA: index 2 is the blue of the first pixel, index 4 the red of the
  // second.
  EXPECT_EQ(t->pixels()[2], 255) << "row 0 (v = 0) is the bottom: blue";
  EXPECT_EQ(t->pixels()[4], 255) << "row 1 (v = 1) is the top: red";
  EXPECT_EQ(Texture::findByName("two.png")->pixels(), t->pixels());

  // White is what a failed lookup returns, so anything else shows that the name was resolved.
  ASSERT_NE(Texture::findByName("checker"), Texture::white());
  for (const char* name : {"asphalt", "road_markings", "grass", "concrete", "hex_grid"}) {
    auto g = Texture::findByName(name);
    ASSERT_NE(g, Texture::white()) << name;
    const int w = g->width(), h = g->height();
    const auto& px = g->pixels();
    // Rows lie one after another: with w = 64, x = 3, y = 2, k = 1 the index is (2 * 64 + 3) * 4 +
    // 1 = 525.
    auto at = [&](int x, int y, int k) { return int(px[static_cast<std::size_t>((y * w + x) * 4 + k)]); };
    // Seamless: opposite edges are about as alike as neighbouring rows.
    double edge = 0.0;
    // Sums the channel differences between the bottom and the top row, which meet when the texture
    // repeats along v.
    for (int x = 0; x < w; ++x)
      for (int k = 0; k < 4; ++k) edge += std::abs(at(x, 0, k) - at(x, h - 1, k));
    // Dividing by w * 4 gives the mean difference per channel, so the limit is 40 out of 255
    // whatever the width.
    EXPECT_LT(edge / (w * 4), 40.0) << name;
  }
  // The roots are static and later tests use them, so they go back to the project's assets before
  // the directory is removed.
  engine::RenderAssets::setRoot(std::string(BUSGAME_SOURCE_DIR) + "/assets");
  std::filesystem::remove_all(dir);
}

}  // namespace

namespace {

// The vertex-lit program is compiled when first asked for, and a fault in
// that path alone leaves the default program drawing.
TEST(ShaderTest, TheVertexLitProgramIsMadeOnFirstUseAndItsFaultSparesTheDefault) {
  REQUIRE_GL();
  engine::GpuContext::begin();  // as a renderer does for its frame
  engine::log::Capture log;
  // One text holds both stages, picked by VERTEX and FRAGMENT. Only the fragment stage under
  // VERTEX_LIT uses an undeclared name, so the default variant compiles and the vertex-lit one
  // cannot.
  auto shader = engine::Shader::fromSource("half broken", R"(
#ifdef GL_ES
precision highp float;
#endif
#ifdef VERTEX
layout(location = 0) in vec3 a_position;
void main() { gl_Position = vec4(a_position, 1.0); }
#endif
#ifdef FRAGMENT
out vec4 fragColor;
#ifdef VERTEX_LIT
void main() { fragColor = no_such_value; }
#else
void main() { fragColor = vec4(1.0); }
#endif
#endif
)",
                                           "test source");
  EXPECT_NE(shader->program(engine::ShaderVariant::Default), nullptr);
  // No complaint yet although the source holds a fault: asking for the default program must not
  // compile the vertex-lit one.
  EXPECT_FALSE(log.contains("does not compile"));
  // Asked twice so that the count of one below proves the failure is remembered and not logged on
  // each request.
  for (int ask = 0; ask < 2; ++ask) EXPECT_EQ(shader->program(engine::ShaderVariant::VertexLit), nullptr);
  EXPECT_EQ(log.count("shader 'half broken' (test source) does not compile on its vertex-lit path"), 1u);
  EXPECT_NE(shader->program(engine::ShaderVariant::Default), nullptr);
  // A fault on the vertex-lit path alone does not mark the whole shader as failed.
  EXPECT_FALSE(shader->failed());
  // Let go before end(), so that its GL objects are not released after the GPU work is closed.
  shader.reset();
  engine::GpuContext::end();
}

// The renderer's own shaders are only compiled when first needed (a broken
// material, an effect's fault): each must compile whenever that is.
TEST(ShaderTest, EveryBuiltInShaderCompiles) {
  REQUIRE_GL();
  engine::GpuContext::begin();
  engine::log::Capture log;
  using B = engine::BuiltinShaders;
  // A built-in shader is covered only if it is listed here, so a new one needs its own pair.
  for (auto [name, source] :
       {std::pair{"fallback", B::kFallback}, std::pair{"effect fallback", B::kEffectFallback},
        std::pair{"sky", B::kSky}, std::pair{"shadow caster", B::kShadowCaster},
        std::pair{"lines", B::kLines}, std::pair{"copy", B::kCopy}}) {
    auto shader = engine::Shader::fromSource(name, source, "built-in");
    EXPECT_NE(shader->program(engine::ShaderVariant::Default), nullptr) << name;
    // The capture spans the whole loop, so after one failure this check fails for later names too;
    // the first name reported is the broken one.
    EXPECT_FALSE(log.contains("does not compile")) << name;
  }
  engine::GpuContext::end();
}

}  // namespace
