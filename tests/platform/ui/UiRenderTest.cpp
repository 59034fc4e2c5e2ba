/*
 * Draws UI scenes through real GL into a hidden window and judges them by sampled pixels, and
 * checks the fill geometry with no GL at all. The fixture creates the context before the UiSystem
 * and releases the system's graphics while the context still exists. frame() clears the window,
 * steps the world, which draws the UI over it, and reads the pixels back with the top row first.
 * Without a context the pixel tests are skipped. Positions come in two units: reference pixels of
 * a 1920x1080 layout and pixels of the 1280x720 window.
 */
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "TempDir.h"
#include "platform/engine/Object.h"
#include "platform/engine/World.h"
#include "platform/render/Gl.h"
#include "platform/render/RenderTestKit.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/SpriteBatch.h"
#include "platform/ui/Text.h"
#include "platform/ui/TextCache.h"
#include "platform/ui/UiSystem.h"

#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wunused-function"
#include <stb_image_write.h>
#pragma GCC diagnostic pop

namespace {

std::string fixture(const std::string& name) {
  return std::string(BUSGAME_TEST_DIR) + "/fixtures/ui/" + name;
}

// A hidden window with the test run's GL context (the offscreen driver and
// Mesa's software rasteriser when there is no display).
class GlWindow {
 public:
  GlWindow(int width, int height) : m_size(width, height) {
    // SDL reads the variable when video starts, so it is set before that; the 0 keeps a driver the
    // environment already names.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
      m_why = SDL_GetError();
      return;
    }
    m_video = true;
    // The context is asked for before the window exists because SDL applies GL attributes when it
    // creates the window.
    engine::gl::askForContext(rendertest::profile(), true);
    m_window = SDL_CreateWindow("ui test", 0, 0, width, height, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (m_window != nullptr) m_context = SDL_GL_CreateContext(m_window);
    if (m_context == nullptr) {
      m_why = SDL_GetError();
    } else if (m_why = engine::gl::load(); !m_why.empty()) {
      // A missing context merely skips the tests, but a context whose functions do not load counts
      // as a failure. Dropping the context here makes ready() false, so the fixture still stops
      // before drawing.
      ADD_FAILURE() << m_why;
      SDL_GL_DeleteContext(m_context);
      m_context = nullptr;
    }
  }
  ~GlWindow() {
    // Teardown runs in reverse order of creation. m_video is set only after SDL video has started,
    // so a failed start is not undone.
    if (m_context != nullptr) SDL_GL_DeleteContext(m_context);
    if (m_window != nullptr) SDL_DestroyWindow(m_window);
    if (m_video) SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }
  bool ready() const { return m_context != nullptr; }
  const std::string& why() const { return m_why; }

  // The frame as RGBA rows from the top.
  std::vector<std::uint8_t> read() const {
    std::vector<std::uint8_t> bottomUp(std::size_t(m_size.x) * m_size.y * 4), rows(bottomUp.size());
    // Alignment 1 packs the rows without padding, as the stride below assumes. GL's first row is
    // the bottom one, so with 720 rows the output's row 0 is copied from row 719.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, m_size.x, m_size.y, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
    std::size_t stride = std::size_t(m_size.x) * 4;
    for (int y = 0; y < m_size.y; ++y)
      std::copy_n(&bottomUp[std::size_t(m_size.y - 1 - y) * stride], stride, &rows[std::size_t(y) * stride]);
    return rows;
  }
  void save(const std::vector<std::uint8_t>& rows, const std::string& file) const {
    stbi_write_png(file.c_str(), m_size.x, m_size.y, 4, rows.data(), m_size.x * 4);
  }
  glm::ivec2 size() const { return m_size; }

 private:
  glm::ivec2 m_size;
  bool m_video = false;
  SDL_Window* m_window = nullptr;
  SDL_GLContext m_context = nullptr;
  std::string m_why;
};

class UiRenderTest : public ::testing::Test {
 protected:
  static constexpr int kWidth = 1280, kHeight = 720;  // canvas scale 2/3

