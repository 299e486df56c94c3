/*
 * Checks how finger ids become small slot numbers: a finger keeps its slot from down to up, and
 * unknown ids give -1.
 */
#include <gtest/gtest.h>

#include "engine/platform/sdl/FingerSlots.h"

namespace {

TEST(FingerSlots, FingersKeepTheirSlotAndTheLowestFreeSlotIsReused) {
  eng::FingerSlots slots;
  EXPECT_EQ(slots.Down(901), 0) << "the first finger is the primary pointer";
  EXPECT_EQ(slots.Down(733), 1) << "a second finger held at once gets its own slot";
  EXPECT_EQ(slots.Down(901), 0) << "a repeated down keeps the slot";
  EXPECT_EQ(slots.Find(733), 1);
  EXPECT_EQ(slots.Up(901), 0);
  EXPECT_EQ(slots.Find(901), -1);
  EXPECT_EQ(slots.Down(555), 0) << "a new finger takes the freed primary slot";
  // 555 holds slot 0 and 733 still holds 1, so the lowest free slot is 2.
  EXPECT_EQ(slots.Down(444), 2);
  EXPECT_EQ(slots.Up(12345), -1) << "an unknown finger lifts nothing";
}

}  // namespace
