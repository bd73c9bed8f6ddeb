// List-view layouts the application keeps between runs.
//
// CRVContextHeader: which column is shown at which position (index) and how
// wide it is.  CRVContextMgr: the process-wide store of such headers by
// context ID, read from "Target/Device/BLRVContext.xml" of the data folder
// when it is created and written back by Finalize.  CRVContext is the base
// of stored values, with integer and text variants the store does not use.
#pragma once

#include <rvcommon_export.h>
#include <rvcommon/NRVResult.h>

#include <qvstd/CQVString.h>

#include <map>

class CRVXMLReader;
namespace fd::xml {
class Node;
}

class RVCOMMON_EXPORT CRVContext {
 public:
  enum EContextType : int {
    kContextHeader = 1,
    kContextInt = 2,
    kContextString = 3,
  };
  CRVContext() = default;
  explicit CRVContext(EContextType type) : m_eType(type) {}
  CRVContext(const CRVContext&) = default;
  CRVContext& operator=(const CRVContext&) = default;
  virtual ~CRVContext();
  EContextType getType() const { return m_eType; }

 private:
  EContextType m_eType = kContextHeader;
};

class RVCOMMON_EXPORT CRVContextInt : public CRVContext {
 public:
  CRVContextInt() : CRVContext(kContextInt) {}
  int getValue() const { return m_nValue; }
  void setValue(int value) { m_nValue = value; }

 private:
  int m_nValue = 0;
};

class RVCOMMON_EXPORT CRVContextString : public CRVContext {
 public:
  CRVContextString() : CRVContext(kContextString) {}
  qvstd::CQVString getValue() const { return m_strValue; }
  void setValue(const qvstd::CQVString& value) { m_strValue = value; }

 private:
  qvstd::CQVString m_strValue;
};

class RVCOMMON_EXPORT CRVContextHeader : public CRVContext {
 public:
  CRVContextHeader() : CRVContext(kContextHeader) {}
  CRVContextHeader(const CRVContextHeader&) = default;
  CRVContextHeader& operator=(const CRVContextHeader&) = default;
  ~CRVContextHeader() override;

  // The smallest index whose column ID is COLUMN_ID; -1 when none.
  virtual int GetIndex(const qvstd::CQVString& column_id);
  // The column ID at INDEX; empty when INDEX has no column.
  virtual qvstd::CQVString GetColumnID(int index);
  // The width at INDEX; -1 when INDEX has no column.
  virtual int GetWidth(int index);

  unsigned int GetCount() const { return static_cast<unsigned int>(m_columnIDs.size()); }
  // The index at POSITION in ascending order; -1 past the count.
  int GetIndexAt(unsigned int position) const;
  // Sets (replaces) the column at INDEX; 0.
  NRVResult::ECode AddColumn(int index, qvstd::CQVString column_id, int width);

  // Adds the "Column" children of NODE (replacing columns of the same
  // index): 0; -1 for a null node or a column without "Index", "ColumnID" or
  // "Width" (logged; the columns read before stay).
  NRVResult::ECode ReadContextHeader(CRVXMLReader* reader, fd::xml::Node* node);
  // Writes one "Column" per column below PARENT in ascending index order.
  NRVResult::ECode WriteContextHeader(CRVXMLReader* reader, fd::xml::Node* parent);

  static const qvstd::CQVString m_strPathColumn;
  static const qvstd::CQVString m_strPathColumnIndex;
  static const qvstd::CQVString m_strPathColumnrID;
  static const qvstd::CQVString m_strPathColumnWidth;

 private:
  std::map<int, qvstd::CQVString> m_columnIDs;
  std::map<int, int> m_widths;
};

class CRVContextMgr;

// Deletes the instance (without saving) when the library unloads.
class RVCOMMON_EXPORT CRVContextMgrCleaner {
 public:
  CRVContextMgrCleaner() = default;
  ~CRVContextMgrCleaner();
  CRVContextMgrCleaner(const CRVContextMgrCleaner&) = delete;
  CRVContextMgrCleaner& operator=(const CRVContextMgrCleaner&) = delete;
  void Set(CRVContextMgr* mgr) { m_pMgr = mgr; }

 private:
  CRVContextMgr* m_pMgr = nullptr;
};

class RVCOMMON_EXPORT CRVContextMgr {
 public:
  // The instance whatever DATA_FOLDER is; when there is none, null for a
  // null DATA_FOLDER, else a new instance that has read the context file.
  static CRVContextMgr* GetContextMgr(const qvstd::CQVString* data_folder);
  CRVContextMgr(const CRVContextMgr&) = delete;
  CRVContextMgr& operator=(const CRVContextMgr&) = delete;
  // Deletes every header and unregisters the instance.
  virtual ~CRVContextMgr();

  // Stores HEADER under ID (the store owns it) or, when ID holds another
  // header, merges HEADER's columns into that one and deletes HEADER.  False
  // (HEADER not taken) for an empty ID, a null header, or a column of index
  // or width -1.
  virtual bool StoreValue(const qvstd::CQVString& id, CRVContextHeader* header);
  // The header stored under ID (still owned by the store); false when none.
  virtual bool RetrieveValue(const qvstd::CQVString& id, CRVContextHeader*& header);

  // Keeps DATA_FOLDER (with "/" appended; -2 when then shorter than 3
  // characters) and reads the context file (a missing or broken file leaves
  // the store empty or partly filled); 0.
  NRVResult::ECode Initialize(const qvstd::CQVString& data_folder);
  // Writes the context file: 0; -26 for a full disk; -1 otherwise.
  NRVResult::ECode Finalize();
  void ClearAll();
  unsigned int GetCount() const { return static_cast<unsigned int>(m_headers.size()); }
  // The context ID at POSITION in ascending order; empty past the count.
  qvstd::CQVString GetContextIDAt(unsigned int position) const;
  NRVResult::ECode SaveFile(qvstd::CQVString path);

  static CRVContextMgr* m_pContextMgr;
  static CRVContextMgrCleaner m_MgrCleaner;
  static const qvstd::CQVString STR_CONTEXT_FILENAME;
  static const qvstd::CQVString m_strPathRoot;
  static const qvstd::CQVString m_strPathItem;
  static const qvstd::CQVString m_strPathContextID;
  static const qvstd::CQVString m_strPathValueType;
  static const qvstd::CQVString m_strPathValue;

 protected:
  explicit CRVContextMgr(const qvstd::CQVString& data_folder);

 private:
  NRVResult::ECode LoadFile(qvstd::CQVString path);
  NRVResult::ECode AddItemNode(qvstd::CQVString id, CRVContextHeader* header, CRVXMLReader* reader,
                               fd::xml::Node* parent);
  qvstd::CQVString ContextFile() const;

  std::map<qvstd::CQVString, CRVContextHeader*> m_headers;
  bool m_bInitialized = false;
  qvstd::CQVString m_strDataFolder;
};
