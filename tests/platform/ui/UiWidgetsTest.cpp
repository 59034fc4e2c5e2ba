/*
 * Checks the widgets one at a time, with no UI system, screen or input: value clamping, errors in
 * scene data, rectangle layout and the sprite atlas. Most tests run a table of inputs through one
 * widget, setting its whole state for each row so that rows do not depend on each other. Scenes
 * are given as text, and the file name passed with them serves as the label in error messages. The
 * atlas is a single shared instance, so its tests work on the same object, and the last one frees
 * its pixels and has them loaded again.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <limits>
#include <string>

#include "platform/engine/AssetCache.h"
#include "platform/engine/Object.h"
#include "platform/engine/World.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Sprite.h"
#include "platform/ui/SpriteAtlas.h"
#include "platform/ui/Text.h"

namespace {

// Comparisons with NaN are false, so a plain clamp can let it through. The tables expect the lower
// limit instead: 0.2 for a slider of 0.2 to 1, and 0 for a fill amount.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

TEST(SliderTest, TheValueIsClampedWhenSetAndAChangeRunsTheEventOnce) {
  // Each row gives the range, the rounding, the value before, the value set, the result, and
  // whether the event runs. The event depends on the final value: with whole numbers, setting 3.4
  // on 3 rounds back to 3 and stays silent. A range given backwards, 1 to 0, still clamps 2 to 1.
  struct Case {
    float min, max;
    bool whole;
    float start, set, expected;
    bool fires;
  };
  const Case cases[] = {
      {0, 1, false, 0.5f, 0.75f, 0.75f, true},  {0, 1, false, 0.5f, 2.f, 1.f, true},
      {0, 1, false, 0.f, -3.f, 0.f, false},     {0, 1, false, 0.5f, 0.5f, 0.5f, false},
      {0, 10, true, 0.f, 3.4f, 3.f, true},      {0, 10, true, 3.f, 3.4f, 3.f, false},
      {0, 10, true, 0.f, 9.7f, 10.f, true},     {1, 0, false, 0.5f, 2.f, 1.f, true},
      {0.2f, 1, false, 0.5f, kNaN, 0.2f, true}, {-1, 1, false, 0.f, -7.f, -1.f, true},
  };
  engine::World world;
  auto* slider = world.createObject("Slider").addComponent<engine::Slider>();
  int events = 0;
  slider->onValueChanged().addListener([&] { ++events; });
  for (const Case& c : cases) {
    slider->setRange(c.min, c.max);
    slider->setWholeNumbers(c.whole);
    slider->setValueWithoutNotify(c.start);
    // Zeroed right before the call under test, so that nothing the setup of this row may have
    // raised is counted.
    events = 0;
    slider->setValue(c.set);
    EXPECT_EQ(slider->value(), c.expected) << c.min << ".." << c.max << " set " << c.set;
    EXPECT_EQ(events, c.fires ? 1 : 0) << c.min << ".." << c.max << " set " << c.set;
  }
}

TEST(ImageTest, TheFillAmountIsClampedToZeroOne) {
  engine::World world;
  auto* image = world.createObject("Gauge").addComponent<engine::Image>();
  const float cases[][2] = {{-0.5f, 0.f}, {0.3f, 0.3f}, {1.5f, 1.f}, {kNaN, 0.f}};
  for (const auto& c : cases) {
    image->setFillAmount(c[0]);
    EXPECT_EQ(image->fillAmount(), c[1]) << c[0];
  }
  // The parking gauge adds 0.01 a frame and waits for exactly 1.
  image->setFillAmount(0.f);
  int steps = 0;
  // 0.01 has no exact float form, so a hundred additions can end just under 1; one more step then
  // overshoots and the clamp makes it exactly 1. That is why 100 or 101 steps are accepted. The
  // limit of 200 ends the loop if 1 is never reached.
  while (image->fillAmount() != 1.f && steps < 200) {
    image->setFillAmount(image->fillAmount() + 0.01f);
    ++steps;
  }
  EXPECT_GE(steps, 100);
  EXPECT_LE(steps, 101);
}

TEST(WidgetDataTest, OutOfRangeValuesFromSceneDataReadBackClamped) {
  engine::World world;
  world.loadSceneFromText(R"({"objects": [
    {"name": "Volume", "components": [{"type": "Slider", "minValue": 0, "maxValue": 1, "value": 5}]},
    {"name": "Gauge", "components": [{"type": "Image", "fillAmount": -2, "fillMethod": 1}]}]})",
                          "fixture.json");
  // Read back without a step, so the clamping must already have happened during loading. The
  // stored 5 becomes 1 here and the -2 below becomes 0.
  EXPECT_EQ(world.findPath("Volume")->getComponentPtr<engine::Slider>()->value(), 1.f);
  EXPECT_EQ(world.findPath("Gauge")->getComponentPtr<engine::Image>()->fillAmount(), 0.f);
}

TEST(WidgetDataTest, BadWidgetValuesAreLoadErrors) {
  // These values have no sensible nearest one to fall back on, so loading must stop with a
  // DataError that gives the JSON path of the field.
  struct Case {
    const char* component;
    const char* path;
    const char* message;
  };
  const Case cases[] = {
      {R"({"type": "Image", "fillMethod": 3})", ".fillMethod", "fill method must be 0"},
      {R"({"type": "Image", "sprite": "no_such_sprite"})", ".sprite", "no sprite named 'no_such_sprite'"},
      {R"({"type": "Text", "alignment": 5})", ".alignment", "alignment must be 0"},
      {R"({"type": "Text", "fontSize": 0})", ".fontSize", "a font size is 1..1000"},
      {R"({"type": "RectTransform", "sizeDelta": [1]})", ".sizeDelta", "expected an array of 2 numbers"},
  };
  for (const Case& c : cases) {
    // A new world for each case keeps a failed load from affecting the next one.
    engine::World world;
    std::string scene = std::string(R"({"objects": [{"name": "W", "components": [)") + c.component + "]}]}";
    try {
      world.loadSceneFromText(scene, "fixture.json");
      ADD_FAILURE() << c.component << " loaded";
    } catch (const engine::DataError& e) {
      std::string what = e.what();
      // Looks for the start of the message, so its wording may go on after the part in the table.
      // The first case must contain "fixture.json: $.objects[0].components[0].fillMethod: fill
      // method must be 0".
      EXPECT_NE(
          what.find(std::string("fixture.json: $.objects[0].components[0]") + c.path + ": " + c.message),
          std::string::npos)
          << what;
    }
  }
}

TEST(RectTransformTest, AnchorsPivotPositionAndSizeGiveTheScreenRectangle) {
  struct Case {
    // Size is added to the span between the anchors: anchors 0 to 1 with size -20 in a 1000-wide
    // parent give 980. With both anchors and the pivot at the bottom left, position (10, 20) and
    // size 100x50, the bottom edge is at 480 and so y is 430.
    glm::vec2 anchorMin, anchorMax, pivot, position, size;
    // Canvas scale multiplies position and size but not the parent, which is already in screen
    // pixels: at scale 2, position 10 and width 100 become 20 and 200, so x = 500 + 20 - 100 =
    // 420. Local scale shrinks the widget about its pivot, so the last row keeps its bottom left
    // corner and y is 450.
    float canvasScale, localScale;
    engine::UiRect expected;
  };
  // Inside a 1000x500 parent at the screen's top left; y counts up in the layout, down on screen.
  const Case cases[] = {
      {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {100, 50}, 1, 1, {450, 225, 100, 50}},
      {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-20, -10}, 1, 1, {10, 5, 980, 490}},
      {{0, 0}, {0, 0}, {0, 0}, {10, 20}, {100, 50}, 1, 1, {10, 430, 100, 50}},
      {{1, 1}, {1, 1}, {1, 1}, {-10, -10}, {100, 50}, 1, 1, {890, 10, 100, 50}},
      {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {10, 0}, {100, 50}, 2, 1, {420, 200, 200, 100}},
      {{0, 0.5f}, {1, 0.5f}, {0.5f, 0.5f}, {0, 0}, {0, 40}, 0.5f, 1, {0, 240, 1000, 20}},
      {{0, 0}, {0, 0}, {0, 0}, {0, 0}, {100, 100}, 1, 0.5f, {0, 450, 50, 50}},
  };
  engine::World world;
  engine::Object& o = world.createObject("Widget");
  auto* rt = o.addComponent<engine::RectTransform>();
  for (const Case& c : cases) {
    rt->setAnchors(c.anchorMin, c.anchorMax);
    rt->setPivot(c.pivot);
    rt->setAnchoredPosition(c.position);
    rt->setSizeDelta(c.size);
    // The local scale belongs to the object, not to the RectTransform, yet layout() must take it
    // into account.
    o.setLocalScale(glm::vec3(c.localScale));
    engine::UiRect r = rt->layout({0, 0, 1000, 500}, c.canvasScale);
    EXPECT_NEAR(r.x, c.expected.x, 1e-3f);
    EXPECT_NEAR(r.y, c.expected.y, 1e-3f);
    EXPECT_NEAR(r.width, c.expected.width, 1e-3f);
    EXPECT_NEAR(r.height, c.expected.height, 1e-3f);
  }
}

TEST(SpriteAtlasTest, EveryNamedSpriteIsPaintedInsideTheAtlas) {
  const engine::SpriteAtlas& atlas = engine::SpriteAtlas::instance();
  const char* names[] = {
      "button_green", "button_red",  "circle_blue",   "panel",          "panel_dark",      "white",
      "pedal_gas",    "pedal_brake", "arrow_left",    "arrow_right",    "steering_wheel",  "gear_d_on",
      "gear_d_off",   "gear_r_on",   "gear_r_off",    "icon_camera",    "icon_pause",      "icon_play",
      "icon_restart", "icon_home",   "icon_next",     "icon_lock",      "icon_coin",       "icon_star",
      "icon_heart",   "icon_bus",    "icon_settings", "icon_shadow_on", "icon_shadow_off", "icon_sound",
      "icon_hand",    "icon_check",  "dot_on",        "dot_off",        "page_left",       "page_right"};
  for (const char* n : names) {
    auto s = engine::Sprite::findByName(n);
    ASSERT_NE(s, nullptr) << n;
    // x and y are the tile's corner in the atlas, z its width and w its height.
    glm::ivec4 p = s->pixels();
    EXPECT_LE(p.x + p.z, atlas.width()) << n;
    EXPECT_LE(p.y + p.w, atlas.height()) << n;
    // Every tile has something solid in it.
    int opaque = 0;
    // Reads the alpha byte, the fourth of each pixel. More than a twentieth of the tile must be
    // above 200: for a 100x100 tile, over 500 pixels.
    for (int y = p.y; y < p.y + p.w; ++y)
      for (int x = p.x; x < p.x + p.z; ++x)
        opaque += atlas.pixels()[(std::size_t(y) * atlas.width() + x) * 4 + 3] > 200;
    EXPECT_GT(opaque, p.z * p.w / 20) << n;
  }
  EXPECT_TRUE(engine::Sprite::findByName("button_green")->sliced());
  EXPECT_EQ(engine::Sprite::findByName("nothing"), nullptr);
}

// Once the GPU has the atlas its CPU copy (megabytes) is given back, and
// read back from the cache whole when a new GL context needs it.
TEST(SpriteAtlasTest, ReleasedPixelsGiveTheirMemoryBackAndReadBackTheSame) {
  namespace fs = std::filesystem;
  // The process id in the name keeps test runs going on at the same time apart. The folder is
  // removed first because an earlier process may have had the same id.
  const fs::path dir = fs::temp_directory_path() / ("busgame-atlas-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  // The cache folder must be set before the pixels are released, since they are read back from
  // there.
  engine::AssetCache::setFolder(dir);
  if (!engine::AssetCache::enabled()) GTEST_SKIP() << "this build has no build id, so nothing is cached";
  const engine::SpriteAtlas& atlas = engine::SpriteAtlas::instance();
  // A copy, not a reference, because the atlas's own pixels are about to be freed.
  const std::vector<std::uint8_t> painted = atlas.pixels();
  const std::size_t pixelBytes = std::size_t(atlas.width()) * std::size_t(atlas.height()) * 4;
  ASSERT_EQ(painted.size(), pixelBytes);
  EXPECT_GE(atlas.bytesHeld(), pixelBytes);
  atlas.releasePixels();
  // Has to be checked before the next line, where pixels() loads the data again.
  EXPECT_EQ(atlas.bytesHeld(), 0u);
  EXPECT_EQ(atlas.pixels(), painted);
  EXPECT_EQ(atlas.mipLevels().size(), std::size_t(engine::SpriteAtlas::kMipLevels));
  // The cache is turned away from the folder before the folder is deleted.
  engine::AssetCache::setFolder({});
  fs::remove_all(dir);
}

}  // namespace
