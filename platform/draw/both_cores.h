// Work split in two halves for the two processor cores: one half on the
// calling thread, the other on a helper thread that the program makes the
// first time and keeps until it exits, so that a paint does not pay for
// starting a thread.
//
// The image presentation space draws large batches of lines with it.
// Internal to the layer.
#pragma once

#ifndef PLATFORM_INTERNALS
#error "internal to the desktop layer: include its public calls from platform/include/platform"
#endif

// Runs part(context, 0) on the calling thread and part(context, 1) on the
// helper thread, and returns when both have finished. The two parts must not
// write the same memory. Part 1 runs on the calling thread as well, after
// part 0, when the helper has not started it by then (another program may
// keep the second core busy) or works for another call (this one may be a
// part of it): the results are the same, only not sooner.
void runOnBothCores(void (*part)(void* context, int half), void* context);

// The same with a callable taking the half (0 or 1).
template <typename Part>
void runOnBothCores(Part& part) {
  runOnBothCores([](void* context, int half) { (*static_cast<Part*>(context))(half); }, &part);
}
