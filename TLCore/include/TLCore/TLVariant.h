// TLVariant: the tagged value in which attribute values, defaults, candidates
// and operator-input values travel.  Conversions between the kinds follow
// fixed rules, so that a value read from XML as text, a number set by the
// editor and a keyword identifier can be compared with each other.
//
// A variant remembers whether it was ever given a value (IsUndefined).  Texts
// returned by the conversions live in the variant and stay valid until the
// variant is changed, converted again or destroyed.
//
// Moving a variant hands its value (and the text it owns) to the target and
// leaves the source undefined; each keeps its own conversion texts.
#pragma once

#include <TLCore/TLOIDs.h>
#include <tlxmlapi_export.h>

#include <cstdint>

namespace TLCore {

enum TLVariantType {
  eVtInt = 0,        // signed 32-bit
  eVtUnsigned = 1,   // unsigned 32-bit
  eVtInt64 = 2,      // signed 64-bit
  eVtUInt64 = 3,     // unsigned 64-bit
  eVtDouble = 4,
  eVtString = 5,     // the variant's own copy of a text
  eVtOID = 6,        // a TLOIDs identifier
  eVtDimension = 7,  // a pair of ints
};

struct tagDIMENSION {
  int first;
  int second;
};

class TLXMLAPI_EXPORT TLVariant {
 public:
  TLVariant();
  TLVariant(const TLVariant& other);
  TLVariant(TLVariant&& other) noexcept;
  TLVariant(int value);
  TLVariant(unsigned int value);
  TLVariant(long long value);
  TLVariant(unsigned long long value);
  TLVariant(double value);
  TLVariant(const char* text);  // null leaves the variant undefined
  TLVariant(TLOIDs id);
  TLVariant(tagDIMENSION dimension);
  TLVariant(int first, int second);  // a dimension
  ~TLVariant();

  TLVariant& operator=(const TLVariant& other);
  TLVariant& operator=(TLVariant&& other) noexcept;
  TLVariant& operator=(int value);
  TLVariant& operator=(unsigned int value);
  TLVariant& operator=(long long value);
  TLVariant& operator=(unsigned long long value);
  TLVariant& operator=(double value);
  TLVariant& operator=(const char* text);  // null leaves the variant as it is
  TLVariant& operator=(TLOIDs id);
  TLVariant& operator=(tagDIMENSION dimension);

  TLVariantType GetType() const;
  bool IsUndefined() const;
  // The keyword of an identifier (the text written in XML); for other kinds
  // the same text as the conversion to const char*.
  const char* GetName() const;

  operator int() const;
  operator unsigned int() const;
  operator long long() const;
  operator unsigned long long() const;
  operator double() const;
  operator const char*() const;
  operator TLOIDs() const;
  operator tagDIMENSION() const;

  bool operator==(int value) const;
  bool operator==(unsigned int value) const;
  bool operator==(long long value) const;
  bool operator==(unsigned long long value) const;
  bool operator==(double value) const;
  bool operator==(const char* text) const;
  bool operator==(TLOIDs id) const;
  bool operator==(tagDIMENSION dimension) const;
  bool operator==(const TLVariant& other) const;
  bool operator!=(int value) const;
  bool operator!=(unsigned int value) const;
  bool operator!=(long long value) const;
  bool operator!=(unsigned long long value) const;
  bool operator!=(double value) const;
  bool operator!=(const char* text) const;
  bool operator!=(TLOIDs id) const;
  bool operator!=(tagDIMENSION dimension) const;
  bool operator!=(const TLVariant& other) const;

 private:
  long long ToInt() const;
  unsigned long long ToUnsigned() const;
  double ToFloat() const;
  const char* ToString() const;
  TLOIDs ToOID() const;
  bool Equal(long long value) const;
  bool Equal(double value) const;
  bool Equal(const char* text) const;
  bool Equal(TLOIDs id) const;
  bool Equal(tagDIMENSION dimension) const;

  void OnConstruct();
  void Init(const TLVariant& other);
  void Init(const char* text);
  void Init(long long word, TLVariantType type);
  void Take(TLVariant& other) noexcept;
  char* Alloc(unsigned int length);
  void Free();
  char* AllocTemporary(unsigned int size) const;
  void FreeTemporary() const;
  void FreeAll();
  const char* Text() const;

  // Value word: the number, the double's bits, the text pointer, the
  // identifier or the dimension (first in the low half), by the tag.
  std::int64_t m_value;
  TLVariantType m_type;
  mutable char* m_pTemporary;
  mutable std::uint32_t m_temporarySize;
  bool m_undefined;
};

}  // namespace TLCore
