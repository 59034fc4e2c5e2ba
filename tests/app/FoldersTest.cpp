// The XDG rules for the game's folders: an absolute variable wins, a relative
// one is ignored, then the home folder, then the working folder.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <optional>
#include <string>

#include "app/Folders.h"

namespace {

// Sets (or clears) a variable for one scope.
class EnvVar {
 public:
  EnvVar(const char* name, const char* value) : m_name(name) {
    if (const char* old = std::getenv(name)) m_old = old;
    if (value != nullptr)
      setenv(name, value, 1);
    else
      unsetenv(name);
  }
  ~EnvVar() {
    if (m_old)
      setenv(m_name, m_old->c_str(), 1);
    else
      unsetenv(m_name);
  }

 private:
  const char* m_name;
  std::optional<std::string> m_old;
};

TEST(FoldersTest, FollowTheXdgRules) {
  struct Case {
    const char* xdg;
    const char* home;
    std::filesystem::path expected;  // relative: under the working folder
  };
  const Case cases[] = {
      {"/x/state", "/home/p", "/x/state/busgame"},
      {"x/state", "/home/p", "/home/p/.local/state/busgame"},
      {nullptr, "/home/p", "/home/p/.local/state/busgame"},
      {"", "", "busgame-state"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.xdg ? c.xdg : "(unset)") + " " + c.home);
    EnvVar xdg("XDG_STATE_HOME", c.xdg);
    EnvVar home("HOME", c.home);
    const auto expected =
        c.expected.is_absolute() ? c.expected : std::filesystem::current_path() / c.expected;
    EXPECT_EQ(app::Folders::fromEnvironment().state, expected);
  }
  EnvVar home("HOME", "/home/p");
  EnvVar cache("XDG_CACHE_HOME", nullptr);
  EnvVar config("XDG_CONFIG_HOME", nullptr);
  EnvVar data("XDG_DATA_HOME", nullptr);
  const app::Folders f = app::Folders::fromEnvironment();
  EXPECT_EQ(f.cache, "/home/p/.cache/busgame");
  EXPECT_EQ(f.config / "settings.json", f.userSettings());
  EXPECT_EQ(f.data, "/home/p/.local/share/busgame");
}

TEST(FoldersTest, TheBrowsersKeepSavesAndSettingsOnTheKeptMountAndTheRestInMemory) {
  EnvVar data("XDG_DATA_HOME", "/x/data");  // not read there
  const app::Folders f = app::Folders::browser();
  const std::filesystem::path kept = app::Folders::kBrowserKept, temporary = app::Folders::kBrowserTemporary;
  auto under = [](const std::filesystem::path& folder, const std::filesystem::path& mount) {
    return folder.string().starts_with(mount.string() + "/");
  };
  EXPECT_TRUE(under(f.data, kept)) << f.data;
  EXPECT_TRUE(under(f.config, kept)) << f.config;
  EXPECT_TRUE(under(f.cache, temporary)) << f.cache;
  EXPECT_TRUE(under(f.state, temporary)) << f.state;
  // The data folder's old cache (<data>/cache) is removed at start: no other folder may be it.
  for (const auto& other : {f.config, f.cache, f.state}) EXPECT_NE(other, f.data / "cache");
}

}  // namespace
