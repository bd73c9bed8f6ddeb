// CRVPropertyMapToCSV: collects the settings of many devices, one device
// after the other, into the rows of a CSV settings file (the layout
// CRVCSVToPropertyMap reads) and writes them.
//
// Rows 0-13 hold the service and the managed-target values of every device
// (rows 0-2 describe the first device).  Each leaf attribute with a row
// (String, Boolean, both numbers, Time; not Binary) gives one row: the
// container path ("Root.Net", "Root.Users[].User#2"; List items numbered by
// their position in the list, from 1), the attribute name, the type and one
// value per device.  A later device's attributes are merged with the rows
// of the earlier ones: containers by path, attributes by name within their
// container's rows, list items by position.  A device without an attribute
// has "-" in its cell; a String whose value is exactly "-" is written in
// double quotes, so that only a bare "-" means "absent".
//
// Values: Boolean "true"/"false"; numbers as signed 32-bit decimal (an
// unsigned 4294967295 as -1); Time "%Y/%m/%d %H:%M:%S", empty for 0.0.
// Cells holding a double quote, ",", CR or LF are quoted (cell::translate);
// lines end with CR LF; texts are written as they are held (UTF-8).
//
// Security strings, the password and the communities are written as the
// maps and the managed targets hold them (plain text): the file is meant to
// move settings to another installation.  writeCSV creates it owner-only.
#pragma once

#include <rvcommon_export.h>

#include <mfcstd/CString.h>
#include <qvstd/CQVString.h>

#include <list>
#include <string>
#include <unordered_map>
#include <vector>

class CRVCommonTarget;
class CRVPropertyMap;
class CRVPropertyMapListOrStruct;

class RVCOMMON_EXPORT CRVPropertyMapToCSV {
 public:
  static const mfcstd::CString STR_SERVICE_CSV;            // "Service"
  static const mfcstd::CString STR_SERVICENAME_CSV;        // "ServiceName"
  static const mfcstd::CString STR_VERSION_TAG;            // "Version"
  static const mfcstd::CString STR_VERSION_NO;             // "3.0.3"
  static const mfcstd::CString STR_TARGET_TYPE;            // "TargetType"
  static const mfcstd::CString STR_PROPERTYMAP_PATH;       // "Path"
  static const mfcstd::CString STR_PROPERTYMAP_ATTRIBUTE;  // "Attribute"
  static const mfcstd::CString STR_PROPERTYMAP_TYPE;       // "Type"
  static const mfcstd::CString STR_PROPERTYMAP_DEVICE;     // "Device"
  static const mfcstd::CString STR_TARGETID;               // "TargetID"
  static const mfcstd::CString STR_ACCOUNTNAME;            // "AccountName"
  static const mfcstd::CString STR_ADDRESS;                // "Address"
  static const mfcstd::CString STR_DEVICE_TYPE;            // "DeviceType"
  static const mfcstd::CString STR_PASSWORD;               // "Password"
  static const mfcstd::CString STR_COMMUNITY;              // "CommunityRead"
  static const mfcstd::CString STR_COMMUNITY_WRITE;        // "CommunityWrite"
  static const mfcstd::CString STR_KORRIN_PORT;            // "KorrinPort"
  static const mfcstd::CString STR_SNMP_PORT;              // "SNMPPort"
  static const mfcstd::CString STR_HTTP_PORT;              // "HTTPPort"
  static const mfcstd::CString STR_TYPE_STRING;            // "String"
  static const mfcstd::CString STR_TYPE_BOOL;              // "Boolean"
  static const mfcstd::CString STR_TYPE_SIGNED;            // "NumberSigned"
  static const mfcstd::CString STR_TYPE_UNSIGNED;          // "NumberUnsigned"
  static const mfcstd::CString STR_TYPE_TIME;              // "Time"
  static const mfcstd::CString STR_VALUE_NULL;             // "-"
  static const mfcstd::CString STR_VALUE_TRUE;             // "true"
  static const mfcstd::CString STR_VALUE_FALSE;            // "false"

  // Results of writeCSV.
  static constexpr int kWritten = 0;
  static constexpr int kNothingToWrite = 1;
  static constexpr int kWriteFailed = 2;
  static constexpr int kDiskFull = 13;

  CRVPropertyMapToCSV();
  ~CRVPropertyMapToCSV();
  CRVPropertyMapToCSV(const CRVPropertyMapToCSV&) = delete;
  CRVPropertyMapToCSV& operator=(const CRVPropertyMapToCSV&) = delete;

  // Adds one device: ROOT (a committed copy of its map) with its managed
  // TARGET; the columns follow the order of the calls.  False for a null
  // argument or a null child (rows added before stay).
  bool readPropertyMap(CRVPropertyMapListOrStruct* root, CRVCommonTarget* target, qvstd::CQVString service_name);
  // Writes the file owner-only (0600), replacing PATH atomically: 0; 1 when
  // no device was read or no attribute has a row (nothing is written); 13
  // for a full disk; 2 when the file cannot be created or written.  An
  // earlier file at PATH stays whole on every failure.
  int writeCSV(const char* path);
  // The text writeCSV writes; empty when it would write nothing.
  std::string getText() const;
  // Back to the state after construction.
  void detach();

  int getDeviceCount() const { return m_nDeviceCount; }

 protected:
  struct Row {
    std::string path;
    std::string name;
    std::string type;
    std::vector<std::string> values;  // as written: quoted where needed, "-" for absent
  };
  using RowList = std::list<Row>;
  using Pos = RowList::iterator;

  bool readTreeFirst(CRVPropertyMapListOrStruct* container, const std::string& path);
  bool compareTreeNode(CRVPropertyMapListOrStruct* container, Pos first, Pos& out, const std::string& path);
  // Inserts the rows of CONTAINER into LIST after AFTER (at the head when
  // AT_HEAD); OUT is the last row inserted (AFTER when none).
  bool insertTreeNode(CRVPropertyMapListOrStruct* container, RowList& list, Pos after, bool at_head, Pos& out,
                      const std::string& path);
  static bool readPropertyMapValue(CRVPropertyMap* node, std::string& value, std::string& type);
  bool findPathName(const std::string& path, Pos& out);
  Row writePropertyMapRow(const std::string& value, const std::string& type, const std::string& name,
                          const std::string& path) const;
  static std::string getFullPathName(CRVPropertyMap* node, const std::string& parent_path, int& counter);
  static std::string getListOrAttrName(CRVPropertyMap* node, const std::string& container_path, int& counter);

 private:
  void indexRow(Pos row);

  int m_nDeviceCount = 0;
  std::vector<std::vector<std::string>> m_listHeaderRows;  // rows 0-13, cells as written
  RowList m_listTreeRows;
  // The first attribute row of each container path.
  std::unordered_map<std::string, Pos> m_firstRowOfPath;
};
