// The interface of every object of the device object model, its property
// records and the result codes of the device side.
//
// An object is reached only through IPmdObject: further interfaces are asked
// for by identifier text (lower-case GUID form, compared byte for byte),
// numbered properties are read and written in lists, child objects are
// listed by class family.  Objects end with destroy().
//
// The virtual operations are declared in the order every implementation and
// caller relies on; do not reorder them.
#pragma once

#include "IPmcPtrList.h"

#include <cstdint>
#include <cstring>

class IPmaDataAccess;
class IPmaDataAccessListList;

// Interface identifiers of the device side.
namespace NPmdInterfaceId {
inline constexpr const char* ROOT = "da74598a-9178-43c9-86c6-cee9988f1b7f";
inline constexpr const char* OBJECT = "c9817660-3eca-4564-9489-933b6fa771d6";
inline constexpr const char* CONVERTER_FOR_SET_PROPERTY = "116c27c4-100f-4d93-9dd9-99d5eaffa970";
inline constexpr const char* DEVICE = "556ef9ae-daaa-4f67-835d-88ec1a30dfa6";
inline constexpr const char* MIB_ACCESS = "a4e3c6c2-56cf-40a0-8752-42c734955420";
inline constexpr const char* DEVICE_TYPE = "93dade53-df70-4e79-b6b2-604a89e53b3d";
inline constexpr const char* MULTI_OBJECT_SET = "b2b4862d-01dd-47f1-8e12-101fa5f06a52";
inline constexpr const char* SYSTEM_FAULT_HISTORY = "e912bfd0-d5a1-4840-a712-50425d5f0d65";
inline constexpr const char* DEVICE_FACTORY = "15129ed6-d997-4a3e-8165-9fd89d4ba814";
inline constexpr const char* SNMP_USER_DEVICE_FACTORY = "e5547cf6-12bd-49c2-9145-81987ac81b7b";
inline constexpr const char* MANAGEMENT_SERVICE_FACTORY = "2cd32096-0961-427a-b974-322fd17a78e1";
inline constexpr const char* JOB = "14bb67ab-d805-47d8-9397-92bfaaeb1d05";
inline constexpr const char* PRINTER_ERROR = "2d0afc90-97fd-11d3-9067-00e029420591";
inline constexpr const char* PRINTER_STATUS = "6a8efb00-7a64-46d6-924d-1bb144cf9574";
}  // namespace NPmdInterfaceId

// Result codes of the device object model.  Other negative codes of the
// SNMP layer pass through unchanged.
namespace NPmdResult {
inline constexpr long OK = 0;
inline constexpr long REFUSED = -1;
inline constexpr long BAD_ARGUMENT = -2;
inline constexpr long NO_MEMORY = -3;
inline constexpr long UNKNOWN_INTERFACE = -4;
inline constexpr long NOT_SUPPORTED = -5;
inline constexpr long NOT_REFRESHED = -7;
inline constexpr long NOT_READY = -8;
inline constexpr long ALREADY_INITIALIZED = -9;
inline constexpr long MODULE_UNREADABLE = -10;
inline constexpr long SNMP_REFUSED = -109;
inline constexpr long READ_ONLY = -1003;
inline constexpr long PROPERTY_NOT_SUPPORTED = -1005;
inline constexpr long PARTLY_FAILED = -1006;
inline constexpr long RESET_NEEDED = -1007;
inline constexpr long NOT_BOUND = -9999;
}  // namespace NPmdResult

namespace NPmdTypes {
// A date and time as a device gives it.
struct CTime {
  std::uint8_t hour;
  std::uint8_t minute;
  std::uint8_t second;
  std::uint8_t day;
  std::uint8_t month;
  std::uint16_t year;
};
}  // namespace NPmdTypes

namespace NPmdDeviceResetMode {
// 0 none; 1 the plug-in resets the device after the write and waits for it;
// 2 the device restarts by itself and the plug-in waits; 3 the write takes
// effect after a reset the plug-in does not make (the caller gets -1007).
enum EResetMode : std::int32_t { RESET_NONE = 0, RESET_BY_PLUGIN = 1, RESET_BY_DEVICE = 2, RESET_BY_USER = 3 };
}  // namespace NPmdDeviceResetMode

