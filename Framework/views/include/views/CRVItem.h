// The item tree the main window shows: the root, service categories,
// services, the devices of each service and each device's attributes.  A
// plain in-memory tree without any window: the left pane keeps one node per
// item (its handle is stored in the item), the right pane lists an item's
// children.
//
// An item owns its children; deleting an item deletes its subtree.  Type
// codes: 0 top, 1 category, 2 service, 3 device within a service, 4 simple,
// 5 list and 6 structure attribute; 9 marks a device item to be removed.
//
// The order of the virtual operations is fixed: the seventeen of CRVItem
// below, then Compare and GetStatusText of the attribute items.
#pragma once

#include <qvstd/CQVString.h>

#include <cstdint>
#include <vector>

// The handle of the left pane's node that shows an item; 0 for none.
using RVTreeNodeHandle = std::intptr_t;

class CRVItem {
 public:
  enum EType : std::int32_t {
    kTypeNone = -1,
    kTypeTop = 0,
    kTypeCategory = 1,
    kTypeService = 2,
    kTypeServiceTarget = 3,
    kTypeSimpleProperty = 4,
    kTypeListProperty = 5,
    kTypeStructProperty = 6,
    kTypeRemoved = 9,  // a device item whose service refused a change of its device
  };

  CRVItem();
  CRVItem(const CRVItem&) = delete;
  CRVItem& operator=(const CRVItem&) = delete;

  // 1: "invalid" here; each kind names itself.
  virtual qvstd::CQVString GetLabel();
  // 2, 3
  virtual RVTreeNodeHandle GetTreeItem();
  virtual void SetTreeItem(RVTreeNodeHandle handle);
  // 4: deletes every child; true.
  virtual bool DeleteAllChildren();
  // 5: false for null.
  virtual bool IsChild(CRVItem* item);
  // 6: false when ITEM is this item or one of its direct children; null
  // detaches the parent link only (the former parent keeps listing it).
  virtual bool SetParent(CRVItem* item);
  // 7
  virtual void SetName(const qvstd::CQVString& name);
  // 8: erases the first child equal to ITEM and deletes it; false when ITEM
  // is not a child.
  virtual bool RemoveChild(CRVItem* item);
  // 9: null when INDEX is not below the child count.
  virtual CRVItem* GetChild(unsigned int index);
  // 10: inserts ITEM before the child at INDEX (the count appends); false
  // for null, this item, an index above the count, or an item that is
  // already a child.
  virtual bool InsertChild(unsigned int index, CRVItem* item);
  // 11: appends; false for null, this item or an item already a child.  The
  // child's parent link is the caller's (SetParent).
  virtual bool AddChild(CRVItem* item);
  // 12 .. 16
  virtual std::int32_t GetType();
  virtual CRVItem* GetRoot();
  virtual CRVItem* GetParent();
  virtual qvstd::CQVString GetName();
  virtual int GetChildCount();
  // 17
  virtual ~CRVItem();

  void SetType(std::int32_t type) { m_type = type; }
  // The edit state of an attribute item (CRVDisplayPropertyMap::EStateType).
  void SetState(std::int32_t state) { m_state = state; }
  std::int32_t GetState() const { return m_state; }
  // The labels of this item and of every ancestor, root last, each followed
  // by a backslash.
  qvstd::CQVString GetLabelPath();

 protected:
  explicit CRVItem(std::int32_t type);

 private:
  std::vector<CRVItem*> m_children;
  qvstd::CQVString m_name;
  CRVItem* m_parent = nullptr;
  std::int32_t m_type = kTypeNone;
  std::int32_t m_state = 0;
  RVTreeNodeHandle m_treeItem = 0;
};

// The root of the tree.
class CRVTopItem : public CRVItem {
 public:
  CRVTopItem();
  qvstd::CQVString GetLabel() override;  // "Ravelin"
};

// A group of services (or of further categories).
class CRVCategoryItem : public CRVItem {
 public:
  CRVCategoryItem();
  qvstd::CQVString GetLabel() override;  // its name

  void SetImage(std::int32_t index) { m_image = index; }
  std::int32_t GetImage() const { return m_image; }
  void SetChangedImage(std::int32_t index) { m_changedImage = index; }
  std::int32_t GetChangedImage() const { return m_changedImage; }

 private:
  std::int32_t m_image = -1;
  std::int32_t m_changedImage = -1;
};