  void SetUp() override {
    gl = std::make_unique<GlWindow>(kWidth, kHeight);
    // GTEST_SKIP returns from SetUp here and leaves ui null; TearDown still runs after a skip,
    // hence its null check.
    if (!gl->ready()) GTEST_SKIP() << "needs an offscreen GL context: " << gl->why();
    // This world has no asset folder of its own: the fonts are the game's.
    engine::UiSystem::Settings settings;
    const std::filesystem::path assets = std::filesystem::path(BUSGAME_SOURCE_DIR) / "assets";
    settings.fontPath = assets / settings.fontPath;
    settings.boldFontPath = assets / settings.boldFontPath;
    ui = &world.addSystem(std::make_unique<engine::UiSystem>(settings));
    ui->setScreenSize(kWidth, kHeight);
  }
  void TearDown() override {
    if (ui != nullptr) ui->releaseGraphics();
  }
  std::vector<std::uint8_t> frame() {
    glClearColor(0.36f, 0.62f, 0.45f, 1.f);  // grass, where the 3D view would be
    glClear(GL_COLOR_BUFFER_BIT);
    world.step(1.f / 60);
    return gl->read();
  }
  // For example, (1140, 495) is read at (760, 330) in the window, two thirds of each.
  glm::ivec4 pixel(const std::vector<std::uint8_t>& rows, float refX, float refY) const {
    // Reference pixels from the top left, as on a 1920x1080 screen.
    int x = int(refX * kWidth / 1920.f), y = int(refY * kHeight / 1080.f);
    const std::uint8_t* p = &rows[(std::size_t(y) * kWidth + x) * 4];
    return {p[0], p[1], p[2], p[3]};
  }
  // The result is in window pixels, which index a frame directly; to go through pixel() they must
  // first be scaled back up by 1920 / 1280.
  engine::UiRect rectOf(const std::string& path) {
    return world.findPath(path)->getComponentPtr<engine::RectTransform>()->rect();
  }

