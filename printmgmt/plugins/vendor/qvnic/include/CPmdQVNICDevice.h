// The device objects of devices whose network side is a QVNIC network card,
// which carries a reduced KCMI MIB; the bases of per-model plug-ins.
//
// CPmdQVNICDevice is the KCMI device with fewer properties (the description
// from the system group; product code, serial number, date and power-save
// time not offered), a fixed language table, a card reset through the
// reconfiguration row and a two-row device type table (printer "1",
// controller "2").  CPmdQVNIC3Device, the third generation, picks its
// channel table by the optional network card, learns its languages from
// the Printer MIB interpreter table and reads its serial number.
// CPmdQVNICI18NDevice, the international variant, keeps its system texts in
// UTF-8 and converts them to and from the local text.
//
// Nothing in this system loads these classes: per-model plug-ins derive
// from them.
#pragma once

#include <pmdqvnic_export.h>

#include "CPmcCriticalSection.h"
#include "CPmdKCMIDevice.h"

#include <utility>
#include <vector>

// Catalogue numbers and codes of the QVNIC objects.
namespace NPmdQVNICMib {
inline constexpr long CARD_RESET_FIRST = 3847;
inline constexpr long CARD_RESET_SECOND = 3849;
inline constexpr long CARD_RESET_FIRST_VALUE = 4;
inline constexpr long CARD_RESET_SECOND_VALUE = 8;
inline constexpr long SERIAL_NUMBER = 1148;
// Protocol codes asked of the device: the optional network card (which
// also carries NetWare), EtherTalk and SMB.
inline constexpr const char* OPTION_NIC = "19000000";
inline constexpr const char* ETHERTALK = "18000000";
inline constexpr const char* SMB = "26000000";
// The setting write of the addressing method and the address itself.
inline constexpr const char* ADDRESSING_CODE = "14130105";
inline constexpr const char* IP_ADDRESS_CODE = "14130101";
inline constexpr long ADDRESSING_DHCP = 6;
inline constexpr long ADDRESSING_FIXED = 3;
// The secret setting of the international device's write community.
inline constexpr const char* I18N_WRITE_COMMUNITY_SETTING = "QVNICDevice.WriteCommunity";
}  // namespace NPmdQVNICMib

class PMDQVNIC_EXPORT CPmdQVNICDevice : public CPmdKCMIDevice {
 public:
  // TABLE: the model's channel table (null: the QVNIC one).
  CPmdQVNICDevice(const char* product_id, const char* model_name,
                  const CPmdChannelProfile::CCannelTypeIndex* table = nullptr);

  long create_device_type_table() override;
  // 11000000: the first option index of the card's reconfiguration rows.
  long get_kcmGenReconfOptionIndex_minimum_value() const override;
  // Interpreter 1 is language 37, 2 is 5, 3 is 1003, any other 2.
  long get_pdl(long kind, unsigned long* language) const override;
  // The reverse of get_pdl; -2 for other languages.
  long get_interpreter_index(unsigned long language, long* index) const override;
  long get_jcl_index() const override;

  // Whether the optional network card is fitted; OUT is left as it was on
  // an error.
  long has_option_nic(bool* out) const;

 protected:
  ~CPmdQVNICDevice() override;

  // SETs the card's two reset objects at once, without the device lock.
  long do_reset(IPmaDataAccess* access) const override;
  // The KCMI defaults without a trap community.
  long initialize_default_setting(CPmcSNMPSetting* setting) override;
  // Request size limit 300 over IP, 400 over IPX.
  long initialize_target(IPmaTargetBase* target) override;

  PMD_GET_STEPS(description, override)
  PMD_SET_STEPS(description, override)
  PMD_GET_STEPS(productCode, override)
  PMD_GET_STEPS(serialNumber, override)
  PMD_GET_STEPS(dateTime, override)
  PMD_SET_STEPS(dateTime, override)
  PMD_GET_STEPS(powerSaveTime, override)
  PMD_SET_STEPS(powerSaveTime, override)

