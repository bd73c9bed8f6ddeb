// The property map: the tree of typed attributes in which a service target
// keeps the settings of one device.
//
// Every node has a name, a type, an edit state, a privilege, a setting result
// and a parent (the List or Structure holding it; not owned).  Leaves hold a
// current and an origin value of one type; CRVPropertyMapListOrStruct holds
// ordered children and owns them.  List items are numbered "Name#n" as they
// are added; the number given last (the children count) never goes down by
// itself, so numbers are not reused.
//
// Paths are "/"-separated whole names from a root ("Root/Network#2/Address").
// Nothing here locks, logs or throws: a tree belongs to one thread at a time.
//
// Other libraries call the virtual operations of CRVPropertyMap, so their
// order is fixed: destructor, operator=, getState, setState, getPrivilege,
// setPrivilege, getSettingResult, setSettingResult, getParentPropertyMap,
// setParentPropertyMap, then the down-casts in the order declared below.
#pragma once

#include <rvcommon_export.h>

#include <qvstd/CQVString.h>

#include <cstdint>
#include <memory>
#include <vector>

class CRVPropertyMapBool;
class CRVPropertyMapNumberUnsigned;
class CRVPropertyMapNumberSigned;
class CRVPropertyMapBinary;
class CRVPropertyMapTime;
class CRVPropertyMapString;
class CRVPropertyMapListOrStruct;
// A node kind that is declared and never defined: getPropertyMapOther is
// null for every node.
class CRVPropertyMapOther;

// Length and data of a Binary value, stored as given (never checked against
// each other).
struct BinaryTag {
  std::uint32_t length = 0;
  qvstd::CQVString data;
};

inline bool operator==(const BinaryTag& a, const BinaryTag& b) { return a.length == b.length && a.data == b.data; }
inline bool operator!=(const BinaryTag& a, const BinaryTag& b) { return !(a == b); }

class RVCOMMON_EXPORT CRVPropertyMap {
 public:
  enum EAttributeType : std::int32_t {
    kAttributeTypeNone = 0,  // only a bare node made by the default constructor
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
  // A plain 32-bit number: any other value is an outcome code of the plug-in
  // that set it.
  enum ESettingResultType : std::int32_t {
    SettingOrigin = 0,
    SettingSuccess = 1,
    SettingFailed = 2,
  };

  CRVPropertyMap();
  CRVPropertyMap(EAttributeType type, EStateType state, EPrivilegeType privilege, const qvstd::CQVString& name);
  // The parent is not copied.
  CRVPropertyMap(const CRVPropertyMap& other);

  virtual ~CRVPropertyMap();
  // Copies type, state, privilege, name and setting result; not the parent,
  // not values or children.
  virtual CRVPropertyMap& operator=(const CRVPropertyMap& other);
  virtual EStateType getState() const;
  virtual void setState(EStateType state);
  virtual EPrivilegeType getPrivilege() const;
  virtual void setPrivilege(EPrivilegeType privilege);
  virtual ESettingResultType getSettingResult() const;
  virtual void setSettingResult(ESettingResultType result);
  virtual CRVPropertyMapListOrStruct* getParentPropertyMap() const;
  virtual void setParentPropertyMap(CRVPropertyMapListOrStruct* parent);
  virtual CRVPropertyMapBool* getPropertyMapBool();
  virtual CRVPropertyMapNumberUnsigned* getPropertyMapNumberUnsigned();
  virtual CRVPropertyMapNumberSigned* getPropertyMapNumberSigned();
  virtual CRVPropertyMapBinary* getPropertyMapBinary();
  virtual CRVPropertyMapTime* getPropertyMapTime();
  virtual CRVPropertyMapString* getPropertyMapString();
  virtual CRVPropertyMapListOrStruct* getPropertyMapListOrStruct();
  virtual CRVPropertyMapOther* getPropertyMapOther();

