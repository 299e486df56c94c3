#include <gtest/gtest.h>

#include "app/Options.h"
#include "app/Script.h"

namespace {

// Records what the script asked; clicks fail on paths containing "missing".
struct FakeHost : app::ScriptHost {
  std::vector<std::string> calls;
  std::string scene = "MyMainMenu";
  double seconds = 0;
  int frames = 0;
  void RunFrames(int n) override { frames += n; }
  void RunFor(double s) override { seconds += s; }
  std::string AwaitRecordCheck() override {
    calls.push_back("wait-record-check");
    return "";
  }
  std::string Click(const std::string& path) override {
    calls.push_back("click " + path);
    return path.find("missing") != std::string::npos ? "no object at that path" : "";
  }
  std::string ClickText(const std::string& text) override {
    calls.push_back("click-text " + text);
    return text == "NOPE" ? "no active button labelled \"NOPE\"" : "";
  }
  void Key(const std::string& k, bool down) override {
    calls.push_back(std::string(down ? "press " : "release ") + k);
  }
  void Type(const std::string& text) override { calls.push_back("type " + text); }
  void Axis(const std::string& n, float v) override {
    calls.push_back("axis " + n + " " + std::to_string(v));
  }
  void Pointer(bool down, float x, float y) override {
    calls.push_back(std::string(down ? "down " : "up ") + std::to_string(int(x)) + "," +
                    std::to_string(int(y)));
  }
  std::string ActiveScene() override { return scene; }
  std::string Dump() override { return "tree\n"; }
  std::string Where(const std::string& path) override {
    return path == "Car" ? "Car at (0.00, 1.00, 2.00)" : "";
  }
  std::string Screenshot(const std::string& path) override {
    calls.push_back("screenshot " + path);
    return path.rfind("/nowhere/", 0) == 0 ? "cannot write " + path : "";
  }
  bool QuitRequested() override { return false; }
};

// A parse failure is recorded but does not end the helper, so the run still goes ahead with
// whatever commands were filled in. Printed output is dropped when no string is passed.
app::ScriptResult RunText(const std::string& text, FakeHost& host, std::string* printed = nullptr) {
  std::vector<app::ScriptCommand> cmds;
  std::string error;
  EXPECT_TRUE(app::ParseScript(text, "s.txt", cmds, error)) << error;
  return app::RunScript(cmds, "s.txt", host, [&](const std::string& s) {
    if (printed) *printed += s;
  });
}

TEST(Script, RunsEveryCommandInOrder) {
  FakeHost host;
  std::string printed;
  const auto r = RunText(
      "# drive to the menu\n"
      "wait 1.5\nframes 10\nclick Canvas/Dialog/Agree Button\nclick-text SAVE PROFILE\ntype Ace "
      "rider\n"
      "press Space\nrelease Space\naxis Horizontal -1\npointer down 10 20\n"
      "expect-scene MyMainMenu\ndump\nwhere Car\nscreenshot /tmp/a shot.png\nwait-record-check\n"
      "quit\nframes 99\n",
      host, &printed);
  EXPECT_TRUE(r.ok) << r.error;
  EXPECT_TRUE(r.quit);
  EXPECT_DOUBLE_EQ(host.seconds, 1.5);
  EXPECT_EQ(host.frames, 10) << "nothing runs after quit";
  EXPECT_EQ(host.calls,
            (std::vector<std::string>{"click Canvas/Dialog/Agree Button", "click-text SAVE PROFILE",
                                      "type Ace rider", "press Space", "release Space",
                                      "axis Horizontal -1.000000", "down 10,20",
                                      "screenshot /tmp/a shot.png", "wait-record-check"}));
  EXPECT_EQ(printed, "tree\nCar at (0.00, 1.00, 2.00)\nscreenshot written to /tmp/a shot.png\n");
}

TEST(Script, FailuresNameTheLineAndStop) {
  struct Row {
    const char* script;
    const char* message;
  };
  const Row rows[] = {
      {"frames 1\nexpect-scene MyGamePlay\nframes 5\n",
       "s.txt:2: expect-scene MyGamePlay: the active scene is 'MyMainMenu'"},
      {"click Canvas/missing\n", "s.txt:1: click Canvas/missing: no object at that path"},
      {"where Nowhere\n", "s.txt:1: where Nowhere: no object at that path"},
      {"screenshot /nowhere/x.png\n",
       "s.txt:1: screenshot /nowhere/x.png: cannot write /nowhere/x.png"},
      {"click-text NOPE\n", "s.txt:1: click-text NOPE: no active button labelled \"NOPE\""},
  };
  for (const Row& row : rows) {
    FakeHost host;
    const auto r = RunText(row.script, host);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.error, row.message);
    EXPECT_LE(host.frames, 1) << "stops at the failing line";
  }
}

