// The printer and scanner sub-devices.
#include "CPmdPrinter.h"
#include "dispatch.h"
#include "dispatch_cases.h"
#include "pmdBase.h"

using namespace pmdbase;
namespace P = NPmdPrinterProperty;
namespace S = NPmdScannerProperty;

// ------------------------------------------------------------ printer

CPmdPrinter::CPmdPrinter(CPmdDevice* device) : CPmdObject(device) {}
CPmdPrinter::~CPmdPrinter() = default;

// Builds a list of the sub-objects of one kind. On success the list passes to the caller through
// out; on an error *out is left untouched, so check the returned code before reading it. The null
// check comes before the allocation, so that early return has nothing to release.
long CPmdPrinter::create_object_list(EClassId family, IPmcPtrList<IPmdObject>** out) const {
  if (out == nullptr) return NPmdResult::BAD_ARGUMENT;
  IPmcPtrList<IPmdObject>* list = pmd_create_object_list();
  if (list == nullptr) return NPmdResult::NO_MEMORY;
  long rc;
  // The switch looks at the first generation's class id, so later generations of a kind need no
  // cases of their own. The add method still gets family as the caller passed it and can tell the
  // generations apart.
  switch (get_generation_class_id(family, GENERATION_1)) {
    case CLASS_INPUT_TRAY: rc = add_inputtray_to_list(family, list); break;
    case CLASS_OUTPUT_TRAY: rc = add_outputtray_to_list(family, list); break;
    case CLASS_SUPPLY: rc = add_supply_to_list(family, list); break;
    case CLASS_CHANNEL: rc = add_channel_to_list(family, list); break;
    case CLASS_INTERPRETER: rc = add_interpreter_to_list(family, list); break;
    case CLASS_STORAGE: rc = add_storage_to_list(family, list); break;
    default: rc = NPmdResult::NOT_SUPPORTED; break;
  }
  // An add method that succeeds without adding anything is turned into NOT_SUPPORTED, so a list
  // handed out holds at least one object.
  if (rc == 0 && list->get_count() == 0) rc = NPmdResult::NOT_SUPPORTED;
  if (rc != 0) {
    // Objects added before the error go with the list, because a list from pmd_create_object_list
    // destroys what it drops. They need no cleanup of their own here.
    list->release();
    return rc;
  }
  *out = list;
  return 0;
}

long CPmdPrinter::convert_property_to_mib_for_get(IPmcPtrList<unsigned long>* ids, IPmaDataAccess* s,
                                                  IPmaDataAccess* t) const {
  // All eight ids can be asked for, although only the startup page and jam recovery have set cases
  // below.
  return walk_ids(ids, [&](unsigned long id) -> long {
    switch (id) {
      PMD_CASE_GET(P::LIFE_COUNT, lifeCount)
      PMD_CASE_GET(P::MAX_RESOLUTION, maxResolution)
      PMD_CASE_GET(P::DUPLEX_UNIT, duplexUnit)
      PMD_CASE_GET(P::ROM_VERSION, romVersion)
      PMD_CASE_GET(P::STARTUP_PAGE, startupPage)
      PMD_CASE_GET(P::COLOR_MODE, colorMode)
      PMD_CASE_GET(P::JAM_RECOVERY, jamRecovery)
      PMD_CASE_GET(P::MAX_PRINT_SPEED, maxPrintSpeed)
      default: return 0;
    }
  });
}

long CPmdPrinter::convert_mib_to_property_for_get(IPmcPtrList<unsigned long>* ids, const IPmaDataAccess* s,
                                                  const IPmaDataAccessListList* t,
                                                  IPmcPtrList<CGetPropertyResult>* r) const {
  return walk_ids(ids, [&](unsigned long id) -> long {
    switch (id) {
      PMD_CASE_RESULT(P::LIFE_COUNT, lifeCount)
      PMD_CASE_RESULT(P::MAX_RESOLUTION, maxResolution)
      PMD_CASE_RESULT(P::DUPLEX_UNIT, duplexUnit)
      PMD_CASE_RESULT(P::ROM_VERSION, romVersion)
      PMD_CASE_RESULT(P::STARTUP_PAGE, startupPage)
      PMD_CASE_RESULT(P::COLOR_MODE, colorMode)
      PMD_CASE_RESULT(P::JAM_RECOVERY, jamRecovery)
      PMD_CASE_RESULT(P::MAX_PRINT_SPEED, maxPrintSpeed)
      default: return 0;
    }
  });
}

long CPmdPrinter::convert_property_to_mib_for_set(IPmcPtrList<CProperty>* values, IPmaDataAccess* a,
                                                  CPmdDeviceResetMode* mode, bool* lock) const {
  // With Always, the reset level and lock wish reach the caller even when an entry fails.
  // CPmdStorageRAM passes OnSuccess and holds them back in that case, so do not copy this call
  // between the classes without checking that argument.
  return walk_set(values, mode, lock, LockHandOver::Set, HandOverWhen::Always,
                  [&](const CProperty& v, CPmdDeviceResetMode* m, bool* l) -> long {
                    // The default refuses by range: an id from LIFE_COUNT to MAX_PRINT_SPEED, both
                    // included, gives READ_ONLY unless it has a case, and an id outside gives 0.
                    // This rests on the numbering of the printer ids. A new read-only property
                    // numbered past MAX_PRINT_SPEED would return 0 on a set until the bound is
                    // moved.
                    switch (v.id) {
                      PMD_CASE_SET(P::STARTUP_PAGE, startupPage)
                      PMD_CASE_SET(P::JAM_RECOVERY, jamRecovery)
                      default: return v.id >= P::LIFE_COUNT && v.id <= P::MAX_PRINT_SPEED ? NPmdResult::READ_ONLY : 0;
                    }
                  });
}

