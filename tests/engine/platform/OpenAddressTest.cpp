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
  EXPECT_TRUE(Log::Contains("\\x0a[error] forged"));
}

TEST_F(OpenAddressTest, AllowedSchemesAreConfigurable) {
  SetAllowedAddressSchemes({"https", "itms-apps"});
  EXPECT_TRUE(OpenAddress("itms-apps://apps.example/app/id1"));
  EXPECT_FALSE(OpenAddress("market://details?id=x"));
  EXPECT_EQ(opened, std::vector<std::string>{"itms-apps://apps.example/app/id1"});
  EXPECT_EQ(allowedAddressSchemes(), (std::vector<std::string>{"https", "itms-apps"}));
}

TEST_F(OpenAddressTest, OpenerFailureAndDefaultOpener) {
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