  EAttributeType getType() const { return m_type; }
  const qvstd::CQVString& getAttrName() const { return m_name; }
  void setAttrName(const qvstd::CQVString& name) { m_name = name; }
  // The name up to its first "#" (the whole name without one).
  qvstd::CQVString getAttrNameWithoutNo() const;
  // TEXT up to the first occurrence of MARK; the whole text without one.
  static qvstd::CQVString getSubstrBeforeChar(qvstd::CQVString text, const char* mark);

  // "Root/Network#2/Address"; the node's own name when it has no parent.
  qvstd::CQVString getFullPath() const;
  // The same built from names without numbers: "Root/Network/Address".
  qvstd::CQVString getFullPathWithoutNo() const;

  // The node at PATH below ROOT (the first segment names ROOT itself); the
  // node this is called on plays no part.  Null when there is none.
  CRVPropertyMap* getNodeByPath(CRVPropertyMap* root, const qvstd::CQVString& path);
  // The same from this node.
  CRVPropertyMap* getNodeByPath(const qvstd::CQVString& path);

 protected:
  EAttributeType m_type = kAttributeTypeNone;
  EStateType m_state = Origin;
  EPrivilegeType m_privilege = ReadWrite;
  qvstd::CQVString m_name;
  CRVPropertyMapListOrStruct* m_parent = nullptr;
  ESettingResultType m_settingResult = SettingSuccess;
};

namespace rvcommon::detail {

// The value part shared by the leaf classes: a current and an origin value.
template <class T, CRVPropertyMap::EAttributeType kType>
class LeafValue : public CRVPropertyMap {
 public:
  LeafValue() : CRVPropertyMap(kType, Origin, ReadWrite, qvstd::CQVString()) {}
  LeafValue(const qvstd::CQVString& name, const T& value)
      : CRVPropertyMap(kType, Origin, ReadWrite, name), m_value(value), m_valueOrigin(value) {}
  LeafValue(const LeafValue& other) = default;

  T getValue() const { return m_value; }
  void setValue(const T& value) { m_value = value; }
  T getValueOrigin() const { return m_valueOrigin; }
  void setValueOrigin(const T& value) { m_valueOrigin = value; }

  // Sets the current value; Origin becomes TemporarilyModified when the value
  // now differs from the origin value, and TemporarilyModified goes back to
  // Origin when it equals it.  Added and Deleted stay.
  void setValueAndMaintenanceState(const T& value) {
    m_value = value;
    if (m_state == Origin && !(m_value == m_valueOrigin)) m_state = TemporarilyModified;
    if (m_state == TemporarilyModified && m_value == m_valueOrigin) m_state = Origin;
  }

 protected:
  void assignLeaf(const LeafValue& other) {
    if (this == &other) return;
    CRVPropertyMap::operator=(other);
    m_value = other.m_value;
    m_valueOrigin = other.m_valueOrigin;
  }

  T m_value{};
  T m_valueOrigin{};
};

}  // namespace rvcommon::detail

class RVCOMMON_EXPORT CRVPropertyMapString : public rvcommon::detail::LeafValue<qvstd::CQVString, CRVPropertyMap::String> {
 public:
  CRVPropertyMapString() = default;
  CRVPropertyMapString(const qvstd::CQVString& name, const qvstd::CQVString& value) : LeafValue(name, value) {}
  CRVPropertyMapString(const CRVPropertyMapString& other) : LeafValue(other), m_unreadable(other.m_unreadable) {}
  ~CRVPropertyMapString() override;
  CRVPropertyMapString& operator=(const CRVPropertyMapString& other) {
    assignLeaf(other);
    m_unreadable = other.m_unreadable;
    return *this;
  }
  CRVPropertyMapString* getPropertyMapString() override;

  // A security string whose stored text no key of this user opens (another
  // administrator's own) reads as empty; the stored texts of its value and
  // of its origin value are kept here, so that a save writes each back as
  // it was, for whoever can read it, as long as that value stays empty.
  // Setting a value to another one lets its kept text go.  Copies of the
  // node keep them too.
  void keepUnreadable(const qvstd::CQVString& stored, const qvstd::CQVString& stored_origin);
  // The kept text of the value or of the origin value; empty when none.
  const qvstd::CQVString& getUnreadable() const;
  const qvstd::CQVString& getUnreadableOrigin() const;
  // The kept texts of SOURCE, for a copy of its values into this node.
  void keepUnreadableOf(const CRVPropertyMapString& source) { m_unreadable = source.m_unreadable; }