  // -4: the card keeps no system-fault history.
  long create_sytem_fault_history(CPmdDevice* device, CPmdSystemFaultHistory** out) const override;
  long create_printer(IPmdObject** out) const override;
  // Only with the optional network card (-5 without).
  long create_IPXSPX(IPmdObject** out) const override;
  long create_EWS(IPmdObject** out) const override;
};

// The channel indexes of a third-generation device: one table without the
// optional network card, one with it.
class PMDQVNIC_EXPORT CPmdQVNIC3ChannelProfile {
 public:
  CPmdQVNIC3ChannelProfile(const CPmdChannelProfile::CCannelTypeIndex* without_card,
                           const CPmdChannelProfile::CCannelTypeIndex* with_card);

  // The index of TYPE in the table of DEVICE's card; on an error of the
  // card query INDEX becomes the empty text and the error is returned.
  long get_channel_index(NPmdChannelType::ECode type, const CPmdQVNICDevice* device, const char** index) const;

 private:
  CPmdChannelProfile m_without_card;
  CPmdChannelProfile m_with_card;
};

class PMDQVNIC_EXPORT CPmdQVNIC3Device : public CPmdQVNICDevice {
 public:
  // WITH_CARD and WITHOUT_CARD: the model's channel tables (null: the
  // built-in ones).
  CPmdQVNIC3Device(const char* product_id, const char* model_name,
                   const CPmdChannelProfile::CCannelTypeIndex* with_card = nullptr,
                   const CPmdChannelProfile::CCannelTypeIndex* without_card = nullptr);

  // The language of the interpreter index, from the interpreter table
  // (2 for an index the table does not hold).
  long get_pdl(long kind, unsigned long* language) const override;
  // The first interpreter of LANGUAGE; -2 for languages 1 and 2 and for a
  // language no interpreter has.
  long get_interpreter_index(unsigned long language, long* index) const override;
  long get_jcl_index() const override;
  long get_channel_index(NPmdChannelType::ECode type, const char** index) const override;

 protected:
  ~CPmdQVNIC3Device() override;

  // The serial number: 1148 at the printer index.
  PMD_GET_STEPS(serialNumber, override)
  long create_printer(IPmdObject** out) const override;
  long create_TCPIP(IPmdObject** out) const override;

  // Reads the interpreter table (prtInterpreterLangFamily) once: 0 once it
  // is filled, -9999 for a table without rows or with a row that has no
  // instance, the walk's error otherwise.
  long create_interpreter_profile() const;

 private:
  CPmdQVNIC3ChannelProfile m_profiles;
  // {interpreter index, language}, filled once under m_profile_lock and
  // not changed after.
  mutable std::vector<std::pair<long, unsigned long>> m_interpreters;
  mutable CPmcCriticalSection m_profile_lock;
};

class PMDQVNIC_EXPORT CPmdQVNICI18NDevice : public CPmdQVNIC3Device {
 public:
  CPmdQVNICI18NDevice(const char* product_id, const char* model_name);

  // 106: the device's texts are UTF-8.
  long get_character_set(long* out) const override;

 protected:
  ~CPmdQVNICI18NDevice() override;

  // The QVNIC defaults and the family's write community (a secret setting,
  // never logged).
  long initialize_default_setting(CPmcSNMPSetting* setting) override;

  // The system texts converted between the device's UTF-8 and the local
  // text.  A text that does not convert gives -9999: read, as the entry's
  // result; written, before anything is queued.
  PMD_GET_STEPS(name, override)
  PMD_SET_STEPS(name, override)
  PMD_GET_STEPS(location, override)
  PMD_SET_STEPS(location, override)
  PMD_GET_STEPS(contact, override)
  PMD_SET_STEPS(contact, override)

  // The KCMI fault history.
  long create_sytem_fault_history(CPmdDevice* device, CPmdSystemFaultHistory** out) const override;
  long create_printer(IPmdObject** out) const override;

 private:
  long system_text_result(const IPmaDataAccess* scalars, long mib, unsigned long id,
                          IPmcPtrList<CGetPropertyResult>* results) const;
  long system_text_write(const CPropertyCommon::CData& data, long mib, IPmaDataAccess* access,
                         CPmdDeviceResetMode* mode, bool* lock) const;
};
