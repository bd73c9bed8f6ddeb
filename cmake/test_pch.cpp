// Owner of the precompiled header that every test program reuses (fd_test):
// it is built once, with the test programs' flags, from this empty program.
int main() { return 0; }
