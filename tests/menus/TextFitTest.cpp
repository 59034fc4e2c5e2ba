// Every label of every shipped screen and panel, inactive ones included,
// fits its box at every screen shape the game lays out for: wrapped at the
// box's width, as the UI draws it, it needs no shrinking. A title that wraps
// onto a second line, or a caption wider than its button, fails here with
// the object's path, the shape and the sizes.

#include <map>
#include <memory>
#include <sstream>
#include <tuple>

#include "menus/MenuTestKit.h"
#include "platform/engine/Log.h"
#include "platform/physics/PhysicsSystem.h"
#include "platform/ui/FontFace.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiSystem.h"

namespace menustest {
namespace {

// Texts a screen writes at run time, at their longest.
const std::map<std::string, std::string> kLongestAtRunTime = {
    {"Canvas/LockedNotice", "Level 30 is locked: finish the levels before it first."},
    {"Canvas/LastPlayed", "Your Last Played Level : 30"},
};

class TextFitTest : public MenuTest {
 protected:
  void SetUp() override {
    MenuTest::SetUp();
    world->addSystem(std::make_unique<engine::PhysicsSystem>());
    const auto& s = world->system<engine::UiSystem>()->settings();
    for (bool bold : {false, true}) {
      auto& face = m_faces[bold ? 1 : 0];
      face =
          std::make_unique<engine::FontFace>(world->assetPath((bold ? s.boldFontPath : s.fontPath).string()));
      ASSERT_FALSE(face->empty()) << face->error();
    }
  }

  // The size of the label's image as the UI makes it: wrapped at the width.
  std::pair<int, int> measure(const engine::Text& t, int pixelSize, int wrap) {
    return m_faces[t.bold() ? 1 : 0]->measure(textOf(t), pixelSize, wrap);
  }
  std::string textOf(const engine::Text& t) const {
    auto it = kLongestAtRunTime.find(t.object().path());
    return it != kLongestAtRunTime.end() ? it->second : t.text();
  }

  std::unique_ptr<engine::FontFace> m_faces[2];
};

TEST_F(TextFitTest, EveryLabelFitsItsBoxOnEveryScreenShape) {
  const int shapes[][2] = {{1280, 720}, {1440, 720}, {1560, 720}, {1600, 720}, {1680, 720},
                           {1280, 800}, {1024, 768}, {720, 1280}, {1920, 1080}};
  std::ostringstream faults;
  int checked = 0;
  for (const char* scene : {"Splash", "MainMenu", "LevelSelection", "BodyShop", "GamePlay"}) {
    load(scene);
    for (engine::Text* t : world->findComponents<engine::Text>(true)) {
      if (textOf(*t).empty() || t->object().getComponentPtr<engine::RectTransform>() == nullptr) continue;
      for (const auto& shape : shapes) {
        auto* ui = world->system<engine::UiSystem>();
        ui->setScreenSize(shape[0], shape[1]);
        const engine::UiRect box = t->object().getComponentPtr<engine::RectTransform>()->rect();
        const int px = t->pixelSize(ui->canvasScale());
        const auto [w, h] = measure(*t, px, std::max(1, static_cast<int>(box.width)));
        ++checked;
        // One pixel of rounding either way is no visible shrink.
        if (float(w) > box.width + 1.f || float(h) > box.height + 1.f)
          faults << scene << ": '" << t->object().path() << "' (\"" << textOf(*t) << "\") at " << shape[0]
                 << "x" << shape[1] << ": the text needs " << w << "x" << h << " px, its box is " << box.width
                 << "x" << box.height << "\n";
      }
    }
  }
  EXPECT_GT(checked, 0);
  EXPECT_EQ(faults.str(), "");
}

}  // namespace
}  // namespace menustest
