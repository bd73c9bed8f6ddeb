// The test device plug-in of the legacy device library: its factory makes
// legacy devices for the tests' peers.
#include "legacy_test_device.h"

extern "C" __attribute__((visibility("default"))) IPmdDeviceFactory* pmd_create_factory(long* result) {
  auto* factory = new (std::nothrow) legacytest::TestLegacyFactory();
  if (result) *result = factory ? 0 : -3;
  return factory;
}
