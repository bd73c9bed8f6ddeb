// sysObjectID and version helpers of the capability base.
#include "tldevbase.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

int TLDevUtil::GetSysOidFigures(const char* oid) {
  if (IsEmpty(oid)) return 0;
  int figures = 1;
  for (const char* p = oid; *p != '\0'; ++p) {
    if (*p == '.' && p[1] != '\0') ++figures;
  }
  return figures;
}

int TLDevUtil::GetSysOidLastFigureValue(const char* oid) {
  // A null or empty text has 0 components and leaves here, so strrchr is given a real text.
  if (GetSysOidFigures(oid) != 15) return -1;
  const char* last = std::strrchr(oid, '.');
  return std::atoi(last != nullptr ? last + 1 : oid);
}

bool TLDevUtil::IsEqualSysOid(const char* a, const char* b, int n) {
  if (a == nullptr && b == nullptr) return true;
  if (a == nullptr || b == nullptr) return false;
  int components = 0;
  for (std::size_t i = 0;; ++i) {
    const char c = a[i];
    const char d = b[i];
    // Two identical texts agree even when they have fewer than N components.
    if (c == '\0' && d == '\0') return true;
    if (c == '.' || c == '\0') {
      ++components;
      // B must end its component at the same place: "1.3" is not a prefix
      // of "1.35" on whole components.
      if (components == n) return d == '.' || d == '\0';
    }
    // This also catches one text ending before the other, so the loop never reads past a
    // terminator.
    if (c != d) return false;
  }
}

namespace {

// Splits a dotted version into numbers, dropping empty fields.
std::vector<int> VersionNumbers(const char* text) {
  std::vector<int> numbers;
  std::string field;
  for (const char* p = text;; ++p) {
    if (*p == '.' || *p == '\0') {
      if (!field.empty()) numbers.push_back(std::atoi(field.c_str()));
      field.clear();
      if (*p == '\0') break;
    } else {
      field.push_back(*p);
    }
  }
  return numbers;
}

}  // namespace

int TLDevUtil::CompVersion(const char* a, const char* b) {
  if (a == nullptr && b == nullptr) return 1;
  if (a == nullptr || b == nullptr) return 0;
  const std::vector<int> x = VersionNumbers(a);
  const std::vector<int> y = VersionNumbers(b);
  // Numbers are compared by value, so "1.10" is newer than "1.9".
  for (std::size_t i = 0; i < x.size() && i < y.size(); ++i) {
    if (x[i] != y[i]) return x[i] > y[i] ? 1 : -1;
  }
  if (x.size() == y.size()) return 0;
  // With equal leading numbers the longer list is newer, even if the rest is zero: "1.2.0" against
  // "1.2" gives 1.
  return x.size() > y.size() ? 1 : -1;
}

bool TLDevUtil::IsEmpty(const char* text) { return text == nullptr || *text == '\0'; }

TLEAttsInfo& TLEAttsInfo::operator=(const TLEAttsInfo& other) {
  // memcpy must not be given overlapping blocks, so assigning a row to itself is skipped.
  if (this != &other) std::memcpy(static_cast<void*>(this), &other, sizeof(TLEAttsInfo));
  return *this;
}
