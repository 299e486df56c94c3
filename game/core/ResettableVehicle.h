#pragma once
// What the gameplay controller asks of the vehicle it puts back at a checkpoint. The
// vehicle's manager implements it, so the controller needs nothing of the vehicle library
// while the vehicle calls the controller (its outcome, lives and vibration).

namespace game {

class ResettableVehicle {
 public:
  // Clears a death or a blast and stops the body, which the controller has just moved to
  // its respawn pose.
  virtual void ResetVehicle() = 0;

 protected:
  ~ResettableVehicle() = default;
};

}  // namespace game
