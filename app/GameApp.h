#pragma once
// The running game as the program sees it: the engine with every module registered,
// the data folder and preferences set up, and the first scene loaded. Both the windowed
// loop and the headless runner drive it.

#include <memory>
#include <string>

#include "app/Options.h"
#include "app/Script.h"

#include <functional>

namespace eng {
class Engine;
class Clock;
}  // namespace eng

namespace app {

// Once at start-up: removes what killed runs left behind (scratch folders of processes that
// are gone, unfinished files of the records, the replays and the cache in the data folder).
void CleanLeftovers(const Options& options);

class GameApp : public ScriptHost {
 public:
  // `clock`: where frame time comes from (replays); default the real clock, or the manual one
  // when headless.
  explicit GameApp(const Options& options, std::unique_ptr<eng::Clock> clock = nullptr);
  ~GameApp() override;

  // Loads the first scene (or --scene); false with the reason printed.
  bool Start();
  eng::Engine& engine() { return *engine_; }

  // ScriptHost
  void RunFrames(int frames) override;
  void RunFor(double seconds) override;
  std::string AwaitRecordCheck() override;
  std::string Click(const std::string& path) override;
  std::string ClickText(const std::string& text) override;
  void Key(const std::string& key, bool down) override;
  void Type(const std::string& text) override;
  void Axis(const std::string& name, float value) override;
  void Pointer(bool down, float x, float y) override;
  std::string ActiveScene() override;
  std::string Dump() override;
  std::string Where(const std::string& path) override;
  std::string Screenshot(const std::string& path) override;
  bool QuitRequested() override;

  // Told of every click by path before it happens (a recording keeps them).
  std::function<void(const std::string&)> onClick;

 private:
  Options options_;
  std::unique_ptr<eng::Engine> engine_;
};

// The scene the game opens first when no --scene is given.
std::string FirstScene();
// Registers every component type of every module in this build.

}  // namespace app
