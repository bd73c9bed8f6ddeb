// The status configuration of a device: named objects with named, typed
// attributes, described, read and set.  Made by
// NVxmi::NCommon::create_status_config_management; ended with release().
//
// Results are the client's codes (NVxmiCommon.h).  On -601 *FAULT receives
// a fault object the caller releases; on any other failure no list is
// handed out.  Records and lists handed out are the caller's to release;
// what the caller passes in stays the caller's.
#pragma once

#include "NVxmiFault.h"
#include "NVxmiParameter.h"

#include <IPmcPtrList.h>

namespace NVxmi {

// One attribute: name, the device's type text and a value.  The value of an
// "Encrypted*" attribute is the Base64 text of the device's EncryptedData
// element.  Texts answered are the record's own (null when empty), valid
// until the member changes or the record is released.
class IStatusAttribute {
 public:
  virtual const char* get_name() const = 0;                // 1
  virtual const char* get_type() const = 0;                // 2
  virtual void set_name(const char* name) = 0;             // 3: null empties it
  virtual void release() = 0;                              // 4
  virtual const char* get_value() const = 0;               // 5
  virtual void set_value(const char* value) = 0;           // 6
  virtual const wchar_t* get_value_wide() const = 0;       // 7
  virtual void set_value_wide(const wchar_t* value) = 0;   // 8

 protected:
  virtual ~IStatusAttribute() = default;
};

// One object: name, identifier, a wsdl text the device reports (never sent),
// and its attributes.  The object is itself the list of its attributes
// (operations 1..14 are the list's; the list owns what is pushed into it
// and release() ends the object with them).
class IStatusObject : public IPmcPtrList<IStatusAttribute> {
 public:
  virtual const char* get_name() const = 0;                // 15
  virtual const char* get_identifier() const = 0;          // 16
  virtual const char* get_wsdl() const = 0;                // 17
  virtual void set_name(const char* name) = 0;             // 18: null empties it
  virtual void set_identifier(const char* identifier) = 0; // 19
  virtual void set_wsdl(const char* wsdl) = 0;             // 20

 protected:
  virtual ~IStatusObject() = default;
};

class IStatusConfigManagement {
 public:
  // What set_attribute answers in *STATUS.
  enum ESetStatus : long { kCompleted = 0, kRebootStart = 1, kNeedReboot = 2 };

  // 1, 2: *OUT receives the object's IManagementSettings for
  // kManagementSettingsId; any other id answers -4 and leaves *OUT.
  virtual long query_interface(const char* id, void** out) = 0;
  virtual long query_interface(const char* id, void** out) const = 0;
  virtual long query_interface_ex(const char* id, void** out) = 0;  // 3: always -4
  virtual void release() = 0;                                        // 4
  // 5..8: new empty records and lists (lists release their records); null
  // with -3 when out of memory.  5 and 6 are the same.
  virtual IStatusObject* create_object(long* result) = 0;
  virtual IStatusObject* create_object_record(long* result) = 0;
  virtual IPmcPtrList<IStatusObject>* create_object_list(long* result) = 0;
  virtual IStatusAttribute* create_attribute(long* result) = 0;
  // 9: which attributes (name, type) and objects (name, identifier, wsdl)
  // exist, narrowed to OBJECT when it has a name or an identifier.  On 0
  // *ATTRIBUTES and *OBJECTS receive new lists.
  virtual long get_description(IStatusObject* object, IPmcPtrList<IStatusAttribute>** attributes,
                               IPmcPtrList<IStatusObject>** objects, IFault** fault) = 0;
  // 10: the values of the attributes that the objects of REQUEST name.  On 0
  // *RESULT receives the objects answered with at least one attribute.
  virtual long get_attribute(IPmcPtrList<IStatusObject>* request, IPmcPtrList<IStatusObject>** result,
                             IFault** fault) = 0;
  // 11: sets the attribute values of REQUEST.  An "Encrypted*" value is
  // sent only while encryption is on (-7 otherwise) and only when it
  // decodes to one EncryptedData element (-2 otherwise); nothing is sent
  // then.  *STATUS receives ESetStatus (an unknown status answers -600), and
  // on 0 *RESULT the objects the device reports back.
  virtual long set_attribute(IPmcPtrList<IStatusObject>* request, IPmcPtrList<IStatusObject>** result, long* status,
                             IFault** fault) = 0;
  virtual IPmcPtrList<IStatusObject>* create_description_object_list(long* result) = 0;  // 12
  virtual IPmcPtrList<IStatusAttribute>* create_attribute_list(long* result) = 0;       // 13

 protected:
  virtual ~IStatusConfigManagement() = default;
};

}  // namespace NVxmi
