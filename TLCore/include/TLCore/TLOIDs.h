// Keyword and attribute identifiers of the job-template document model.
//
// -65536 .. 65535 are not identifiers: converted to or from text they are
// plain decimal numbers (numeric steps held in enumerated attributes).
// 70000 means "no identifier".  70001 .. 77133 are identifiers: an attribute
// element has a round number and its values follow it.  The keyword table
// (TLOIDTable) maps identifiers to their XML keyword and display text.
#pragma once

#include <cstdint>

namespace TLCore {

enum TLOIDs : std::int32_t {
  eOIDPlainMin = -65536,
  eOIDPlainMax = 65535,
  eOIDNone = 70000,
  eOIDFirst = 70001,
  eOIDLast = 77133,
};

// True for the plain-number range, which carries no keyword.
constexpr bool IsPlainNumberOID(std::int64_t id) {
  return id >= eOIDPlainMin && id <= eOIDPlainMax;
}

}  // namespace TLCore
