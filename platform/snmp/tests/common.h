// Helpers shared by the SNMP layer's tests.
#pragma once

#include "PmcAsnDatum.h"
#include "pmaMibCatalog.h"
#include "pmaToolkit.h"
#include "snmp_testpeer.h"

#include <gtest/gtest.h>

#include <memory>

// Deleter for Own: gives an object back through its own release() instead of delete. The templated
// call lets one type serve every interface.
struct Release {
  template <typename T>
  void operator()(T* p) const {
    if (p) p->release();
  }
};
template <typename T>
using Own = std::unique_ptr<T, Release>;

// A null value reads as "", so a comparison fails instead of crashing.
inline std::string text_of(const IPmcAsnDatum* value) {
  std::string s;
  if (value) value->get_text(&s);
  return s;
}

// Must be a macro: GTEST_SKIP returns from the function it is written in.
#define SKIP_WITHOUT_SNMP_PEER()                        \
  do {                                                  \
    std::string why;                                    \
    if (!fd::test::snmp_peer_available(&why)) GTEST_SKIP() << why; \
  } while (0)
