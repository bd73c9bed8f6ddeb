// Exports an unmangled function whose 7 shows the module loaded.
extern "C" __attribute__((visibility("default"))) int pmc_probe_value() { return 7; }
