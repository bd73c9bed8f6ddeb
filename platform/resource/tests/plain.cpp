// Exports one plain function and no fd_resource_string for load to find.
extern "C" __attribute__((visibility("default"))) int not_a_resource() { return 1; }
