// Shared attributes: typed values one module reads out of another service's
// property maps without knowing their layout.
//
// A service offering shared attributes registers itself under a name with
// CSAProvider.  A consumer makes a CSAReader of that name; the reader loads
// the schema file of that name from "<data folder>/Attr/", selects a managed
// target (SetTargetByAddr, SetTargetByID), applies the schema's path mapping
// for the target's device type, finds the target's property map in the
// offering service, and hands out copies of the attribute tree filled with
// the values (SuckData).  Results are the system error numbers listed with
// the operations (0 success).
#pragma once

#include <rvcommonui_export.h>

#include <qvstd/CQVString.h>
#include <rvcommon/CRVXMLReader.h>

#include <utility>
#include <vector>

class CRVCommonService;
class CRVCommonTarget;
class CRVPropertyMap;
class CShareAttrib;

// Result codes of the shared-attribute classes.
namespace NSAResult {
enum : long {
  kSuccess = 0,
  kPathNotFound = 3,           // a value's property-map path does not exist
  kNotEnoughMemory = 8,        // a tree or list item cannot be copied
  kBadEnvironment = 10,        // the data folder is not in the settings
  kBadFormat = 11,             // schema structure wrong or a mapping step failed
  kNotReady = 21,              // SuckData before a schema and a target
  kReadFault = 30,             // schema file unreadable, or a member unreadable
  kNotSupported = 50,          // no mapping for the target's device type
  kInvalidParameter = 87,      // SuckData without an output
  kAlreadyExists = 183,        // RegisterSA with a name already registered
  kNotFound = 1168,            // target, provider, service target or map not found
  kAlreadyInitialized = 1247,  // values loaded twice into one list
};
}

// The process-wide registry of offering services.
class RVCOMMONUI_EXPORT CSAProvider {
 public:
  static CSAProvider* getInstance();
  virtual ~CSAProvider();
  CSAProvider(const CSAProvider&) = default;
  CSAProvider& operator=(const CSAProvider&) = default;

  // 0, or 183 when NAME is registered already (the first stays).
  long RegisterSA(const qvstd::CQVString& name, CRVCommonService* service);
  // The service of the first entry called NAME, or null.
  CRVCommonService* getProvider(const qvstd::CQVString& name) const;

 private:
  CSAProvider() = default;
  std::vector<std::pair<qvstd::CQVString, CRVCommonService*>> m_entries;
};

class RVCOMMONUI_EXPORT CSAReader {
 public:
  explicit CSAReader(const qvstd::CQVString& name);
  virtual ~CSAReader();
  CSAReader(const CSAReader&) = delete;
  CSAReader& operator=(const CSAReader&) = delete;

  // Selects the managed target with the same address, or with ID; 1168
  // when there is none, else the result of selecting it.
  long SetTargetByAddr(const qvstd::CQVString& address);
  long SetTargetByID(const qvstd::CQVString& id);
  // A copy of the attribute tree with the selected target's values; the
  // caller releases it.  87 without OUT, 21 before a target is set.
  long SuckData(CShareAttrib** out);
  // The schema tree (no values), owned by the reader; null before loading.
  const CShareAttrib* GetShareAttribDesc() const { return m_pSchema; }
  // The offering service the schema names.
  const qvstd::CQVString& GetOfferServiceName() const { return m_strOfferService; }

  // The schema file of NAME: "<data folder>/Attr/<name>"; empty when the
  // data folder is not in the settings.
  static qvstd::CQVString SchemaPath(const qvstd::CQVString& name);

  // For the attribute tree: the loaded schema document and the selected
  // target's property map.
  CRVXMLReader& GetXMLReader() { return m_xml; }
  CRVPropertyMap* GetPropertyMap() const { return m_pPropertyMap; }
  // Makes an empty attribute of the kind NODE's "Type" names; null for a
  // missing or unknown type.
  CShareAttrib* CreateSAFrmNode(const fd::xml::Node& node);

 protected:
  long SetTarget(const CRVCommonTarget& target);
  long LoadSchema(const qvstd::CQVString& name);

 private:
  void DropSchema();

  CRVXMLReader m_xml;
  CRVPropertyMap* m_pPropertyMap = nullptr;
  qvstd::CQVString m_strName;
  qvstd::CQVString m_strOfferService;
  qvstd::CQVString m_strDeviceType;
  CShareAttrib* m_pSchema = nullptr;
};

// The reader of the shared user information ("UserInfo.xml").
class RVCOMMONUI_EXPORT CSAUserInfo : public CSAReader {
 public:
  CSAUserInfo();
};
