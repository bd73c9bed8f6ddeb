// The property list without its window: the entries (non-owning pointers to
// rows and categories, in display order), the row being edited, expanding
// and collapsing categories, the selection-change and focus-loss protocol,
// and the commit rules that check an edited value, write it into the service
// item and adjust the settings that depend on it.
//
// The window (TLEPropertyListCtrl) derives from it and fills in the hooks:
// repainting, re-creating the editor and re-selecting the edited row.
#pragma once

#include <tlui_export.h>

#include "TLEPropertyItem.h"

#include <string>
#include <vector>

class QWidget;
namespace TLCore {
class TLServiceItem;
}

// Set whenever a password editor's text may have changed; cleared when a
// password editor's text is read.
TLUI_EXPORT bool& TLEReadPasswordText();

class TLUI_EXPORT TLEPropertyList : public TLEEditorFactory {
 public:
  TLEPropertyList() = default;
  ~TLEPropertyList() override;

  // ---- entries
  int Count() const { return static_cast<int>(entries_.size()); }
  // The entry at INDEX; null outside 0..Count()-1.
  TLEPropertyItem* GetItem(int index) const;
  void InsertEntry(int index, TLEPropertyItem* item);
  void AppendEntry(TLEPropertyItem* item) { InsertEntry(Count(), item); }
  void DeleteEntry(int index);
  // Drops the editor and shows ENTRIES instead of the current ones.
  void SetEntries(const std::vector<TLEPropertyItem*>& entries);
  // Drops the editor and every entry.
  void ResetContent();
  int IndexOf(const TLEPropertyItem* item) const;
  // Not a row of a category shown in the list.
  bool IsTopLevel(const TLEPropertyItem* entry) const;

  // ---- editing state
  int EditIndex() const { return edit_index_; }
  bool HasEditor() const;
  bool CommitPending() const { return commit_pending_; }
  // Opens the editor of entry INDEX as a selection change does (with the
  // pending commit first).
  void OnSelChange(int index);
  // Where the focus went when an editor lost it.
  enum class FocusTarget { kNowhere, kList, kElsewhere };
  // An editor lost the focus without an ending key; CURSOR_ON_ENTRY whether
  // the mouse lies on one of the entries.  1 handled, 0 no editor.
  int OnEditKillFocus(FocusTarget target, bool cursor_on_entry);
  // An editor asks to commit (a key, a choice, a dialog's OK).
  int OnEditCommit();
  // The view leaves: 1 when nothing is pending or the pending edit was
  // accepted, 0 when refused.
  int EndEdit();
  // 1 accepted (or nothing to commit), 0 refused.
  int CommitEdit();

  // ---- categories
  void ToggleCategory(int index);
  // VALUE (no write-back) on every entry and category row with CODE.
  void SetValueByCode(int code, const TLEPropertyValue& value);

  // ---- dependent settings
  void ResetDependent(TLCore::TLServiceItem* item, int attribute);
  void EnableEditableRow(TLCore::TLServiceItem* item, int attribute);
  void SyncProtocolRow(TLCore::TLServiceItem* item);
  void RefreshRetryRow(TLEPropertyItem* row);

  // The last message a refusal showed (0 none): for the views and tests.
  unsigned LastRefusal() const { return last_refusal_; }

 protected:
  // Hooks of the window (nothing without one).
  virtual void Invalidate() {}
  // Hides the editor, repaints the value cells, re-creates the editor.
  virtual void RedrawWithEditor() {}
  // Selects the edited entry again and re-creates its editor (when the list
  // has the focus).
  virtual void ReselectEditRow() {}
  // Hides the editor (it lost the focus; the commit waits).
  virtual void HideEditor() {}
  // The value cells were repainted (an editor is being replaced).
  virtual void RepaintValues() {}
  // The entries changed (inserted or deleted at INDEX).
  virtual void EntriesChanged() {}
  // Whether a colour mode of Grayscale limits the resolution (a function of
  // the selected device models).
  virtual bool GrayscaleLimitsResolution();
  // The owner of message boxes.
  virtual QWidget* MessageOwner() { return nullptr; }
  // The editor of ROW (no editor by default).
  std::unique_ptr<TLEEditAdapter> CreateEditor(const TLEEditorRequest&, TLEPropertyItem&) override {
    return nullptr;
  }
  // Re-creates the editor of the edited entry.
  void ReopenEditor();
  void DropEditor();

 private:
  int Refuse(unsigned string_id, const std::vector<std::string>& inserts = {});
  int RefuseRange(unsigned string_id, int min, int max);
  TLEPropertyItem* FindRow(int code) const;  // top level and inside categories
  TLEPropertyItemCategory* FindCategory(int code) const;

  int CommitPlain(TLEPropertyItem* row, const TLEPropertyValue& v);
  int CommitShowOnly(TLEPropertyItem* row, const TLEPropertyValue& v);
  int CommitText(TLEPropertyItem* row, const TLEPropertyValue& v);
  int CommitNumber(TLEPropertyItem* row, const TLEPropertyValue& v);
  int CommitFaxAccount(TLEPropertyItem* row, const TLEPropertyValue& v);
  int CommitFaxPassword(TLEPropertyItem* row, const TLEPropertyValue& v);
  int CommitDestination(TLEPropertyItem* row, const TLEPropertyValue& v);
  int CommitProtocol(TLEPropertyItem* row, const TLEPropertyValue& v, const TLEPropertyValue& old);
  int CommitCertificate(TLEPropertyItem* row, const TLEPropertyValue& v);
  int CommitMessageFile(TLEPropertyItem* row, const TLEPropertyValue& v);
  int CommitFileFormat(TLEPropertyItem* row, const TLEPropertyValue& v, const TLEPropertyValue& old);
  int CommitColourMode(TLEPropertyItem* row, const TLEPropertyValue& v);
  int CommitResolution(TLEPropertyItem* row, const TLEPropertyValue& v);
  int CommitInputSize(TLEPropertyItem* row, const TLEPropertyValue& v, const TLEPropertyValue& old);
  int CommitMagnification(TLEPropertyItem* row, const TLEPropertyValue& v,
                          const TLEPropertyValue& old);
  int CommitRetrySwitch(TLEPropertyItem* row, const TLEPropertyValue& v);
  int CommitSizeType(TLEPropertyItem* row, const TLEPropertyValue& v, const TLEPropertyValue& old);
  int CommitDataType(TLEPropertyItem* row);
  int CommitOperatorEditable(TLEPropertyItem* row, const TLEPropertyValue& v,
                             const TLEPropertyValue& old);
  bool CreateOperatorInput(TLEPropertyItemCategory* category);
  void RemoveOperatorInput(TLEPropertyItemCategory* category);
  void SetSizeType(TLEPropertyItemCategory* category, int type);

  std::vector<TLEPropertyItem*> entries_;
  int edit_index_ = -1;
  TLEPropertyItem* edit_row_ = nullptr;
  bool commit_pending_ = false;
  bool ending_ = false;
  unsigned last_refusal_ = 0;
};

// Whether an empty value of ATTRIBUTE may be stored for an item of EDITOR_KIND.
TLUI_EXPORT bool TLEIsOptionalAttribute(int attribute, int editor_kind);
// The address a typed destination is stored as.  STORED the address held so
// far: an ftp password left as the mask keeps its stored password.
TLUI_EXPORT std::string TLEStoredDestination(const std::string& typed, bool ftp,
                                            const std::string& stored);