namespace NPmdSetPropertyMode {
// 0 waits for the device to start after a level 1 or 2 write; others do not.
enum EWaitMode : std::int32_t { WAIT_FOR_STARTUP = 0, NO_WAIT = 1 };
}  // namespace NPmdSetPropertyMode

struct CPmdDeviceResetMode {
  NPmdDeviceResetMode::EResetMode level = NPmdDeviceResetMode::RESET_NONE;
  NPmdSetPropertyMode::EWaitMode wait = NPmdSetPropertyMode::WAIT_FOR_STARTUP;
};

class IPmdObject {
 public:
  // A class identifier: one 6-bit class code per generation of the class
  // tree in bits 8-13, 14-19, 20-25 and 26-31.
  enum EClassId : std::uint32_t {
    CLASS_NONE = 0,
    CLASS_DEVICE = 0x100,
    // Sub-devices; the host system, copier and fax have no class of their
    // own (their list steps answer -5).
    CLASS_SUBDEVICE = 0x200,
    CLASS_PRINTER = 0x4200,
    CLASS_HOST_SYSTEM = 0x8200,
    CLASS_SCANNER = 0xC200,
    CLASS_COPIER = 0x10200,
    CLASS_FAX = 0x14200,
    // Jobs: a job's class is given when it is made.
    CLASS_JOB = 0x300,
    CLASS_PRINT_JOB = 0x4300,
    CLASS_HOST_SYSTEM_JOB = 0x8300,
    CLASS_SCAN_JOB = 0xC300,
    CLASS_COPY_JOB = 0x10300,
    CLASS_FAX_JOB = 0x14300,
    CLASS_INPUT_TRAY = 0x400,
    CLASS_OUTPUT_TRAY = 0x500,
    CLASS_SUPPLY = 0x700,
    // Print channels.  The AppleTalk class code only numbers the properties
    // LocalTalk and EtherTalk share; no object has it.
    CLASS_CHANNEL = 0x900,
    CLASS_CHANNEL_SERIAL = 0x4900,
    CLASS_CHANNEL_PARALLEL = 0x8900,
    CLASS_CHANNEL_LPD = 0x10900,
    CLASS_CHANNEL_NETWARE = 0x14900,
    CLASS_CHANNEL_SMB = 0x1C900,
    CLASS_CHANNEL_APPLETALK = 0x28900,
    CLASS_CHANNEL_LOCALTALK = 0x128900,
    CLASS_CHANNEL_ETHERTALK = 0x228900,
    CLASS_CHANNEL_IPP = 0x2C900,
    CLASS_CHANNEL_USB = 0x30900,
    CLASS_CHANNEL_PORT9100 = 0x34900,
    CLASS_INTERPRETER = 0xA00,
    CLASS_STORAGE = 0xB00,
    CLASS_STORAGE_RAM = 0x4B00,
    CLASS_STORAGE_HARD_DISK = 0x8B00,
    CLASS_NETWORK = 0xF00,
    CLASS_ETHERNET = 0x4F00,
    CLASS_TCPIP = 0x8F00,
    CLASS_IPXSPX = 0xCF00,
    CLASS_EWS = 0x10F00,
    CLASS_BILLING_METER = 0x1000,
  };
  // The bit position of a generation's class code.
  enum EClassGeneration : std::uint32_t {
    GENERATION_1 = 8,
    GENERATION_2 = 14,
    GENERATION_3 = 20,
    GENERATION_4 = 26,
  };

  class CPropertyCommon {
   public:
    enum EDataType : std::int32_t {
      TYPE_NONE = 0,
      TYPE_ENUM = 1,
      TYPE_NUMBER = 2,
      TYPE_TEXT = 3,
      TYPE_UNSIGNED = 4,
      TYPE_COUNTER = 5,
      TYPE_BOOL = 6,
      TYPE_SWITCH = 7,
      TYPE_DATE_TIME = 8,
      TYPE_STATUS_BITS = 9,
    };

    // A value: its type and two words whose meaning the type gives.  A
    // number in the first word; a text as its length in bytes (first word)
    // and a pointer to its bytes (second word, not necessarily
    // zero-terminated); a date and time as an NPmdTypes::CTime over the first
    // word.  Words are pointer-wide so that a text pointer fits.
    struct CData {
      EDataType type = TYPE_NONE;
      std::uintptr_t first = 0;
      std::uintptr_t second = 0;

