#include "engine/platform/OpenAddress.h"

#include <gtest/gtest.h>

#include "engine/core/Log.h"

namespace eng {
namespace {

class OpenAddressTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Log::SetEcho(false);
    Log::Clear();
    SetAddressOpener([this](const std::string& url) {
      opened.push_back(url);
      return openerResult;
    });
  }
  void TearDown() override {
    // The opener holds a pointer to this fixture, which gtest destroys after the test, so it has
    // to go first.
    SetAddressOpener({});
    SetAllowedAddressSchemes({"https", "market"});
    Log::SetEcho(true);
  }
  std::vector<std::string> opened;
  bool openerResult = true;
};

TEST_F(OpenAddressTest, OnlyAllowedSchemesReachTheOpener) {
  struct Case {
    const char* url;
    bool allowed;
    const char* logged;  // for refusals: part of the warning
  };
  const Case cases[] = {
      {"https://example.org/privacy", true, nullptr},
      {"market://details?id=com.example.game", true, nullptr},
      {"HTTPS://EXAMPLE.ORG", true, nullptr},  // schemes ignore case
      {"http://example.org", false, "scheme \"http:\" is not allowed"},
      {"file:///etc/passwd", false, "scheme \"file:\" is not allowed"},
      {"javascript:alert(1)", false, "scheme \"javascript:\" is not allowed"},
      {"httpsx://example.org", false, "scheme \"httpsx:\" is not allowed"},
      {"example.org/page", false, "it has no scheme"},
      {"", false, "it has no scheme"},
      {" https://example.org", false, "it has no scheme"},
      {"-x https://a", false, "it has no scheme"},  // an option-looking address
      {"https:", false, "with nothing after it"},
      {"https://example.org/a b", false, "spaces or control characters"},
      {"https://example.org/\n[error] forged", false, "spaces or control characters"},
      {"https://example.org/caf\xc3\xa9", true, nullptr},  // UTF-8 text passes
      {"https://example.org/\xc2\x85next", false, "spaces or control characters"},  // C1
      {"https://example.org/\xff", false, "not valid UTF-8"},
      {"https://example.org/\xc3", false, "not valid UTF-8"},          // cut short
      {"https://example.org/\xc0\xaf", false, "not valid UTF-8"},      // overlong '/'
      {"https://example.org/\xed\xa0\x80", false, "not valid UTF-8"},  // a surrogate
  };
  for (const auto& c : cases) {
    Log::Clear();
    opened.clear();
    EXPECT_EQ(OpenAddress(c.url), c.allowed) << c.url;
    if (c.allowed) {
      EXPECT_EQ(opened, std::vector<std::string>{c.url});
      EXPECT_EQ(Log::Lines().size(), 0u) << c.url;
    } else {
      EXPECT_TRUE(opened.empty()) << c.url;
      EXPECT_TRUE(Log::Contains(LogLevel::Warning, "Refused to open address ")) << c.url;
      EXPECT_TRUE(Log::Contains(LogLevel::Warning, c.logged)) << c.url;
    }
  }
  // A control character never reaches the log as itself.
  Log::Clear();
  OpenAddress("https://example.org/\n[error] forged");
  EXPECT_TRUE(Log::Contains("\\x0a[error] forged"));
}

TEST_F(OpenAddressTest, LongAddressesAreRefusedAndLoggedShort) {
  const std::string atLimit = "https://example.org/" + std::string(kMaxAddressBytes - 20, 'a');
  EXPECT_TRUE(OpenAddress(atLimit));
  const std::string huge = "https://example.org/" + std::string(10u << 20, 'a');
  EXPECT_FALSE(OpenAddress(huge));
  EXPECT_EQ(opened, std::vector<std::string>{atLimit});
  ASSERT_EQ(Log::Lines().size(), 1u);
  const std::string line = Log::Lines().back().text;
  EXPECT_LT(line.size(), 400u) << "the log line stays short";
  EXPECT_NE(line.find(std::to_string(huge.size()) + " bytes"), std::string::npos) << line;
  // The default opener logs what it opens escaped as well.
  SetAddressOpener({});
  Log::Clear();
  EXPECT_TRUE(OpenAddress("https://example.org/caf\xc3\xa9"));
  EXPECT_TRUE(Log::Contains(LogLevel::Info, "Open address: https://example.org/caf\\xc3\\xa9"));
}

TEST_F(OpenAddressTest, AllowedSchemesAreConfigurable) {
  // The new list replaces the old one and does not add to it, so market is refused from here on.
  SetAllowedAddressSchemes({"https", "itms-apps"});
  EXPECT_TRUE(OpenAddress("itms-apps://apps.example/app/id1"));
  EXPECT_FALSE(OpenAddress("market://details?id=x"));
  EXPECT_EQ(opened, std::vector<std::string>{"itms-apps://apps.example/app/id1"});
  EXPECT_EQ(allowedAddressSchemes(), (std::vector<std::string>{"https", "itms-apps"}));
}

TEST_F(OpenAddressTest, OpenerFailureAndDefaultOpener) {
  // An allowed address can still fail: the opener's false comes back as the result of OpenAddress,
  // with a warning.
  openerResult = false;
  EXPECT_FALSE(OpenAddress("https://example.org"));
  EXPECT_TRUE(Log::Contains(LogLevel::Warning, "Could not open address https://example.org"));

  SetAddressOpener({});
  Log::Clear();
  EXPECT_TRUE(OpenAddress("https://example.org/terms"));
  EXPECT_TRUE(Log::Contains(LogLevel::Info, "Open address: https://example.org/terms"));
}

}  // namespace
}  // namespace eng