  // LeafValue's, letting a kept text go when its value changes.
  void setValue(const qvstd::CQVString& value);
  void setValueOrigin(const qvstd::CQVString& value);
  void setValueAndMaintenanceState(const qvstd::CQVString& value);

 private:
  struct Unreadable {
    qvstd::CQVString value, origin;
  };
  // Null for nearly every node.
  std::shared_ptr<const Unreadable> m_unreadable;
};

class RVCOMMON_EXPORT CRVPropertyMapBool : public rvcommon::detail::LeafValue<bool, CRVPropertyMap::Boolean> {
 public:
  CRVPropertyMapBool() = default;
  CRVPropertyMapBool(const qvstd::CQVString& name, bool value) : LeafValue(name, value) {}
  CRVPropertyMapBool(const CRVPropertyMapBool& other) : LeafValue(other) {}
  ~CRVPropertyMapBool() override;
  CRVPropertyMapBool& operator=(const CRVPropertyMapBool& other) {
    assignLeaf(other);
    return *this;
  }
  CRVPropertyMapBool* getPropertyMapBool() override;
};

class RVCOMMON_EXPORT CRVPropertyMapNumberSigned
    : public rvcommon::detail::LeafValue<std::int32_t, CRVPropertyMap::NumberSigned> {
 public:
  CRVPropertyMapNumberSigned() = default;
  CRVPropertyMapNumberSigned(const qvstd::CQVString& name, std::int32_t value) : LeafValue(name, value) {}
  CRVPropertyMapNumberSigned(const CRVPropertyMapNumberSigned& other) : LeafValue(other) {}
  ~CRVPropertyMapNumberSigned() override;
  CRVPropertyMapNumberSigned& operator=(const CRVPropertyMapNumberSigned& other) {
    assignLeaf(other);
    return *this;
  }
  CRVPropertyMapNumberSigned* getPropertyMapNumberSigned() override;
};

class RVCOMMON_EXPORT CRVPropertyMapNumberUnsigned
    : public rvcommon::detail::LeafValue<std::uint32_t, CRVPropertyMap::NumberUnsigned> {
 public:
  CRVPropertyMapNumberUnsigned() = default;
  CRVPropertyMapNumberUnsigned(const qvstd::CQVString& name, std::uint32_t value) : LeafValue(name, value) {}
  CRVPropertyMapNumberUnsigned(const CRVPropertyMapNumberUnsigned& other) : LeafValue(other) {}
  ~CRVPropertyMapNumberUnsigned() override;
  CRVPropertyMapNumberUnsigned& operator=(const CRVPropertyMapNumberUnsigned& other) {
    assignLeaf(other);
    return *this;
  }
  CRVPropertyMapNumberUnsigned* getPropertyMapNumberUnsigned() override;
};

// The value is an OLE Automation date: days since 30 December 1899, the
// fraction being the time of day (mfcstd::COleDateTime).
class RVCOMMON_EXPORT CRVPropertyMapTime : public rvcommon::detail::LeafValue<double, CRVPropertyMap::Time> {
 public:
  CRVPropertyMapTime() = default;
  CRVPropertyMapTime(const qvstd::CQVString& name, double value) : LeafValue(name, value) {}
  CRVPropertyMapTime(const CRVPropertyMapTime& other) : LeafValue(other) {}
  ~CRVPropertyMapTime() override;
  CRVPropertyMapTime& operator=(const CRVPropertyMapTime& other) {
    assignLeaf(other);
    return *this;
  }
  CRVPropertyMapTime* getPropertyMapTime() override;
};

class RVCOMMON_EXPORT CRVPropertyMapBinary : public rvcommon::detail::LeafValue<BinaryTag, CRVPropertyMap::Binary> {
 public:
  CRVPropertyMapBinary() = default;
  CRVPropertyMapBinary(const qvstd::CQVString& name, BinaryTag value) : LeafValue(name, value) {}
  CRVPropertyMapBinary(const CRVPropertyMapBinary& other) : LeafValue(other) {}
  ~CRVPropertyMapBinary() override;
  CRVPropertyMapBinary& operator=(const CRVPropertyMapBinary& other) {
    assignLeaf(other);
    return *this;
  }
  CRVPropertyMapBinary* getPropertyMapBinary() override;
};

class RVCOMMON_EXPORT CRVPropertyMapListOrStruct : public CRVPropertyMap {
 public:
  // A List without children and with an empty name.
  CRVPropertyMapListOrStruct();
  // A Structure when TYPE is Structure, else a List; empty name.
  explicit CRVPropertyMapListOrStruct(EAttributeType type);
  // TYPE as given (unchecked).
  CRVPropertyMapListOrStruct(EAttributeType type, const qvstd::CQVString& name);
  // Deep copy; the parent is not copied.
  CRVPropertyMapListOrStruct(const CRVPropertyMapListOrStruct& other);
  // Deletes every child.
  ~CRVPropertyMapListOrStruct() override;
  // Deep copy: own fields and the children count, then copies of the
  // children (names kept as they are); the parent stays.
  CRVPropertyMapListOrStruct& operator=(const CRVPropertyMapListOrStruct& other);
  CRVPropertyMapListOrStruct* getPropertyMapListOrStruct() override;

