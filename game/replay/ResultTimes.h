#pragma once
// The run's time on the result panels: "Time 15.02 s · Gold medal · Best 14.80 s". The medal
// is earned against the level's par (its bot replay); the best is the player's record, kept
// by runs whose replay has been seen to repeat them. Added to the gameplay controller's
// object when a scene with one loads.

#include "engine/core/Component.h"
#include "engine/core/Engine.h"

namespace game {

class ResultTimes : public eng::Behaviour {
 public:
  void Start() override;
  void Update() override;

 private:
  double startedAt_ = 0;
  double runTime_ = 0;
  bool decided_ = false, shown_ = false;
};

// Puts a ResultTimes beside every gameplay controller that a scene brings.
class ResultTimesSystem : public eng::EngineSystem {
 public:
  void SceneLoaded() override;
};

}  // namespace game
