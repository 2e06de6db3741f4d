// A module without a table of ordinals that depends on one with a table
// (svcprobe): the dynamic loader's symbol search reaches into the
// dependency, and the module-loading tests show that its ordinals are not
// taken for this module's.
extern "C" int probeAnswer();

extern "C" __attribute__((visibility("default"))) int probeDependentAnswer() { return probeAnswer() + 1; }
