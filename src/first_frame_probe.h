// The start benchmark's probe: with KELVORA_FIRST_FRAME_PROBE in the environment, the program
// prints the monotonic clock's reading once its first screen is on the window, and ends there.
// Nothing of it runs in a user's start.
#pragma once

namespace kelvora {

inline constexpr char kFirstFrameProbeVariable[] = "KELVORA_FIRST_FRAME_PROBE";

bool firstFrameProbeWanted();

// Prints "first-frame <CLOCK_MONOTONIC in nanoseconds>" on the standard output and ends the
// process at once, without the usual shutdown.
[[noreturn]] void reportFirstFrame();

}  // namespace kelvora