TEST(Script, ClickIfShownGoesOnWithoutTheButton) {
  FakeHost host;
  std::string printed;
  const auto r =
      RunText("click-if-shown Canvas/missing Dialog/Agree\nclick-if-shown Canvas/Play\nframes 3\n",
              host, &printed);
  EXPECT_TRUE(r.ok) << r.error;
  EXPECT_EQ(host.frames, 3);
  EXPECT_EQ(host.calls,
            (std::vector<std::string>{"click Canvas/missing Dialog/Agree", "click Canvas/Play"}));
  EXPECT_EQ(printed, "not clicked Canvas/missing Dialog/Agree: no object at that path\n");
}

TEST(Script, SyntaxErrorsAreCaughtBeforeRunning) {
  const char* bad[] = {"jump 3\n",
                       "wait\n",
                       "wait -1\n",
                       "frames 2.5\n",
                       "axis Horizontal x\n",
                       "pointer sideways 1 2\n",
                       "dump now\n",
                       "screenshot\n",
                       "click-if-shown\n"};
  for (const char* text : bad) {
    std::vector<app::ScriptCommand> cmds;
    std::string error;
    EXPECT_FALSE(app::ParseScript(std::string("frames 1\n") + text, "s.txt", cmds, error)) << text;
    EXPECT_EQ(error.rfind("s.txt:2: ", 0), 0u) << error;
  }
}

TEST(Options, ParsesTheCommandLine) {
  app::Options o;
  std::string error;
  ASSERT_TRUE(app::ParseOptions({"--scene", "Sandbox", "--frames", "120", "--seed", "7",
                                 "--data-dir", "/tmp/x", "--windowed", "800x600"},
                                o, error))
      << error;
  EXPECT_EQ(o.scene, "Sandbox");
  EXPECT_EQ(*o.frames, 120);
  EXPECT_EQ(*o.seed, 7u);
  EXPECT_EQ(o.width, 800);
  app::Options s;
  ASSERT_TRUE(app::ParseOptions({"--script", "a.txt"}, s, error));
  EXPECT_TRUE(s.headless) << "a script runs headless";
  app::Options l;
  ASSERT_TRUE(app::ParseOptions(
      {"--check-levels", "a.level.json", "b.level.json", "--seed", "3", "-h"}, l, error));
  EXPECT_EQ(l.checkFiles, (std::vector<std::string>{"a.level.json", "b.level.json"}));
  EXPECT_TRUE(l.checkLevels && l.headless && l.help);
  EXPECT_EQ(*l.seed, 3u);
  // Every option --help shows at the start of a line is one the parser takes.
  const std::string usage = app::UsageText();
  for (std::size_t at = usage.find("\n  --"); at != std::string::npos;
       at = usage.find("\n  --", at + 1)) {
    const std::string name = usage.substr(at + 3, usage.find(' ', at + 3) - at - 3);
    app::Options u;
    std::string why;
    app::ParseOptions({name}, u, why);
    EXPECT_EQ(why.find("unknown option"), std::string::npos) << name;
  }
  for (std::vector<std::string> bad : {std::vector<std::string>{"--frames", "-3"},
                                       {"--windowed", "big"},
                                       {"--bogus"},
                                       {"--vehicle", "100"},
                                       {"--scene"}}) {
    app::Options b;
    EXPECT_FALSE(app::ParseOptions(bad, b, error)) << bad[0];
  }
}

}  // namespace
