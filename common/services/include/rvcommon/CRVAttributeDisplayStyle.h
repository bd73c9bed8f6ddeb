// CRVAttributeDisplayStyle: how a service shows its attributes.
// Declared here with the enumerations that the value texts convert; the
// display-style tree itself is added to this class by the display maps.
#pragma once

// Alignment of a shown value.
enum EAlignmentType : int {
  kAlignLeft = 0,
  kAlignRight = 1,
  kAlignCenter = 2,
};

class CRVAttributeDisplayStyle {
 public:
  // The kind of an attribute's value and how it is worded.
  enum EAttributeType : int {
    ADSString = 1,
    ADSBoolean = 2,
    ADSBoolean01 = 3,
    ADSBoolean02 = 4,
    ADSBoolean03 = 5,
    ADSBoolean04 = 6,
    ADSBoolean05 = 7,
    ADSBoolean06 = 8,
    ADSBoolean07 = 9,
    ADSBoolean08 = 10,
    ADSBoolean09 = 11,
    ADSBoolean10 = 12,
    ADSNumberSigned = 13,
    ADSNumberUnsigned = 14,
    ADSBinary = 15,
    ADSList = 16,
    ADSStructure = 17,
    ADSDate = 18,
    ADSTime = 19,
    ADSDateTime = 20,
  };
};
