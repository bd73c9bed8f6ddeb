// Two exported functions for the dynlib tests; C linkage keeps their names unmangled, so they can
// be looked up by plain name.
extern "C" __attribute__((visibility("default"))) int probe_answer() { return 42; }
extern "C" __attribute__((visibility("default"))) int probe_second() { return 2; }
