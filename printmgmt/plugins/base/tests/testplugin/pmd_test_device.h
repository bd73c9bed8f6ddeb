// The test device plug-in (libpmdtestdev.so): a device class over the test
// agents' objects, loaded by the tests of every device-side module.
//
// Products: "test-product" (restart wait limit 0) and "test-slow" (180 s),
// "test-nohandle" (reports no plug-in handle, so it has no add-ons).
// Properties: the device's 0x100 productName (sysDescr), 0x101 name
// (sysName), 0x102 location (sysLocation), 0x103 description (testText),
// 0x104 contact (sysContact); 0x10A testNumber (integer); 0x10B a write that
// only raises the reset level to its value; 0x10C a write that only asks for
// the device lock; 0x110 the number of rows of testColumn; 0x120 + i
// (i < 30) testScalar i+1; 0x140 + j (j < 4) the number of rows of
// testTableColumn j+1 under printer index "1".
// Sub-devices (family 0x200): one child of class 0x4200 with 0x4200
// testText, 0x4201 testNumber, 0x4202 sysName (which the snmpd peer refuses
// to write) and 0x4203 (read-only).
// Defaults: read community "public", write community "private", SNMP v2c,
// time-out 1000 ms, 1 retry.
#pragma once

#include <string>

namespace pmdtest {

inline constexpr const char* kHooksId = "0c5e4a1b-7f3d-4d2e-9b61-3a8f2e7d5c10";
inline constexpr const char* kProduct = "test-product";
inline constexpr const char* kSlowProduct = "test-slow";
inline constexpr const char* kNoHandleProduct = "test-nohandle";

// What the device's open operations did, and what they answer.
class ITestDeviceHooks {
 public:
  // Calls in order, separated by spaces: "lock", "unlock", "set", "reset",
  // "wait:<ms>", "probe".
  virtual std::string trace() const = 0;
  virtual void clear_trace() = 0;
  virtual void set_lock_result(long result) = 0;
  virtual void set_reset_result(long result) = 0;
  virtual long target_limit() const = 0;
  // Runs the class's wait for start-up as a write would.
  virtual long run_wait_for_startup(long milliseconds) = 0;

 protected:
  ~ITestDeviceHooks() = default;
};

// The objects the test add-ons hand out.
class ITestAddOnObject {
 public:
  virtual const char* name() const = 0;
  // The file the add-on was loaded from.
  virtual std::string module_path() const = 0;
  virtual void destroy() = 0;

 protected:
  ~ITestAddOnObject() = default;
};

}  // namespace pmdtest
