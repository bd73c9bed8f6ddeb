// Which printer channel index a device model gives each channel type.
//
// A profile walks a constant table of {channel type, channel index} rows
// ended by a row of type 0; it neither owns nor copies the table.
#pragma once

#include <pmdkcmi_export.h>

#include <cstdint>

namespace NPmdChannelType {
// prtChannelType values of the Printer MIB the plug-ins name; a model's
// table may also hold -1 for a channel without a Printer MIB type.
enum ECode : std::int32_t {
  NONE = -1,
  END = 0,
  SERIAL_PORT = 3,
  IEEE1284_PORT = 5,
  APPLETALK_PAP = 7,
  LPD_SERVER = 8,
  NETWARE_RPRINTER = 9,
  NETWARE_PSERVER = 10,
  PORT9100 = 11,
  SERVER_MESSAGE_BLOCK = 27,
  USB = 34,
  IPP = 44,
};
}  // namespace NPmdChannelType

class PMDKCMI_EXPORT CPmdChannelProfile {
 public:
  struct CCannelTypeIndex {
    NPmdChannelType::ECode type;
    const char* index;
  };

  explicit CPmdChannelProfile(const CCannelTypeIndex* table) : m_table(table) {}
  ~CPmdChannelProfile() = default;
  CPmdChannelProfile(const CPmdChannelProfile&) = default;
  CPmdChannelProfile& operator=(const CPmdChannelProfile& other) {
    m_table = other.m_table;
    return *this;
  }

  // The index text of the first row of TYPE (0); an empty text and -5 when
  // no row before the end row has it.
  long get_channel_index(NPmdChannelType::ECode type, const char** index) const;

 private:
  const CCannelTypeIndex* m_table;
};
