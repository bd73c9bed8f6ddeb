// CRVCSVToPropertyMap: turns a parsed CSV settings file into property maps.
//
// The file: rows 0-2 hold the service's name, the data version and the kind
// of the first managed target (cell 3); row 3 the captions; rows 4-13 the
// managed-target values of each device (one column per device from column
// 3: ID, address, device type, account, password, read community, write
// community and the three ports); rows 14 on one leaf attribute each:
// container path ("Root.Network", "Root.Users[].User#2"), attribute name,
// type text and one value per device, "-" where a device lacks it.
//
// Every map built has this shape (read by the settings import by path):
//   Structure "Service"
//     String "ServiceName", "Version", "commonTargetType"
//     Structure "CommonTarget": Strings "CommonTargetID", "Address",
//       "DeviceType", "UserName", "Password", "Community",
//       "CommunityWrite"; NumberUnsigned "KorrinPort", "SNMPPort",
//       "HTTPPort"
//     Structure "Root": the attribute rows' containers and leaves
// The service information is a Structure "Service" with the first three
// Strings only.  A bare "-" removes the device's leaf; a quoted "-" is the
// text "-".  The maps belong to the converter until it is destroyed.
#pragma once

#include <rvcommon_export.h>
#include <rvcommon/CRVPropertyMap.h>

#include <mfcstd/CString.h>
#include <qvstd/CQVString.h>

#include <string>
#include <unordered_map>
#include <vector>

class CRVCSVParser;

class RVCOMMON_EXPORT CRVCSVToPropertyMap {
 public:
  enum ENodeType { kNodeExists = 0, kNodeAddList = 1, kNodeAddStruct = 2 };

  static const int NUM_MIN_ROW;     // 14
  static const int NUM_MIN_COLUMN;  // 3
  static const int COL_ONE;         // 0
  static const int COL_TWO;         // 1
  static const int COL_THREE;       // 2
  static const int COL_FOUR;        // 3: the first device

  CRVCSVToPropertyMap();
  ~CRVCSVToPropertyMap();
  CRVCSVToPropertyMap(const CRVCSVToPropertyMap&) = delete;
  CRVCSVToPropertyMap& operator=(const CRVCSVToPropertyMap&) = delete;

  // The opened parser to read (not owned; the caller keeps it open).
  void setCSVParser(CRVCSVParser* parser) { m_pParser = parser; }
  // Builds the service information; false for a file with fewer than 14
  // rows or 4 columns.
  bool getPmServiceInfo(CRVPropertyMap*& out);
  // Builds the template tree and one map per device column; false at the
  // first row that does not convert.
  bool getPmList(std::vector<CRVPropertyMap*>& out);

  // Runs the pending events of the user-interface thread so that it stays
  // responsive during long conversions; does nothing on other threads.
  static void DoMessageLoop();

 protected:
  bool genPMTree();
  bool addNode(CRVPropertyMap* root, mfcstd::CString& path, mfcstd::CString& attribute, mfcstd::CString& type,
               int row);
  ENodeType nodeTypeAdd(CRVPropertyMap* root, mfcstd::CString& path);
  bool fillPMList();
  // Sets NODE from TEXT: current and origin value, state Origin.  A bare
  // "-" (QUOTED false) removes the node from its parent and deletes it.
  bool setNodeValue(CRVPropertyMap* node, mfcstd::CString& text, bool quoted = false);
  // "." becomes "/", "[]" is removed.
  static mfcstd::CString convertToPMPath(mfcstd::CString& path);
  static qvstd::CQVString CStringToQVString(mfcstd::CString& text) { return qvstd::CQVString(text.GetString()); }

 private:
  void freeMaps();
  // The container at PATH ("Service/Root/Users/User#2/", brackets removed)
  // of the template tree; null when there is none.
  CRVPropertyMapListOrStruct* findContainer(const std::string& path);

  CRVCSVParser* m_pParser = nullptr;
  CRVPropertyMap* m_pPMTree = nullptr;
  CRVPropertyMap* m_pServiceInfo = nullptr;
  std::vector<CRVPropertyMap*> m_vecPMList;
  // Containers of the template by their path as the file names them, so
  // that rows find them without walking the tree.
  std::unordered_map<std::string, CRVPropertyMapListOrStruct*> m_containers;
  // The template node of each attribute row (index row - 14).
  std::vector<CRVPropertyMap*> m_rowNodes;
};
