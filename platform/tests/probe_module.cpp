// A small loadable module for the module-loading tests: one entry that
// answers a fixed value, so a test can tell it called the right code.
extern "C" __attribute__((visibility("default"))) int probeAnswer() { return 4242; }
