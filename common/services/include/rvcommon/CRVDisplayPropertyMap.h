// Display property maps: the display-ready copy of a service target's
// property map that the tree and list views show.
//
// Every value is already the text to show; every node carries the display
// settings of its attribute (DisplayStyleTag).  CRVDisplayPropertyMapString
// holds one scalar text whatever the property's type;
// CRVDisplayPropertyMapList (items, value = item count) and
// CRVDisplayPropertyMapStruct own their children.  Names need not be
// unique: searches take the first match.  Nothing here locks, logs or
// throws; a tree is used by one thread at a time.
//
// Other libraries call the virtual operations, so their order is fixed:
// destructor, operator=, getState, setState, getSettingResult,
// setSettingResult, getDisplayStyle, setDisplayStyle, getDisplayName,
// getPriority, getVisibility, setVisibility, getPrivilege, setPrivilege,
// getDataType, setDataType, getParentDisplayPropertyMap,
// setParentDisplayPropertyMap, then the three down-casts.
#pragma once

#include <rvcommon_export.h>
#include <rvcommon/CRVAttributeDisplayStyle.h>

#include <qvstd/CQVString.h>

#include <cstdint>
#include <vector>

class CRVDisplayPropertyMapString;
class CRVDisplayPropertyMapList;
class CRVDisplayPropertyMapStruct;

class RVCOMMON_EXPORT CRVDisplayPropertyMap {
 public:
  // The node kind; the numbers of CRVPropertyMap::EAttributeType.  Every
  // scalar node is String.
  enum EAttributeType : std::int32_t {
    kAttributeTypeNone = 0,
    String = 1,
    Boolean = 2,
    NumberSigned = 3,
    NumberUnsigned = 4,
    Time = 5,
    Binary = 6,
    List = 7,
    Structure = 8,
  };
  enum EStateType : std::int32_t {
    Origin = 0,
    TemporarilyModified = 1,
    Added = 2,
    Deleted = 3,
  };
  enum EPrivilegeType : std::int32_t {
    ReadWrite = 0,
    ReadOnly = 1,
    UnReadable = 2,
    Invalid = 3,
    ReadWriteSecurity = 4,
    ReadOnlySecurity = 5,
  };
  // Other values are outcome codes kept as they are.
  enum ESettingResultType : std::int32_t {
    SettingOrigin = 0,
    SettingSuccess = 1,
    SettingFailed = 2,
  };
  // What a scalar text holds; the column sort compares by it.
  enum EDataType : std::int32_t {
    DataTypeString = 0,
    DataTypeBoolean = 1,
    DataTypeNumberSigned = 2,
    DataTypeNumberUnsigned = 3,  // also what every list reports
    DataTypeTime = 4,
    DataTypeDate = 5,
    DataTypeDateTime = 6,
    DataTypeBinary = 7,
    DataTypeStructure = 8,  // what every structure reports
  };

  // Kind None, Origin, ReadWrite, empty name, the default record, no parent.
  CRVDisplayPropertyMap();
  CRVDisplayPropertyMap(EAttributeType type, EStateType state, EPrivilegeType privilege,
                        const qvstd::CQVString& name);
  // No parent, then operator=.
  CRVDisplayPropertyMap(const CRVDisplayPropertyMap& other);

  virtual ~CRVDisplayPropertyMap();
  // Copies kind, state, privilege, name and display record; not the data
  // type, the setting result or the parent.
  virtual CRVDisplayPropertyMap& operator=(const CRVDisplayPropertyMap& other);
  virtual EStateType getState() const;
  virtual void setState(EStateType state);
  virtual ESettingResultType getSettingResult() const;
  virtual void setSettingResult(ESettingResultType result);
  virtual DisplayStyleTag getDisplayStyle() const;
  virtual void setDisplayStyle(const DisplayStyleTag& style);
  virtual qvstd::CQVString getDisplayName();
  virtual std::uint32_t getPriority() const;
  virtual bool getVisibility() const;
  virtual void setVisibility(bool visible);
  virtual EPrivilegeType getPrivilege() const;
  virtual void setPrivilege(EPrivilegeType privilege);
  virtual EDataType getDataType() const;
  virtual void setDataType(EDataType type);
  virtual CRVDisplayPropertyMap* getParentDisplayPropertyMap() const;
  // Takes PARENT only when it is a list or structure node.
  virtual void setParentDisplayPropertyMap(CRVDisplayPropertyMap* parent);
  virtual CRVDisplayPropertyMapString* getDisplayPropertyMapString();
  virtual CRVDisplayPropertyMapList* getDisplayPropertyMapList();
  virtual CRVDisplayPropertyMapStruct* getDisplayPropertyMapStruct();

  EAttributeType getType() const { return m_type; }
  const qvstd::CQVString& getAttrName() const { return m_name; }
  void setAttrName(const qvstd::CQVString& name) { m_name = name; }

  // The node at the "/"-separated PATH whose first part is the root's
  // (this node's) name; null when there is none.
  CRVDisplayPropertyMap* getNodeByPath(const qvstd::CQVString& path);
  static CRVDisplayPropertyMap* getNodeByPath(CRVDisplayPropertyMap* root, const qvstd::CQVString& path);
  // The names from the root down to this node, joined by "/".
  qvstd::CQVString getFullPath() const;

 protected:
  static void copyDisplayStyle(DisplayStyleTag& destination, const DisplayStyleTag& source);
  // Index 0, no caption, length 0, alignment 4 (none of the named ones),
  // hidden, priority 0, flags off.
  static void setDefaultDisplayStyle(DisplayStyleTag& style);

