/*
 * Stands in for scene files: FakeScenes looks a name up in its map and hands the engine a builder,
 * which counts steps until it is finished and then gives up its one root.
 */
#pragma once
// A scene source for tests: each named scene is one root object built over `units` steps,
// so an asynchronous load reports progress over several frames.

#include <map>
#include <memory>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"

namespace gametest {

class FakeSceneBuilder : public eng::SceneBuilder {
 public:
  FakeSceneBuilder(std::string name, int units) : name_(std::move(name)), units_(units) {}
  bool Step(int maxUnits, std::string&) override {
    // Capped at the total, so 10 units in steps of 4 go 4, 8, 10 and the fraction ends at exactly
    // 1.
    done_ = std::min(units_, done_ + maxUnits);
    return true;
  }
  // A scene of no units counts as complete, which also avoids dividing by zero.
  float fraction() const override { return units_ ? float(done_) / float(units_) : 1.0f; }
  bool finished() const override { return done_ >= units_; }
  std::vector<std::unique_ptr<eng::GameObject>> TakeObjects() override {
    std::vector<std::unique_ptr<eng::GameObject>> out;
    out.push_back(std::make_unique<eng::GameObject>(name_ + "Root"));
    return out;
  }

 private:
  std::string name_;
  int units_;
  int done_ = 0;
};

class FakeScenes : public eng::SceneSource {
 public:
  explicit FakeScenes(std::map<std::string, int> scenes) : scenes_(std::move(scenes)) {}
  std::unique_ptr<eng::SceneBuilder> Open(std::string_view name, std::string& error) override {
    auto it = scenes_.find(std::string(name));
    if (it == scenes_.end()) {
      // An unknown name gives a null builder together with the reason.
      error = "no scene named '" + std::string(name) + "'";
      return nullptr;
    }
    return std::make_unique<FakeSceneBuilder>(it->first, it->second);
  }

 private:
  std::map<std::string, int> scenes_;
};

}  // namespace gametest
