// CRVAttributeDisplayStyle: how a service shows the attributes of its
// service targets (caption, order, width, alignment, visibility, wording of
// Boolean values).
//
// One node per attribute, nested like the property map whose nodes it
// describes: a node's attribute name matches the name of the property-map
// node at the same place (list items by their name without number).  A node
// owns its children; the parent pointer is not owned.  Copies are deep.
// Nothing here locks, logs or throws.
#pragma once

#include <rvcommon_export.h>

#include <qvstd/CQVString.h>

#include <cstdint>
#include <vector>

// Alignment of a shown value.
enum EAlignmentType : int {
  kAlignLeft = 0,
  kAlignRight = 1,
  kAlignCenter = 2,
};

// The display settings of one attribute; also held by every display node.
struct DisplayStyleTag {
  std::uint32_t index = 0;  // the attribute's number within its parent
  qvstd::CQVString displayName;
  std::uint32_t maxDisplayLength = 0;
  EAlignmentType alignment = kAlignLeft;
  bool visible = false;
  std::uint32_t priority = 0;  // smaller first among siblings
  bool valueSharing = false;   // kept in files and copies only
  bool valueMapping = false;   // kept in files and copies only
  bool displayAsIdentify = false;  // an identity column: kept even when hidden
};

class RVCOMMON_EXPORT CRVAttributeDisplayStyle {
 public:
  // The kind of an attribute's value and how it is worded.
  enum EAttributeType : int {
    ADSString = 1,
    ADSBoolean = 2,
    ADSBoolean01 = 3,
    ADSBoolean02 = 4,
    ADSBoolean03 = 5,
    ADSBoolean04 = 6,
    ADSBoolean05 = 7,
    ADSBoolean06 = 8,
    ADSBoolean07 = 9,
    ADSBoolean08 = 10,
    ADSBoolean09 = 11,
    ADSBoolean10 = 12,
    ADSNumberSigned = 13,
    ADSNumberUnsigned = 14,
    ADSBinary = 15,
    ADSList = 16,
    ADSStructure = 17,
    ADSDate = 18,
    ADSTime = 19,
    ADSDateTime = 20,
  };

  // Empty names, no children, no parent.
  CRVAttributeDisplayStyle();
  explicit CRVAttributeDisplayStyle(const qvstd::CQVString& name);
  // Deep copy; the copy has no parent.
  CRVAttributeDisplayStyle(const CRVAttributeDisplayStyle& other);
  // Destroys the whole subtree.
  virtual ~CRVAttributeDisplayStyle();

  // Copies name, type and display settings, then replaces every child by a
  // deep copy of the source's children in their order; the parent stays.
  CRVAttributeDisplayStyle& operator=(const CRVAttributeDisplayStyle& other);
  // Equal names and child counts and, when there are children, equal first
  // children by the same test.  Display settings are not compared.
  bool operator==(const CRVAttributeDisplayStyle& other) const;

  // The child at INDEX; null when INDEX is not below count().
  CRVAttributeDisplayStyle* operator[](unsigned index) const;
  unsigned count() const { return static_cast<unsigned>(m_children.size()); }
  // Takes CHILD over and makes this node its parent; false for a null child.
  bool append(CRVAttributeDisplayStyle* child);
  // The same before the child at INDEX (at the end for count()); false when
  // INDEX is above count().
  bool insertAt(unsigned index, CRVAttributeDisplayStyle* child);
  // Detaches and hands over the child at INDEX (its parent field unchanged);
  // null when out of range.
  CRVAttributeDisplayStyle* remove(unsigned index);
  // The first child named exactly NAME; null when none.
  CRVAttributeDisplayStyle* find(const qvstd::CQVString& name) const;
  CRVAttributeDisplayStyle* findAndRemove(const qvstd::CQVString& name);
  int findIndex(const qvstd::CQVString& name) const;
  // Destroys every child.
  void clear();

  // The node at the "/"-separated PATH of attribute names whose first part
  // is this node's (NODE's) own name; null when there is none.
  CRVAttributeDisplayStyle* getNodeByPath(const qvstd::CQVString& path);
  static CRVAttributeDisplayStyle* getNodeByPath(CRVAttributeDisplayStyle* node, const qvstd::CQVString& path);

  qvstd::CQVString getIndexString() const;
  // Indices ("0-3-5") and names ("Root/Net/Port") from the root down.
  qvstd::CQVString getFullIndexString() const;
  qvstd::CQVString getFullPath() const;

  // Sorts every child list of the subtree by ascending priority (not
  // stable); true.
  bool sortByPriority();
  static bool sortPriority(const CRVAttributeDisplayStyle* const& a, const CRVAttributeDisplayStyle* const& b);

  qvstd::CQVString getAttrName() const { return m_attrName; }
  void setAttrName(const qvstd::CQVString& name) { m_attrName = name; }
  EAttributeType getAttrType() const { return m_attrType; }
  void setAttrType(EAttributeType type) { m_attrType = type; }
  const DisplayStyleTag& getDisplayStyle() const { return m_style; }
  std::uint32_t getIndex() const { return m_style.index; }
  void setIndex(std::uint32_t index) { m_style.index = index; }
  qvstd::CQVString& getDisplayName() { return m_style.displayName; }
  const qvstd::CQVString& getDisplayName() const { return m_style.displayName; }
  void setDisplayName(const qvstd::CQVString& name) { m_style.displayName = name; }
  std::uint32_t getMaxDisplayLength() const { return m_style.maxDisplayLength; }
  void setMaxDisplayLength(std::uint32_t length) { m_style.maxDisplayLength = length; }
  EAlignmentType getAlignment() const { return m_style.alignment; }
  void setAlignment(EAlignmentType alignment) { m_style.alignment = alignment; }
  bool getVisible() const { return m_style.visible; }
  void setVisible(bool visible) { m_style.visible = visible; }
  std::uint32_t getPriority() const { return m_style.priority; }
  void setPriority(std::uint32_t priority) { m_style.priority = priority; }
  bool getValueSharing() const { return m_style.valueSharing; }
  void setValueSharing(bool on) { m_style.valueSharing = on; }
  bool getValueMapping() const { return m_style.valueMapping; }
  void setValueMapping(bool on) { m_style.valueMapping = on; }
  bool getAsIdentify() const { return m_style.displayAsIdentify; }
  void setAsIdentify(bool on) { m_style.displayAsIdentify = on; }
  CRVAttributeDisplayStyle* getParent() const { return m_parent; }
  void setParent(CRVAttributeDisplayStyle* parent) { m_parent = parent; }

 private:
  qvstd::CQVString m_attrName;
  std::vector<CRVAttributeDisplayStyle*> m_children;
  EAttributeType m_attrType = ADSString;
  DisplayStyleTag m_style;
  CRVAttributeDisplayStyle* m_parent = nullptr;
};
