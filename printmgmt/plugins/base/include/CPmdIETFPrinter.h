// The printer of a standard-MIB device: its parts from the Printer MIB and
// Host Resources MIB tables, its printer-level properties, its status object
// and the list of its delivery channels.
//
// Nothing is cached: every list and property asks the device again.  The
// printer is made by CPmdIETFDevice::create_printer on the printer index
// (the hrDeviceIndex of the printer row); derived plug-ins replace the
// creation steps to make their own parts.
#pragma once

#include <pmstdplug_export.h>

#include "CPmdIETFDevice.h"
#include "CPmdPrinter.h"

#include <string>

// Turns a tray's instance text into the row index of its table: the number
// after the last '.' (the whole text when it has none), -1 when that part
// is not all digits.  Answered by the trays under IID_MIB_INDEX.
class PMSTDPLUG_EXPORT CPmdIETFMIBIndex {
 public:
  explicit CPmdIETFMIBIndex(const char* instance);
  CPmdIETFMIBIndex(const CPmdIETFMIBIndex&) = default;
  CPmdIETFMIBIndex& operator=(const CPmdIETFMIBIndex&) = default;

  // -2 for a null pointer, -9999 when the instance has no index.
  virtual long get_index(long* out) const;
  virtual const char* get_instance_id() const;
  virtual ~CPmdIETFMIBIndex();

 private:
  long m_index = -1;
  std::string m_instance;
};

// One row of the channel table, as listed under IID_CHANNEL_LIST.
class IPmdIETFChannelInfo {
 public:
  virtual void release() = 0;
  // The prtChannelType value.
  virtual long get_channel_type() const = 0;
  // False only when the channel accepts no data (prtChannelState 4).
  virtual long is_enabled(bool* out) const = 0;

 protected:
  virtual ~IPmdIETFChannelInfo() = default;
};

class PMSTDPLUG_EXPORT CPmdIETFPrinter : public CPmdPrinter {
 public:
  CPmdIETFPrinter(CPmdDevice* device, const char* instance);

  long query_interface(const char* iid, const void** out) const override;
  long query_interface(const char* iid, void** out) override;
  // NPmdInterfaceId::PRINTER_STATUS: a new CPmdIETFPrinterStatus;
  // IID_CHANNEL_LIST: a new IPmcPtrList<IPmdIETFChannelInfo> (see
  // create_ietf_channel_list).  Both belong to the caller.
  long create_interface(const char* iid, void** out) const override;

  // The printer's hrDeviceIndex text.
  const char* get_instance() const { return m_instance.c_str(); }

 protected:
  ~CPmdIETFPrinter() override;

  long add_channel_to_list(EClassId family, IPmcPtrList<IPmdObject>* list) const override;
  long add_inputtray_to_list(EClassId family, IPmcPtrList<IPmdObject>* list) const override;
  long add_outputtray_to_list(EClassId family, IPmcPtrList<IPmdObject>* list) const override;
  long add_storage_to_list(EClassId family, IPmcPtrList<IPmdObject>* list) const override;
  long add_supply_to_list(EClassId family, IPmcPtrList<IPmdObject>* list) const override;
  long add_interpreter_to_list(EClassId family, IPmcPtrList<IPmdObject>* list) const override;

  PMD_GET_STEPS(lifeCount, override)
  PMD_GET_STEPS(maxResolution, override)
  PMD_GET_STEPS(duplexUnit, override)
  PMD_GET_STEPS(colorMode, override)
  PMD_GET_STEPS(maxPrintSpeed, override)

  // The channel table as a list the caller owns: -9999 without the column,
  // -4 when it has no rows.
  virtual long create_ietf_channel_list(IPmcPtrList<IPmdIETFChannelInfo>** out) const;
  virtual long add_mib_for_create_inputtray_list(IPmaDataAccess* access) const;
  virtual long create_inputtray_list(const IPmaDataAccessListList* reply, IPmcPtrList<IPmdObject>* list) const;
  // TRAY_TYPE is not used here: the standard tray reads its own type.
  virtual long create_inputtray(const char* instance, long tray_type, IPmdObject** out) const;
  virtual long add_mib_for_create_outputtray_list(IPmaDataAccess* access) const;
  virtual long create_outputtray_list(const IPmaDataAccessListList* reply, IPmcPtrList<IPmdObject>* list) const;
  virtual long create_ram(IPmdObject** out) const;
  virtual long add_mib_for_create_supply_list(IPmaDataAccess* access) const;
  virtual long create_supply_list(const IPmaDataAccessListList* reply, IPmcPtrList<IPmdObject>* list) const;
  virtual long create_supply(const char* instance, IPmdObject** out) const;
  virtual long create_interpreter(const char* instance, IPmdObject** out) const;

 private:
  // Queues with ADD, walks, and hands the reply to CREATE.
  long build_list(long (CPmdIETFPrinter::*add)(IPmaDataAccess*) const,
                  long (CPmdIETFPrinter::*create)(const IPmaDataAccessListList*, IPmcPtrList<IPmdObject>*) const,
                  IPmcPtrList<IPmdObject>* list) const;

  std::string m_instance;
};