  EAttributeType m_type = kAttributeTypeNone;
  EDataType m_dataType = DataTypeString;
  EStateType m_state = Origin;
  EPrivilegeType m_privilege = ReadWrite;
  qvstd::CQVString m_name;
  ESettingResultType m_settingResult = SettingOrigin;
  DisplayStyleTag m_style;
  CRVDisplayPropertyMap* m_parent = nullptr;
};

class RVCOMMON_EXPORT CRVDisplayPropertyMapString : public CRVDisplayPropertyMap {
 public:
  CRVDisplayPropertyMapString();
  CRVDisplayPropertyMapString(const qvstd::CQVString& name, const qvstd::CQVString& value);
  CRVDisplayPropertyMapString(const CRVDisplayPropertyMapString& other);
  ~CRVDisplayPropertyMapString() override;
  CRVDisplayPropertyMapString& operator=(const CRVDisplayPropertyMapString& other);
  CRVDisplayPropertyMapString* getDisplayPropertyMapString() override;

  const qvstd::CQVString& getValue() const { return m_value; }
  void setValue(const qvstd::CQVString& value) { m_value = value; }

 private:
  qvstd::CQVString m_value;
};

// The children operations of lists and structures, one body for both.
#define RV_DISPLAY_CONTAINER_OPERATIONS                                        \
  unsigned count() const { return static_cast<unsigned>(m_children.size()); } \
  /* The child at INDEX; null when INDEX is not below count(). */             \
  CRVDisplayPropertyMap* operator[](unsigned index) const;                    \
  CRVDisplayPropertyMap* find(const qvstd::CQVString& name) const;            \
  int findIndex(const qvstd::CQVString& name) const;                          \
  /* Unlink and hand over (not deleted); null when none. */                   \
  CRVDisplayPropertyMap* findAndRemove(const qvstd::CQVString& name);         \
  CRVDisplayPropertyMap* remove(unsigned index);                              \
  /* Take NODE over and become its parent; false for null (insertAt: also */  \
  /* for INDEX above count()). */                                             \
  bool append(CRVDisplayPropertyMap* node);                                   \
  bool insertAt(unsigned index, CRVDisplayPropertyMap* node);                 \
  void clear_all();                                                           \
  /* States from the children, depth first: all Deleted, all Added, any */    \
  /* change (TemporarilyModified), else Origin; false at a null child. */     \
  bool refreshState();                                                        \
  EStateType getAndRefreshState();                                            \
  bool sortByPriority();

class RVCOMMON_EXPORT CRVDisplayPropertyMapList : public CRVDisplayPropertyMap {
 public:
  CRVDisplayPropertyMapList();
  explicit CRVDisplayPropertyMapList(const qvstd::CQVString& name);
  CRVDisplayPropertyMapList(const CRVDisplayPropertyMapList& other);
  ~CRVDisplayPropertyMapList() override;
  // Base fields, the count text, then deep copies of the children.
  CRVDisplayPropertyMapList& operator=(const CRVDisplayPropertyMapList& other);
  EDataType getDataType() const override;
  CRVDisplayPropertyMapList* getDisplayPropertyMapList() override;

  RV_DISPLAY_CONTAINER_OPERATIONS

  // The item count as decimal text.
  const qvstd::CQVString& getValue() const { return m_value; }
  void setValue(unsigned count);

  // Orders the items (structures) by their scalar child COLUMN.  False,
  // order unchanged, unless every item is a structure with a scalar child of
  // that name (an empty list always sorts).  Texts and Booleans compare as
  // texts, numbers as signed or unsigned 32-bit numbers, times as dates in
  // the user's locale; items that do not compare (unparseable times,
  // columns of Date, DateTime or Binary data) follow the others in their
  // current order.
  bool sortListAscend(const qvstd::CQVString& column);
  bool sortListDescend(const qvstd::CQVString& column);
  bool canDoSort(const qvstd::CQVString& column);
  // A before B: both given and A's priority smaller.
  static bool criterionSortPriority(CRVDisplayPropertyMap* const& a, CRVDisplayPropertyMap* const& b);
  // A before B in the column strSortAttrName, ascending or descending; a
  // strict weak ordering (see sortListAscend).
  static bool criterionSort(CRVDisplayPropertyMap* const& a, CRVDisplayPropertyMap* const& b);
  static bool criterionSortDescend(CRVDisplayPropertyMap* const& a, CRVDisplayPropertyMap* const& b);
  // The column of the sort in progress.
  static qvstd::CQVString strSortAttrName;

 private:
  bool sortList(const qvstd::CQVString& column, bool descending);

  std::vector<CRVDisplayPropertyMap*> m_children;
  qvstd::CQVString m_value;
};

class RVCOMMON_EXPORT CRVDisplayPropertyMapStruct : public CRVDisplayPropertyMap {
 public:
  CRVDisplayPropertyMapStruct();
  explicit CRVDisplayPropertyMapStruct(const qvstd::CQVString& name);
  CRVDisplayPropertyMapStruct(const CRVDisplayPropertyMapStruct& other);
  ~CRVDisplayPropertyMapStruct() override;
  CRVDisplayPropertyMapStruct& operator=(const CRVDisplayPropertyMapStruct& other);
  // A structure inside a structure: its caption.  A list item or a root:
  // the values of its identity columns joined by " : ", else its first
  // child's value.
  qvstd::CQVString getDisplayName() override;
  EDataType getDataType() const override;
  CRVDisplayPropertyMapStruct* getDisplayPropertyMapStruct() override;

  RV_DISPLAY_CONTAINER_OPERATIONS

  qvstd::CQVString getValue() const { return qvstd::CQVString(); }
  // As getDisplayName, each identity value preceded by its caption and a
  // blank; no fall-back to the first child.
  qvstd::CQVString getNotifyDisplayName();

 private:
  std::vector<CRVDisplayPropertyMap*> m_children;
};

#undef RV_DISPLAY_CONTAINER_OPERATIONS
