/*
 * Checks which addresses the application agrees to open and what it logs when it refuses one.
 * unsafeAddressReason judges an address without opening it: an empty answer accepts it, any other
 * says why not. openUrl must refuse with that reason, log one escaped line and leave the record of
 * opened addresses as it was.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/engine/Application.h"
#include "platform/engine/Log.h"

namespace {

using engine::Application;

TEST(OpenUrlTest, OnlyHttpsWithARealHostAndCleanBytesOpens) {
  for (const char* good : {"https://store.test/apps/details?id=com.maker.bus", "https://maker.test",
                           "https://maker.test:8443/privacy.html#top", "https://a-b.c9.example./x",
                           "https://xn--bcher-kva.example/%C3%A9?q=%22"})
    EXPECT_EQ(Application::unsafeAddressReason(good), "") << good;

  struct Bad {
    std::string address;
    // Only a part of the reason, so its wording can grow around it.
    const char* why;
  };
  // The raw 0x9b row is split into two literals because a hex escape would otherwise swallow the
  // "31" after it. The last row gives its length, 19 + 2 = 21, to carry the NUL and the x behind
  // it.
  const Bad bad[] = {
      {"http://store.test/", "only https"},
      {"javascript:alert(1)", "only https"},
      {"https://", "no host name"},
      {"https://:443/", "no host name"},
      {"https://./", "no host name"},
      {"https://../", "no host name"},
      {"https:///path", "no host name"},
      {"https://-maker.test/", "no host name"},
      {"https://maker..test/", "no host name"},
      {"https://127.0.0.1/", "no host name"},
      {"https://maker_x.test/", "no host name"},
      {"https://maker.test:0/", "port"},
      {"https://maker.test:70000/", "port"},
      {"https://maker.test:/", "port"},
      {"https://store.test@evil.test/", "user"},
      {"https://maker.test/a b", "space, quote"},
      {"https://maker.test/\x7f", "space, quote"},
      {"https://maker.test/\xc2\x85", "space, quote"},  // C1 NEL, UTF-8 encoded
      {"https://maker.test/\x9b"
       "31m",
       "space, quote"},  // C1 CSI, raw byte
      {"https://maker.test/\"onclick", "space, quote"},
      {"https://maker.test/'x", "space, quote"},
      {"https://maker.test/\\x", "space, quote"},
      {std::string("https://maker.test/\0x", 21), "space, quote"},
  };
  for (const Bad& b : bad) {
    const std::string why = Application::unsafeAddressReason(b.address);
    EXPECT_NE(why.find(b.why), std::string::npos) << b.address << " -> " << why;
  }
}

TEST(OpenUrlTest, ARefusedAddressIsLoggedEscapedOnOneLine) {
  engine::log::Capture cap;
  // The record is shared by the whole process, so its size is compared with the size before the
  // call and not with zero.
  const std::size_t before = Application::openedUrls().size();
  EXPECT_FALSE(Application::openUrl("https://maker.test/\nerror: forged\x1b[2J"));
  EXPECT_EQ(Application::openedUrls().size(), before);
  ASSERT_EQ(cap.lines().size(), 1u);
  EXPECT_EQ(
      cap.lines()[0],
      "error: refusing to open \"https://maker.test/\\nerror: forged\\x1b[2J\": it holds a space, quote, "
      "control or non-ASCII byte");
}

}  // namespace
