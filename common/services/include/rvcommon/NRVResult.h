// NRVResult::ECode: the result of the application line's operations.
// 0 is success, negative values are errors.
#pragma once

namespace NRVResult {

enum ECode : int {
  kSuccess = 0,
  kFailed = -1,              // no more precise code: missing object, failed lookup, XML failure
  kInvalidArgument = -2,     // null pointer, index out of range
  kNotSupported = -5,        // not supported, or an optional operation not provided
  kNoCollaborationService = -8,
  kNotFound = -12,           // no such service target or managed target
  kBadData = -13,            // a value in a file has no meaning
  kAlreadyExists = -17,
  kOtherService = -18,       // a display-style file of another service
  kCancelled = -19,          // the user cancelled; a plug-in's start-up refusal
  kNoManagedTarget = -20,
  kNoCompatibleDeviceType = -21,  // no known device type fits an OID
  kNotUpgradable = -22,
  kDeviceTypeDropped = -24,
  kAttributeReadFailed = -25,
  kDiskFull = -26,
  kImportFileUnreadable = -51,
  kCSVNotConvertible = -52,
  kFileOfOtherService = -53,
  kManagedTargetNotAdded = -54,
  kServiceTargetNotAdded = -55,
  kPropertyMapNotFitted = -56,
  kAddressOfOtherDeviceType = -57,
  kFileTooNew = -58,
  kDeviceTypeNotSupported = -59,
  kDeviceNotReached = -61,  // the device or its management service was not reached
  kUpgradeChosen = -74,
};

// The result a writer of the framework's files gives for a result of
// CRVXMLReader::SaveFile: 0 saved, -26 for a full disk (112 or 39), and
// OTHER_FAILURE for every other failure.
constexpr ECode FromSaveResult(int save_result, ECode other_failure = kFailed) {
  if (save_result == 0) return kSuccess;
  if (save_result == 112 || save_result == 39) return kDiskFull;
  return other_failure;
}

}  // namespace NRVResult
