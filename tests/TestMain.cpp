// The test program's main: the game's component types and content are
// registered explicitly first, as app::run does for the game.
#include <gmock/gmock.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "app/GameTypes.h"
#include "platform/render/RenderTestKit.h"

int main(int argc, char** argv) {
  // Every game a test starts, and this program itself, find the XDG folders
  // inside the build: no test writes into the real home. Tests that look at
  // those folders give the game their own (tests/GameEnv.h).
  const std::filesystem::path home = std::filesystem::path(BUSGAME_BINARY).parent_path() / "test-home";
  for (const char* kind : {"CACHE", "CONFIG", "STATE", "DATA"}) {
    std::string lower = kind;
    for (char& c : lower) c = static_cast<char>(c - 'A' + 'a');
    setenv((std::string("XDG_") + kind + "_HOME").c_str(), (home / lower).c_str(), 1);
  }
  ::testing::InitGoogleMock(&argc, argv);
  // --gles: the renderer's tests draw on an OpenGL ES 3.0 context, the
  // browser's GL (ctest runs them so, as Gles30.<suite>.<test>).
  for (int i = 1; i < argc; ++i)
    if (std::string(argv[i]) == "--gles") rendertest::profile() = engine::GlProfile::Es30;
  app::registerGame();
  return RUN_ALL_TESTS();
}
