// The chain links of a device: settings addressed by an identifier, each
// with a current value and, as the device reports them, a default, a
// minimum and a maximum.  Values are bytes with a kind; they travel as
// Base64 and are never converted.  Made by
// NVxmi::NCommon::create_chainlink_management; ended with release().
//
// Results are the client's codes (NVxmiCommon.h).  On -601 *FAULT receives
// a fault object the caller releases; the other outputs are written only
// on 0.  Everything handed out is the caller's to release.
#pragma once

#include "NVxmiFault.h"
#include "NVxmiParameter.h"
#include "NVxmiValues.h"

#include <IPmcPtrList.h>
#include <IPmcStringBuffer.h>

namespace NVxmi {

// One value: its kind and bytes.
class IChainLinkValue {
 public:
  enum EKind : long { kNone = 0, kInteger = 1, kNonNegativeInteger = 2, kString = 3 };

  virtual long get_kind() const = 0;                       // 1
  virtual IPmcStringBuffer<char>* get_data() = 0;          // 2: the value's own buffer
  // 3: copies LENGTH bytes (0 empties the value) and stores KIND; -2 for
  // null BYTES, -3 out of memory (nothing changed).
  virtual long set_data(const unsigned char* bytes, unsigned long length, long kind) = 0;
  virtual void release() = 0;                              // 4

 protected:
  virtual ~IChainLinkValue() = default;
};

// One chain link.  The record owns its values: a setter takes the value
// over (releasing the one held before, unless it is the same).
class IChainLink {
 public:
  virtual const char* get_identifier() const = 0;          // 1: "" when empty
  virtual void set_identifier(const char* identifier) = 0; // 2: null stores ""
  virtual IChainLinkValue* get_current_value() const = 0;  // 3
  virtual void set_current_value(IChainLinkValue* value) = 0;  // 4
  virtual IChainLinkValue* get_default_value() const = 0;  // 5
  virtual IChainLinkValue* get_minimum_value() const = 0;  // 6
  virtual IChainLinkValue* get_maximum_value() const = 0;  // 7
  virtual bool is_valid() const = 0;                       // 8: an identifier and a current value
  virtual void release() = 0;                              // 9

 protected:
  virtual ~IChainLink() = default;                         // 10
};

// One element of a chain-link type selection: a name with a target and an
// optional phase.
class IChainLinkTypeElement {
 public:
  enum ETarget : long { kSelf = 0, kSameModel = 1, kOtherModel = 2 };
  enum EPhase : long { kFirst = 0, kSecond = 1 };

  virtual void set_name(const char* name) = 0;             // 1: null stores ""
  virtual void set_phase(long phase) = 0;                  // 2: marks it present
  virtual void set_target(long target) = 0;                // 3: marks it present
  virtual const char* get_name() const = 0;                // 4
  virtual long get_target(bool* present) const = 0;        // 5: PRESENT may be null
  virtual long get_phase(bool* present) const = 0;         // 6
  virtual bool is_valid() const = 0;                       // 7: a name and a target
  virtual void release() = 0;                              // 8

 protected:
  virtual ~IChainLinkTypeElement() = default;
};

// The type of chain links asked for: a plain element name, or an element
// (the type owns it); never both.
class IChainLinkType {
 public:
  virtual void set_name(const char* name) = 0;             // 1: drops the element
  virtual void set_element(IChainLinkTypeElement* element) = 0;  // 2: drops the name
  virtual const char* get_name() const = 0;                // 3: "" when empty
  virtual IChainLinkTypeElement* get_element() const = 0;  // 4
  virtual bool is_valid() const = 0;                       // 5
  virtual void release() = 0;                              // 6

 protected:
  virtual ~IChainLinkType() = default;
};

class IChainLinkManagement {
 public:
  // 1, 2: *OUT receives the object's IManagementSettings for
  // kManagementSettingsId; any other id answers -4 and leaves *OUT.
  virtual long query_interface(const char* id, void** out) = 0;
  virtual long query_interface(const char* id, void** out) const = 0;
  virtual long query_interface_ex(const char* id, void** out) = 0;  // 3: always -4
  virtual void release() = 0;                                        // 4
  // 5..9: new empty objects (the list releases its records); null with -3
  // when out of memory.
  virtual IChainLinkValue* create_chainlink_value(long* result) = 0;
  virtual IChainLinkTypeElement* create_chainlink_type_element(long* result) = 0;
  virtual IChainLinkType* create_chainlink_type(long* result) = 0;
  virtual IChainLink* create_chainlink(long* result) = 0;
  virtual IPmcPtrList<IChainLink>* create_chainlink_list(long* result) = 0;
  // 10: the chain links IDENTIFIERS names, or else the window SCOPE (not
  // both: -2), of TYPE when it is valid.  On 0 *CHAINLINKS receives them in
  // the device's order.
  virtual long get_chainlink(IPmcPtrList<const char>* identifiers, IScope* scope, IChainLinkType* type,
                             IPmcPtrList<IChainLink>** chainlinks, IFault** fault) = 0;
  // 11: writes the current values of the valid records of CHAINLINKS (the
  // others are left out).  On 0 *IDENTIFIERS receives the identifiers the
  // device lists, *FAULT_DETAILS (may be null) its faults of single links.
  // Null CHAINLINKS, IDENTIFIERS or FAULT: -2, nothing sent.
  virtual long set_chainlink(IPmcPtrList<IChainLink>* chainlinks, IPmcPtrList<const char>** identifiers,
                             IFault** fault, IPmcPtrList<IFaultDetail>** fault_details) = 0;

 protected:
  virtual ~IChainLinkManagement() = default;
};

}  // namespace NVxmi