      static CData number(EDataType t, long value) {
        CData d;
        d.type = t;
        d.first = static_cast<std::uintptr_t>(static_cast<std::intptr_t>(value));
        return d;
      }
      static CData text(const char* bytes, unsigned long length) {
        CData d;
        d.type = TYPE_TEXT;
        d.first = length;
        d.second = reinterpret_cast<std::uintptr_t>(bytes);
        return d;
      }
      static CData time(const NPmdTypes::CTime& t) {
        static_assert(sizeof(NPmdTypes::CTime) <= sizeof(std::uintptr_t));
        CData d;
        d.type = TYPE_DATE_TIME;
        std::memcpy(&d.first, &t, sizeof t);
        return d;
      }
      long get_number() const { return static_cast<long>(static_cast<std::intptr_t>(first)); }
      const char* text_bytes() const { return reinterpret_cast<const char*>(second); }
      unsigned long text_length() const { return static_cast<unsigned long>(first); }
      NPmdTypes::CTime get_time() const {
        NPmdTypes::CTime t;
        std::memcpy(&t, &first, sizeof t);
        return t;
      }
    };
  };

  // One property to write.
  struct CProperty {
    unsigned long id = 0;
    CPropertyCommon::CData data;
  };
  // One property read: the value is meaningful only when result is 0.
  struct CGetPropertyResult {
    unsigned long id = 0;
    CPropertyCommon::CData data;
    long result = 0;
  };
  // One property written.
  struct CSetPropertyResult {
    unsigned long id = 0;
    long result = 0;
  };
  // One supported property; a class that gives no limits leaves the words 0
  // and the record null.
  struct CSupportedProperty {
    unsigned long id = 0;
    CPropertyCommon::EDataType type = CPropertyCommon::TYPE_NONE;
    std::uint32_t words[3] = {0, 0, 0};
    const void* record = nullptr;
  };

  // 1, 2: the interface IID of this object; -2 for null arguments, -4 (out
  // cleared) for an identifier the object does not answer.
  virtual long query_interface(const char* iid, const void** out) const = 0;
  virtual long query_interface(const char* iid, void** out) = 0;
  // 3: a new object of interface IID, destroyed by the caller.
  virtual long create_interface(const char* iid, void** out) const = 0;
  // 4: ends the object (for a device: releases one reference).
  virtual void destroy() = 0;
  // 5
  virtual EClassId get_class_id() const = 0;
  // 6: a new list of the properties this class supports.
  virtual long create_supported_property_list(IPmcPtrList<CSupportedProperty>** out) const = 0;
  // 7: reads the listed properties (one GET and one walk set at most).
  virtual long get_property_list(IPmcPtrList<unsigned long>* ids,
                                 IPmcPtrList<CGetPropertyResult>** out) const = 0;
  // 8: writes the listed values in one SET; OUT may be null.
  virtual long set_property_list(IPmcPtrList<CProperty>* values,
                                 IPmcPtrList<CSetPropertyResult>** out) const = 0;
  // 9: a new list of the child objects of a class family.
  virtual long create_object_list(EClassId family, IPmcPtrList<IPmdObject>** out) const = 0;

 protected:
  virtual ~IPmdObject() = default;
};

// The write side of an object, as the multi-object write uses it.
class IPmdConverterForSetProperty {
 public:
  // 1: adds the SET variables of VALUES to ACCESS and reports this object's
  // part of the write (reset level, wait mode, lock wish).
  virtual long convert_property_to_mib(IPmcPtrList<IPmdObject::CProperty>* values, IPmaDataAccess* access,
                                       NPmdDeviceResetMode::EResetMode* level,
                                       NPmdSetPropertyMode::EWaitMode* wait, bool* lock) const = 0;
  // 2: appends one result per served value, read from the device's REPLY.
  virtual long convert_mib_to_property(IPmcPtrList<IPmdObject::CProperty>* values, const IPmaDataAccess* reply,
                                       IPmcPtrList<IPmdObject::CSetPropertyResult>* results) const = 0;

 protected:
  virtual ~IPmdConverterForSetProperty() = default;
};
