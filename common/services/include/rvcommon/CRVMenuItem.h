// CRVMenuItem and CRVMenuItemList: context menus as plain value trees.
//
// Services describe their context menus as items collected in a list; a
// popup item owns a submenu list.  Lists store copies of what they are
// given and delete them; copying an item copies its whole submenu tree.
#pragma once

#include <rvcommon_export.h>

#include <qvstd/CQVString.h>

#include <vector>

class CRVMenuItemList;

class RVCOMMON_EXPORT CRVMenuItem {
 public:
  // 0: no check mark setting; 1: checked (other values show unchecked).
  enum EMenuCheckState : int { MenuNoCheck = 0, MenuChecked = 1 };
  static constexpr unsigned int kNone = ~0u;

  CRVMenuItem();
  // A popup item gets an empty submenu.
  CRVMenuItem(int id, const qvstd::CQVString& caption, bool enabled, bool separator, bool popup,
              EMenuCheckState check);
  CRVMenuItem(const CRVMenuItem& other);
  CRVMenuItem& operator=(const CRVMenuItem& other);
  virtual ~CRVMenuItem();

  int GetID() const { return m_nID; }
  void SetID(int id) { m_nID = id; }
  const qvstd::CQVString GetCaption() const { return m_strCaption; }
  void SetCaption(const qvstd::CQVString& caption) { m_strCaption = caption; }
  bool IsEnable() const { return m_bEnable; }
  void SetEnable(bool on) { m_bEnable = on; }
  EMenuCheckState GetCheckState() const { return m_eCheckState; }
  void SetCheckState(EMenuCheckState state) { m_eCheckState = state; }
  bool IsSeperator() const { return m_bSeperator; }
  void SetSeperator(bool on) { m_bSeperator = on; }
  bool IsPopupMenu() const { return m_bPopup; }
  // True: a new empty submenu (an earlier one is deleted); false: the
  // submenu is deleted.
  void SetPopupMenu(bool on);

  // The submenu operations do nothing on an item that is no popup (false,
  // null or kNone).
  bool Append(const CRVMenuItem& item, CRVMenuItem** stored = nullptr);
  bool InsertAt(unsigned int index, const CRVMenuItem& item, CRVMenuItem** stored = nullptr);
  // Deletes the first direct submenu item with ID.
  bool Remove(int id);
  bool RemoveAt(unsigned int index);
  void RemoveAll();
  // kNone when the item is no popup.
  unsigned int GetCount() const;
  CRVMenuItem* GetAt(unsigned int index) const;
  bool GetAt(unsigned int index, CRVMenuItem& out) const;
  // The index of the first direct submenu item with ID, else kNone.
  unsigned int Find(int id, CRVMenuItem** found = nullptr) const;

 private:
  int m_nID = 0;
  qvstd::CQVString m_strCaption;
  bool m_bEnable = true;
  EMenuCheckState m_eCheckState = MenuNoCheck;
  bool m_bSeperator = false;
  bool m_bPopup = false;
  CRVMenuItemList* m_pSubMenu = nullptr;
};

class RVCOMMON_EXPORT CRVMenuItemList {
 public:
  CRVMenuItemList();
  virtual ~CRVMenuItemList();
  CRVMenuItemList(const CRVMenuItemList&) = delete;
  CRVMenuItemList& operator=(const CRVMenuItemList&) = delete;

  unsigned int GetItemCount() const { return static_cast<unsigned int>(m_items.size()); }
  CRVMenuItem* GetItem(unsigned int index) const;
  bool GetItem(unsigned int index, CRVMenuItem& out) const;
  bool Append(const CRVMenuItem& item, CRVMenuItem** stored = nullptr);
  // False when INDEX is above the count; the count itself appends.
  bool InsertAt(unsigned int index, const CRVMenuItem& item, CRVMenuItem** stored = nullptr);
  bool RemoveAt(unsigned int index);
  void RemoveAll();

 private:
  std::vector<CRVMenuItem*> m_items;
};
