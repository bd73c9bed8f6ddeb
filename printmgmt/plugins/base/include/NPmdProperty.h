// Property identifiers of the object classes and the enumerations their
// values carry.
//
// A property identifier is the identifier of the class that declares the
// property plus the property's index in that class, so the identifier tells
// which class level declares it.  The enumerations carry the numbers the
// plug-ins map device values onto; names are given where a plug-in relies
// on them.
#pragma once

#include <cstdint>

namespace NPmdDeviceProperty {
enum : unsigned long {
  PRODUCT_NAME = 0x100, NAME, LOCATION, DESCRIPTION, CONTACT, PRODUCT_CODE, SERIAL_NUMBER, DATE_TIME,
  POWER_SAVE_TIME, SLEEP_TIME,
};
}  // namespace NPmdDeviceProperty

namespace NPmdPrinterProperty {
enum : unsigned long {
  LIFE_COUNT = 0x4200, MAX_RESOLUTION, DUPLEX_UNIT, ROM_VERSION, STARTUP_PAGE, COLOR_MODE, JAM_RECOVERY,
  MAX_PRINT_SPEED,
};
}  // namespace NPmdPrinterProperty

namespace NPmdScannerProperty {
enum : unsigned long { SALUTATION_STATUS = 0xC200, FTP_CLIENT_STATUS };
}  // namespace NPmdScannerProperty

namespace NPmdInputTrayProperty {
// 0x405 is not a property: a get skips it.
enum : unsigned long {
  NAME = 0x400, DESCRIPTION, TYPE, PAPER_SIZE, FEED_DIRECTION, UNUSED_405, MAX_CAPACITY, REMAINING_CAPACITY,
  CAPACITY_UNIT, STATUS, MEDIA_TYPE,
};
enum EType : std::int32_t {
  TYPE_OTHER = 0,
  TYPE_AUTO_FEED = 1,
  TYPE_MANUAL_FEED = 2,
  TYPE_CONTINUOUS_ROLL = 6,
  TYPE_CONTINUOUS_FAN_FOLD = 7,
};
// The plug-ins' paper-size codes; 0 stands for a size none of them knows.
enum EPaperSize : std::int32_t { PAPER_SIZE_UNKNOWN = 0 };
}  // namespace NPmdInputTrayProperty

namespace NPmdOutputTrayProperty {
enum : unsigned long {
  NAME = 0x500, DESCRIPTION, TYPE, MAX_CAPACITY, REMAINING_CAPACITY, CAPACITY_UNIT, PAGE_ORIENTATION, STATUS,
};
// The plug-ins' output-tray codes; 0 stands for a type none of them knows.
enum EType : std::int32_t { TYPE_OTHER = 0 };
}  // namespace NPmdOutputTrayProperty

namespace NPmdSupplyProperty {
enum : unsigned long { CLASS = 0x700, TYPE, DESCRIPTION, SUPPLY_UNIT, MAX_CAPACITY, CURRENT_LEVEL };
}  // namespace NPmdSupplyProperty

namespace NPmdInterpreterProperty {
enum : unsigned long { LANGUAGE = 0xA00, LANGUAGE_LEVEL, DESCRIPTION };
// The interpreter language family numbers of the printer MIB.
enum ELanguage : std::int32_t { LANGUAGE_OTHER = 1 };
}  // namespace NPmdInterpreterProperty

namespace NPmdStorageProperty {
enum : unsigned long {
  CAPACITY = 0xB00, REST,
  // RAM storage areas.
  PAGE_BUFFER_AREA_SIZE = 0x4B00, FONT_CACHE_AREA_SIZE, ART_USER_AREA_SIZE, FORM_LOGO_AREA_SIZE,
  POSTSCRIPT_AREA_SIZE, PLW_AREA_SIZE,
};
}  // namespace NPmdStorageProperty

namespace NPmdChannelProperty {
enum : unsigned long { CHANNEL_STATUS = 0x900, DEFAULT_PDL, JCL, BUFFER_SIZE };
}  // namespace NPmdChannelProperty

namespace NPmdChannelSerialProperty {
enum : unsigned long {
  INPUT_SPEED = 0x4900, INPUT_TIMEOUT, PARITY, DATA_BITS, FLOW_CONTROL, STOP_BITS, DTR, PROTOCOL,
};
}  // namespace NPmdChannelSerialProperty