long CPmdPrinter::convert_mib_to_property_for_set(IPmcPtrList<CProperty>* values, const IPmaDataAccess* reply,
                                                  IPmcPtrList<CSetPropertyResult>* r) const {
  return walk_values(values, [&](const CProperty& v) -> long {
    // The cases and the range are the same as for the request, so an id refused there is refused
    // here too. Change the two together.
    switch (v.id) {
      PMD_CASE_SET_RESULT(P::STARTUP_PAGE, startupPage)
      PMD_CASE_SET_RESULT(P::JAM_RECOVERY, jamRecovery)
      default: return v.id >= P::LIFE_COUNT && v.id <= P::MAX_PRINT_SPEED ? NPmdResult::READ_ONLY : 0;
    }
  });
}

// The two settable properties, startup page and jam recovery, use PMD_DEFINE_NOT_SUPPORTED; the
// ones that can only be read use the _GET form.
PMD_DEFINE_NOT_SUPPORTED_GET(CPmdPrinter, romVersion, P::ROM_VERSION, TYPE_TEXT)
PMD_DEFINE_NOT_SUPPORTED(CPmdPrinter, startupPage, P::STARTUP_PAGE, TYPE_BOOL)
PMD_DEFINE_NOT_SUPPORTED_GET(CPmdPrinter, colorMode, P::COLOR_MODE, TYPE_ENUM)
PMD_DEFINE_NOT_SUPPORTED(CPmdPrinter, jamRecovery, P::JAM_RECOVERY, TYPE_BOOL)
// The speed is an unsigned number where a plug-in serves it; the base's
// not-supported entry has always carried the enumeration tag, and callers
// that test the tag of an unsupported entry see that one.
PMD_DEFINE_NOT_SUPPORTED_GET(CPmdPrinter, maxPrintSpeed, P::MAX_PRINT_SPEED, TYPE_ENUM)

// ------------------------------------------------------------ scanner

CPmdScanner::CPmdScanner(CPmdDevice* device) : CPmdObject(device) {}
CPmdScanner::~CPmdScanner() = default;

long CPmdScanner::convert_property_to_mib_for_get(IPmcPtrList<unsigned long>* ids, IPmaDataAccess* s,
                                                  IPmaDataAccess* t) const {
  return walk_ids(ids, [&](unsigned long id) -> long {
    switch (id) {
      PMD_CASE_GET(S::SALUTATION_STATUS, salutationStatus)
      PMD_CASE_GET(S::FTP_CLIENT_STATUS, ftpClientStatus)
      default: return 0;
    }
  });
}

long CPmdScanner::convert_mib_to_property_for_get(IPmcPtrList<unsigned long>* ids, const IPmaDataAccess* s,
                                                  const IPmaDataAccessListList* t,
                                                  IPmcPtrList<CGetPropertyResult>* r) const {
  return walk_ids(ids, [&](unsigned long id) -> long {
    switch (id) {
      PMD_CASE_RESULT(S::SALUTATION_STATUS, salutationStatus)
      PMD_CASE_RESULT(S::FTP_CLIENT_STATUS, ftpClientStatus)
      default: return 0;
    }
  });
}

long CPmdScanner::convert_property_to_mib_for_set(IPmcPtrList<CProperty>* values, IPmaDataAccess* a,
                                                  CPmdDeviceResetMode* mode, bool* lock) const {
  return walk_set(values, mode, lock, LockHandOver::Set, HandOverWhen::Always,
                  [&](const CProperty& v, CPmdDeviceResetMode* m, bool* l) -> long {
                    // Both scanner properties can be set, so there is no read-only range as in the
                    // printer, and an unknown id returns 0. A read-only property added later would
                    // need a case that refuses it.
                    switch (v.id) {
                      PMD_CASE_SET(S::SALUTATION_STATUS, salutationStatus)
                      PMD_CASE_SET(S::FTP_CLIENT_STATUS, ftpClientStatus)
                      default: return 0;
                    }
                  });
}

long CPmdScanner::convert_mib_to_property_for_set(IPmcPtrList<CProperty>* values, const IPmaDataAccess* reply,
                                                  IPmcPtrList<CSetPropertyResult>* r) const {
  return walk_values(values, [&](const CProperty& v) -> long {
    switch (v.id) {
      PMD_CASE_SET_RESULT(S::SALUTATION_STATUS, salutationStatus)
      PMD_CASE_SET_RESULT(S::FTP_CLIENT_STATUS, ftpClientStatus)
      default: return 0;
    }
  });
}

// Both states are settable and so take the full macro, with the boolean tag.
PMD_DEFINE_NOT_SUPPORTED(CPmdScanner, salutationStatus, S::SALUTATION_STATUS, TYPE_BOOL)
PMD_DEFINE_NOT_SUPPORTED(CPmdScanner, ftpClientStatus, S::FTP_CLIENT_STATUS, TYPE_BOOL)
