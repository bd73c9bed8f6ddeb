// The job-template function module: its name and the result and status
// numbers its operations give beyond those of the framework.
#pragma once

#include <rvfnjobtpl_export.h>

#include <rvcommon/IRVFunctionTarget.h>
#include <rvcommon/NRVResult.h>

// The module's own name, which its function target also answers as its
// function name.
RVFNJOBTPL_EXPORT extern const char CSTR_RVFNJOBTPL[];  // "rvfnjobtpl"

// Results of the module's device work (NRVResult::ECode values).
namespace NRVJobTemplateResult {
inline constexpr NRVResult::ECode kNotBase64 = static_cast<NRVResult::ECode>(-52);       // a document not encoded
inline constexpr NRVResult::ECode kOwnerNotFitted = static_cast<NRVResult::ECode>(-56);  // owner outside the limits
inline constexpr NRVResult::ECode kConnectFailed = static_cast<NRVResult::ECode>(-61);
inline constexpr NRVResult::ECode kInvalidAddress = static_cast<NRVResult::ECode>(-62);
inline constexpr NRVResult::ECode kLimitationFailed = static_cast<NRVResult::ECode>(-63);
inline constexpr NRVResult::ECode kDeleteFailed = static_cast<NRVResult::ECode>(-64);
inline constexpr NRVResult::ECode kGetFailed = static_cast<NRVResult::ECode>(-65);
inline constexpr NRVResult::ECode kSetFailed = static_cast<NRVResult::ECode>(-66);
inline constexpr NRVResult::ECode kGetAllFailed = static_cast<NRVResult::ECode>(-67);
inline constexpr NRVResult::ECode kAddFailed = static_cast<NRVResult::ECode>(-68);
inline constexpr NRVResult::ECode kScannerNotExist = static_cast<NRVResult::ECode>(-71);
inline constexpr NRVResult::ECode kResult73 = static_cast<NRVResult::ECode>(-73);
inline constexpr NRVResult::ECode kResult84 = static_cast<NRVResult::ECode>(-84);
}  // namespace NRVJobTemplateResult

// The statuses the job-template function target's Run answers
// (IRVFunctionTarget::EFunctionStatus values).
namespace NRVJobTemplateStatus {
using S = IRVFunctionTarget::EFunctionStatus;
inline constexpr S kSuccess = IRVFunctionTarget::kSuccess;              // 0
inline constexpr S kTargetUnkown = IRVFunctionTarget::kTargetUnkown;    // 1
inline constexpr S kNotHandled = IRVFunctionTarget::kNotSupported;      // 3
inline constexpr S kError = IRVFunctionTarget::kError;                  // 4
inline constexpr S kInvalidAddress = IRVFunctionTarget::kInvalidAddress;  // 6
inline constexpr S kConnectFailed = IRVFunctionTarget::kConnectFailed;  // 7
inline constexpr S kDeleteFailed = static_cast<S>(8);
inline constexpr S kGetFailed = static_cast<S>(9);
inline constexpr S kSetFailed = static_cast<S>(10);
inline constexpr S kGetLimitationFailed = static_cast<S>(11);
inline constexpr S kGetAllFailed = static_cast<S>(12);
inline constexpr S kAddFailed = static_cast<S>(13);
inline constexpr S kScannerNotExistError = static_cast<S>(17);
inline constexpr S kStatus18 = static_cast<S>(18);
inline constexpr S kStatus25 = static_cast<S>(25);
}  // namespace NRVJobTemplateStatus