  unsigned count() const { return static_cast<unsigned>(m_children.size()); }
  // The child at INDEX; null when INDEX is not below count().
  CRVPropertyMap* operator[](unsigned index) const;
  // Takes the child at INDEX out (later children move up) and hands it to
  // the caller, its parent pointer unchanged; null when out of range.
  CRVPropertyMap* remove(unsigned index);
  // The first child with the whole name NAME (and type TYPE); null when none.
  CRVPropertyMap* find(const qvstd::CQVString& name) const;
  CRVPropertyMap* find(const qvstd::CQVString& name, EAttributeType type) const;
  int findIndex(const qvstd::CQVString& name) const;
  CRVPropertyMap* findAndRemove(const qvstd::CQVString& name);

  // The first child whose name without number equals NAME cut before its
  // first "#" and whose identity value (getStructIdentityValueStr) equals
  // IDENTITY_VALUE; null when none.
  CRVPropertyMap* findSubStruct(const qvstd::CQVString& name, const qvstd::CQVString& identity_name,
                                const qvstd::CQVString& identity_value) const;
  // The identity value of ITEM: the value of its first String,
  // NumberUnsigned or NumberSigned child named IDENTITY_NAME (numbers as
  // signed decimal); empty when ITEM is not a Structure or has no such child.
  const qvstd::CQVString getStructIdentityValueStr(CRVPropertyMap* item, const qvstd::CQVString& identity_name) const;

  // Add a child and take it over; false for a null child (insertAt: also
  // for INDEX above count()).  append and insertAt number List items.
  bool append(CRVPropertyMap* node);
  bool appendWithoutNo(CRVPropertyMap* node);
  bool insertAt(unsigned index, CRVPropertyMap* node);

  // Deletes every child; the children count stays.
  void clear_all();
  unsigned getChildrenCount() const { return m_childrenCount; }
  void setChildrenCount(unsigned count) { m_childrenCount = count; }

  // Derives the state of NODE (this node) from its children, depth first;
  // false for a null node or child.
  static bool refreshState(CRVPropertyMapListOrStruct* node);
  bool refreshState();
  EStateType getAndRefreshState();

  // This node takes STATE; unless it is TemporarilyModified, so does every
  // node below it.
  void setAllNodeState(EStateType state);
  // This node and its direct children take STATE; List and Structure
  // children pass it on with setAllNodeState.
  void setAllNodeStateTM(EStateType state);

 private:
  void appendNoAfterAttrName(CRVPropertyMap* node);

  std::vector<CRVPropertyMap*> m_children;
  std::uint32_t m_childrenCount = 0;
};
