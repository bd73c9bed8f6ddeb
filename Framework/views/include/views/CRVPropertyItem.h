// The attribute items of a device: simple values, lists and structures, and
// their common base (also the base of the device item, CRVServiceTargetItem).
#pragma once

#include "views/CRVItem.h"

#include <rvcommon/CRVAttributeDisplayStyle.h>

#include <cstdint>

class CRVDisplayPropertyMap;
class CRVServiceTargetItem;
class IRVServiceTarget;

class CRVPropertyItem : public CRVItem {
 public:
  // 18: below, equal to or above 0 as this item sorts before, with or after
  // OTHER; 0 here.
  virtual int Compare(CRVPropertyItem* other);
  // 19: the text of the item's edit state ("Original", "Modifying",
  // "Added", "Deleted"), empty for any other state.
  virtual qvstd::CQVString GetStatusText();

  // The attribute name up to, not including, its last "#".
  qvstd::CQVString GetLabel() override;

  // The node name used in attribute paths; list elements carry "#" and an
  // index.
  void SetAttrName(const qvstd::CQVString& name) { m_attrName = name; }
  const qvstd::CQVString& GetAttrName() const { return m_attrName; }
  void SetValueText(const qvstd::CQVString& text) { m_valueText = text; }
  const qvstd::CQVString& GetValueText() const { return m_valueText; }
  void SetDataType(std::int32_t type) { m_dataType = type; }
  std::int32_t GetDataType() const { return m_dataType; }
  void SetDisplayWidth(std::int32_t width) { m_displayWidth = width; }
  std::int32_t GetDisplayWidth() const { return m_displayWidth; }
  // 0 left, 1 right, 2 centre.
  std::int32_t GetAlignment() const { return m_alignment; }
  std::int32_t GetPriority() const { return static_cast<std::int32_t>(m_style.priority); }
  bool IsVisible() const { return m_style.visible; }
  void SetVisible(bool visible) { m_style.visible = visible; }
  const DisplayStyleTag& GetDisplayStyle() const { return m_style; }

  // Display style, attribute name, alignment and width from NODE.
  void SetFromDisplayPropertyMap(CRVDisplayPropertyMap* node);

  // The attribute path of this item: the device item's attribute name (the
  // root node's name), then "/" and the attribute name of every item below
  // it down to this one.  Empty for an item that is not below a device item.
  void GetFullPath(qvstd::CQVString& path);
  // The nearest device item, this item included; null when there is none.
  CRVServiceTargetItem* GetServiceTargetItem();
  // The service target of that item; null when there is none.
  IRVServiceTarget* GetServiceTarget();

 protected:
  explicit CRVPropertyItem(std::int32_t type);

 private:
  qvstd::CQVString m_attrName;
  qvstd::CQVString m_valueText;
  std::int32_t m_dataType = 0;
  DisplayStyleTag m_style;
  std::int32_t m_displayWidth = 36;
  std::int32_t m_alignment = 0;
};

// A scalar attribute; compares by its data type (texts, numbers, times of
// day, dates, dates with times read in the user's locale).
class CRVSimplePropertyItem : public CRVPropertyItem {
 public:
  CRVSimplePropertyItem();
  int Compare(CRVPropertyItem* other) override;
};

// A list attribute; its value is the element count, compared as a number.
class CRVListPropertyItem : public CRVPropertyItem {
 public:
  CRVListPropertyItem();
  int Compare(CRVPropertyItem* other) override;
};

// A structure attribute; structures do not order among themselves.
class CRVStructPropertyItem : public CRVPropertyItem {
 public:
  CRVStructPropertyItem();
  int Compare(CRVPropertyItem* other) override;
};
