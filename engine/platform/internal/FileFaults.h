#pragma once
// Test hooks: make atomic writes fail at a chosen step, or moving aside fail, so that tests can
// check that every failure path keeps the old file and removes the temporary. Not for game code.

namespace eng::internal {

enum class WriteStep { None, Open, Write, Sync, Rename };

// Every WriteFileAtomic fails at `step` until it is set back to WriteStep::None.
// A Write fault writes half of the contents first, like a full disk would.
void FailAtomicWritesAt(WriteStep step);

// The next `n` atomic writes go through and every later one fails before it writes anything,
// as if the process had been killed after its n-th write; -1 turns it off.
void FailAtomicWritesAfter(int n);

// Every ReadWholeFile of a file that is there fails with the system error `err` (EACCES: as
// for a file whose permissions shut us out, which root cannot be shown); 0 turns it off.
void FailReadsWith(int err);

// Every MoveAside fails (as on a read-only medium) until set back to false.
void FailMoveAside(bool fail);

}  // namespace eng::internal
