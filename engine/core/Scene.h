#pragma once
// Scenes: loading by name, at once or asynchronously, through a SceneSource that the
// data layer provides (scene files). A load is atomic: either every object of the new
// scene is built, or the running scene stays exactly as it was.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Routine.h"

namespace eng {

class GameObject;

// A load in progress. Builds detached objects (not yet in any engine) a slice at a time.
class SceneBuilder {
 public:
  virtual ~SceneBuilder() = default;
  // Does at most `maxUnits` units of work (reading the file is one unit, each object one).
  // Returns false on an error, with the message in `error` (file, object path, field).
  virtual bool Step(int maxUnits, std::string& error) = 0;
  // Fraction of the work done, 0 to 1.
  virtual float fraction() const = 0;
  virtual bool finished() const = 0;
  // Every object built, parents before children; roots have no parent. Taken once.
  virtual std::vector<std::unique_ptr<GameObject>> TakeObjects() = 0;
};

class SceneSource {
 public:
  virtual ~SceneSource() = default;
  // Null with `error` set when there is no scene of that name.
  virtual std::unique_ptr<SceneBuilder> Open(std::string_view name, std::string& error) = 0;
};

// Static facade over the current engine.
class SceneManager {
 public:
  // Replaces the scene at the end of the frame. An unknown name logs an error and
  // changes nothing; so does a scene file that fails to build.
  static void LoadScene(std::string_view name);
  // Progress rises to 0.9 while the file is read and objects are built (spread over
  // frames), then isDone once the new scene is active.
  static std::shared_ptr<AsyncOperation> LoadSceneAsync(std::string_view name);
  static const std::string& activeSceneName();
  // True when a scene of that name can be opened.
  static bool Exists(std::string_view name);
};

}  // namespace eng
