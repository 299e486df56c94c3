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
  // True from a death or a blast until that reset: the body is falling on or parked out of
  // play, so where it is says nothing of how far the run got.
  virtual bool AwaitingReset() const = 0;

 protected:
  ~ResettableVehicle() = default;
};

}  // namespace game
