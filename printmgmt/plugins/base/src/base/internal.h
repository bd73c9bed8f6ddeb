// Helpers shared by pmdbase's sources (not installed).
#pragma once

#include <memory>

namespace pmdbase {

inline constexpr const char* kLogFile = "pmdbase.log";
inline constexpr long kSysObjectIdMib = 1701;

struct Releaser {
  template <class T>
  void operator()(T* p) const {
    if (p) p->release();
  }
};
template <class T>
using Owned = std::unique_ptr<T, Releaser>;

}  // namespace pmdbase