  // Declared before the world so that it is destroyed after it: the context outlives the systems
  // that draw with it.
  std::unique_ptr<GlWindow> gl;
  engine::World world;
  engine::UiSystem* ui = nullptr;
};

TEST_F(UiRenderTest, TheHudDrawsOverTheFrame) {
  world.loadSceneNow(fixture("render_hud.json"));
  std::vector<std::uint8_t> rows = frame();
  gl->save(rows, (testtmp::reviewDir() / "ui_render_hud.png").string());

  // 92, 158 and 115 are the clear colour of frame() in bytes: 0.36, 0.62 and 0.45 times 255,
  // rounded. A pixel counts as drawn over when its channels differ from these by more than 30 in
  // sum, and more than a fifth of the window, 184320 pixels, must be.
  int changed = 0;
  for (std::size_t i = 0; i < rows.size(); i += 4)
    changed += (std::abs(rows[i] - 92) + std::abs(rows[i + 1] - 158) + std::abs(rows[i + 2] - 115)) > 30;
  EXPECT_GT(changed, kWidth * kHeight / 5);

  // The resume button is green beside its label.
  glm::ivec4 resume = pixel(rows, 960 + 180, 540 + 40 - 110 + 25);
  EXPECT_GT(resume.g, resume.r + 40);
  EXPECT_GT(resume.g, resume.b + 40);
  // The dark title text is there on the light panel.
  engine::UiRect title = rectOf("Canvas/PausePanel/Title");
  // Dark means that red, green and blue add up to less than 250; more than 5% of the title's box
  // must be so.
  int ink = 0;
  for (int y = int(title.y); y < int(title.bottom()); ++y)
    for (int x = int(title.x); x < int(title.right()); ++x) {
      const std::uint8_t* p = &rows[(std::size_t(y) * kWidth + x) * 4];
      ink += p[0] + p[1] + p[2] < 250;
    }
  EXPECT_GT(ink, int(title.width * title.height * 0.05f));
  // A life that is not interactable draws dimmed.
  auto redAt = [&](const char* path) {
    glm::vec2 c = rectOf(path).center();
    return rows[(std::size_t(c.y) * kWidth + std::size_t(c.x)) * 4];
  };
  EXPECT_GT(redAt("Canvas/Lifes/Life0"), 200);
  EXPECT_LT(redAt("Canvas/Lifes/Life2"), 150);
  // The parking gauge is filled to 65% from the left (sampled clear of its
  // centred label, which covers 0.27..0.73 of it).
  engine::UiRect gauge = rectOf("Canvas/ParkingBar/ParkingImage");
  auto at = [&](float fraction) {
    int x = int(gauge.x + gauge.width * fraction), y = int(gauge.y + gauge.height * 0.8f);
    const std::uint8_t* p = &rows[(std::size_t(y) * kWidth + x) * 4];
    return glm::ivec3(p[0], p[1], p[2]);
  };
  // 0.2 lies inside the filled 65% and 0.8 beyond it, so green must be high at the first and low
  // at the second.
  EXPECT_GT(at(0.2f).g, 150);
  EXPECT_LT(at(0.8f).g, 100);
}

TEST_F(UiRenderTest, TheLevelGridIsClippedToItsScrollView) {
  world.loadSceneNow(fixture("render_levels.json"));
  std::vector<std::uint8_t> rows = frame();
  gl->save(rows, (testtmp::reviewDir() / "ui_render_levels.png").string());
  // Level 11 starts the second page, beyond the viewport's right edge: the
  // background shows between the viewport and the arrow.
  engine::UiRect view = rectOf("Canvas/Scroll");
  // The point is eight window pixels past the edge, scaled up to reference pixels because pixel()
  // scales it down again.
  glm::ivec4 beyond = pixel(rows, (view.right() + 8.f) * 1920.f / kWidth, 540);
  EXPECT_LT(std::abs(beyond.r - 0x2f) + std::abs(beyond.g - 0x8f) + std::abs(beyond.b - 0xf0), 12);

  auto* scroll = world.findPath("Canvas/Scroll")->getComponentPtr<engine::ScrollView>();
  scroll->setHorizontalNormalizedPosition(1.f);
  rows = frame();
  gl->save(rows, (testtmp::reviewDir() / "ui_render_levels_page2.png").string());
  engine::UiRect level11 = rectOf("Canvas/Scroll/Content/Level11");
  EXPECT_TRUE(view.contains(level11.center()));
  glm::ivec4 button =
      pixel(rows, level11.center().x * 1920.f / kWidth, (level11.y + 12.f) * 1080.f / kHeight);
  EXPECT_GT(button.r + button.g + button.b, 500);  // the locked button's light grey, not the dark viewport
}

TEST_F(UiRenderTest, ALabelIsDrawnOnceUntilItsTextChanges) {
  world.loadSceneNow(fixture("render_hud.json"));
  frame();
  const engine::TextCache* cache = ui->textCache();
  ASSERT_NE(cache, nullptr);
  long long built = cache->builds();
  EXPECT_GT(built, 0);
  // Five more frames with nothing changed must build no text image. New text builds exactly one,
  // for that label alone, and a new colour builds none, so colour is applied when drawing and is
  // not part of the image.
  for (int i = 0; i < 5; ++i) frame();
  EXPECT_EQ(cache->builds(), built);
  world.findPath("Canvas/Cash/Amount")->getComponentPtr<engine::Text>()->setText("12,650");
  frame();
  EXPECT_EQ(cache->builds(), built + 1);
  world.findPath("Canvas/Cash/Amount")->getComponentPtr<engine::Text>()->setColor({1.f, 0.8f, 0.2f, 1.f});
  frame();
  EXPECT_EQ(cache->builds(), built + 1);
}

// Without a GL context the geometry is still built: the fill rules can be
// checked on it directly.
TEST(UiGeometryTest, FillsCutTheSpriteWhereTheAmountSays) {
  engine::World world;
  auto& ui = world.addSystem(std::make_unique<engine::UiSystem>());
  ui.setScreenSize(1920, 1080);
  world.loadSceneFromText(R"({"objects": [{"name": "Gauge", "components": [
    {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0], "sizeDelta": [400, 400]},
    {"type": "Image", "fillMethod": 1, "fillAmount": 0.25}]}]})",
                          "fixture.json");
  auto* image = world.findPath("Gauge")->getComponentPtr<engine::Image>();
  struct Case {
    engine::FillMethod method;
    float amount;
    glm::vec2 min, max;  // bounds of every vertex, screen pixels
  };
  // The scale is 1 and the gauge sits in the bottom left corner, so its square spans x 0 to 400
  // and y 680 to 1080, with y counted downwards. Horizontal 0.25 keeps 400 * 0.25 = 100 pixels
  // from the left. Radial360 starts straight up from the centre (200, 880) and turns clockwise.
  // None ignores the amount.
  const Case cases[] = {
      {engine::FillMethod::Horizontal, 0.25f, {0, 680}, {100, 1080}},
      {engine::FillMethod::Radial360, 0.25f, {200, 680}, {400, 880}},  // top right quarter
      {engine::FillMethod::Radial360, 0.5f, {200, 680}, {400, 1080}},  // right half
      {engine::FillMethod::None, 0.25f, {0, 680}, {400, 1080}},
  };
  for (const Case& c : cases) {
    image->setFillMethod(c.method);
    image->setFillAmount(c.amount);
    world.step(1.f / 60);
    const auto& vertices = ui.lastBatch().vertices();
    ASSERT_FALSE(vertices.empty());
    // The bounds start inside out so that the first vertex sets both corners.
    glm::vec2 lo(1e9f), hi(-1e9f);
    for (const auto& v : vertices) {
      lo = glm::min(lo, v.position);
      hi = glm::max(hi, v.position);
    }
    EXPECT_NEAR(lo.x, c.min.x, 0.01f) << int(c.method) << " " << c.amount;
    EXPECT_NEAR(lo.y, c.min.y, 0.01f) << int(c.method) << " " << c.amount;
    EXPECT_NEAR(hi.x, c.max.x, 0.01f) << int(c.method) << " " << c.amount;
    EXPECT_NEAR(hi.y, c.max.y, 0.01f) << int(c.method) << " " << c.amount;
  }
  image->setFillMethod(engine::FillMethod::Horizontal);
  // An amount of 0 gives no vertices at all, not a quad of zero width.
  image->setFillAmount(0.f);
  world.step(1.f / 60);
  EXPECT_TRUE(ui.lastBatch().vertices().empty());
}

}  // namespace