namespace NPmdChannelParallelProperty {
enum : unsigned long { INPUT_TIMEOUT = 0x8900, INPUT_PRIME, HANDSHAKE, PROTOCOL, BIDIRECTIONAL };
}  // namespace NPmdChannelParallelProperty

namespace NPmdChannelLPDProperty {
enum : unsigned long { TRANSPORT = 0x10900, SPOOL_KIND, SPOOL_SIZE };
}  // namespace NPmdChannelLPDProperty

namespace NPmdChannelNetWareProperty {
enum : unsigned long {
  SAP_UNIT_NAME = 0x14900, SERVICE_MODE, MASTER_FILE_SERVER_NAME, NDS_TREE_NAME, NDS_CONTEXT_NAME, PRINTER_MODE,
  PSERVER_PASSWORD, PSERVER_NOTIFY_LOCALE, PSERVER_POLL_INTERVAL, RPRINTER_PASSWORD, RELATED_PSERVER_NAME,
  RPRINTER_JOB_TIMEOUT,
};
// The plug-ins' codes of the NetWare service and printer modes.
enum EServiceMode : std::int32_t { SERVICE_MODE_NONE = 0 };
enum EPrinterMode : std::int32_t { PRINTER_MODE_NONE = 0 };
}  // namespace NPmdChannelNetWareProperty

namespace NPmdChannelSMBProperty {
enum : unsigned long { TRANSPORT = 0x1C900, SPOOL_KIND, SPOOL_SIZE, NAME, GROUP_NAME, MAX_CONNECTION };
}  // namespace NPmdChannelSMBProperty

namespace NPmdChannelAppleTalkProperty {
enum : unsigned long { PRINTER_NAME = 0x28900, PRINTER_TYPE, ZONE = 0x228900 };
}  // namespace NPmdChannelAppleTalkProperty

namespace NPmdChannelIPPProperty {
enum : unsigned long { SPOOL_KIND = 0x2C900 };
}  // namespace NPmdChannelIPPProperty

namespace NPmdEthernetProperty {
enum : unsigned long { ADDRESS = 0x4F00, TYPE, DETECTED_TYPE };
}  // namespace NPmdEthernetProperty

namespace NPmdTCPIPProperty {
enum : unsigned long { IP_ADDRESS = 0x8F00, SUBNET_MASK, DEFAULT_GATEWAY, DHCP_STATUS };
}  // namespace NPmdTCPIPProperty

namespace NPmdIPXSPXProperty {
enum : unsigned long { IPX_ADDRESS = 0xCF00, FRAME_TYPE };
}  // namespace NPmdIPXSPXProperty

namespace NPmdEWSProperty {
enum : unsigned long { STATUS = 0x10F00, LISTEN_SOCKET, MAX_CONNECTIONS, CONNECTION_TIMEOUT };
}  // namespace NPmdEWSProperty

namespace NPmdBillingMeterProperty {
enum : unsigned long { NUMBER = 0x1000, TYPE, COUNT };
// The plug-ins' meter kinds.
enum EType : std::int32_t { TYPE_OTHER = 0 };
}  // namespace NPmdBillingMeterProperty

namespace NPmdJob {
// Properties of every job kind (a fax job's own first property is 0x14300).
enum : unsigned long {
  JOB_NAME = 0x300, OWNER_NAME, JOB_CLIENT_ID, SUBMIT_TIME, COMPLETE_TIME, HOST_INTERFACE, PRINT_MODE,
  MEDIA_SHEETS, IMPRESSIONS, STATUS, STATE_REASON, ORIGINATOR, ACCOUNTING_USER_NAME, OUTPUT_TRAY, INPUT_TRAY, NUP,
  FAX_DOCUMENT_NUMBER = 0x14300,
};
// Job states as the plug-ins map them (2 stands for a state they do not
// know; 17 for a completed job).
enum EStatus : std::int32_t { STATUS_OTHER = 1, STATUS_UNKNOWN = 2, STATUS_COMPLETED = 17 };
// The interface a job came in through (0 unknown); the plug-ins map their
// device codes onto these numbers.
enum EHostInterface : std::int32_t { HOST_INTERFACE_UNKNOWN = 0 };
enum EPrintMode : std::int32_t { PRINT_MODE_UNKNOWN = 0 };
// Whether two job objects stand for the same job on the device.
enum EIsSame : std::int32_t { SAME_JOB = 1, OTHER_JOB = 2 };
}  // namespace NPmdJob
