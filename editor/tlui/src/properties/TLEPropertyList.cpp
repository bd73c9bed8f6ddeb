/*
 * Keeps the entries of a property grid as one flat list and carries edits from the open editor to
 * the service item. A selection change ends the editor of the old row and opens one on the new
 * row. CommitEdit then compares what the editor holds with what the row held and hands both to a
 * handler, chosen by the row's code or, failing that, by its value type. Handlers return 1 when
 * the edit is settled and 0 when it was refused. The edited row is held as a pointer and as an
 * index, so code that moves entries must keep the two in step.
 */
#include "TLEPropertyList.h"

#include "TLECertificateValue.h"
#include "TLEInputChecks.h"
#include "TLEItemHelpers.h"
#include "TLEModelInfo.h"
#include "TLESession.h"
#include "TLEPropertyCore.h"

#include <TLCore/TLEditItemDetailInfo.h>
#include <TLCore/TLServiceItem.h>
#include <TLCore/TLServiceItemMeta.h>
#include <TLCore/TLVariant.h>
#include <fd/ui.h>
#include <tldevadapter.h>
#include <tlui/security/TLESignatureSettings.h>

#include <algorithm>
#include <cstdio>

using TLCore::TLOIDs;
using TLCore::TLVariant;

namespace {

using tle_property_core::oid;
using tle_property_core::text_of;
using tle_property_core::number_text;

// Zero is success. Any other core result is converted and logged, and the caller carries on.
void log_core(int rc) {
  if (rc != 0) TLE_LOG_RESULT(TLEConvertCoreResult(rc));
}

// Value, id and text all come from the one keyword, so they cannot disagree.
TLEPropertyValue keyword_value(int keyword) {
  TLEPropertyValue v;
  v.value = TLVariant(oid(keyword));
  v.id = keyword;
  v.text = text_of(v.value);
  return v;
}

// For choices known by a string resource: the string id doubles as the value's id and the raw
// value stays at its default. Tests such as v.id == TLE_STR_FTP therefore do not depend on the
// display language.
TLEPropertyValue string_value(int string_id) {
  TLEPropertyValue v;
  v.id = string_id;
  v.text = TLELoadString(static_cast<unsigned>(string_id));
  return v;
}

}  // namespace

// One flag for the whole process, handed out by reference so that callers can set it. OnEditCommit
// and EndEdit raise it before the commit reads the editor.
bool& TLEReadPasswordText() {
  static bool flag = false;
  return flag;
}

// Tells whether an attribute may be left empty: 70150 and 70200 may not, and 71800 may unless the
// item is a box-out one. CommitText refuses an empty text on this answer, and CommitNumber removes
// the attribute.
bool TLEIsOptionalAttribute(int attribute, int editor_kind) {
  if (attribute == 70150 || attribute == 70200) return false;
  if (attribute == 71800) return editor_kind != TLE_ITEM_BOX_OUT;
  return true;
}

// Builds the form in which a destination is stored: scheme in front, slashes forward and, for ftp,
// a slash at the end. A typed h/in is stored as h/in/ behind the ftp scheme.
std::string TLEStoredDestination(const std::string& typed, bool ftp, const std::string& stored) {
  std::string address;
  if (!ftp) {
    address = "smb:" + typed;
  } else {
    address = typed.find("ftp://") == std::string::npos ? "ftp://" + typed : typed;
    // A password left as the mask stands for the password stored so far.
    std::size_t mask = address.find(std::string(":") + TLE_PASSWORD_MASK + "@");
    if (mask != std::string::npos && stored.rfind("ftp://", 0) == 0) {
      std::string rest = stored.substr(6);
      std::size_t end = rest.find('/');
      // The password runs from the first colon to the last @ before the first slash, so it may
      // contain an @ itself. For u:a@b@h/in, end is 7, at is 5 and colon is 1, which gives the
      // three characters a@b.
      std::size_t at = rest.rfind('@', end);
      std::size_t colon = rest.find(':');
      if (at != std::string::npos && (end == std::string::npos || at < end) &&
          colon != std::string::npos && colon < at)
        address.replace(mask + 1, std::string(TLE_PASSWORD_MASK).size(),
                        rest.substr(colon + 1, at - colon - 1));
    }
  }
  TLEBackslashesToSlashes(address);
  if (ftp && (address.empty() || address.back() != '/')) address += '/';
  return address;
}

// Entries are raw pointers, so neither this nor DeleteEntry frees a row. An open editor is not
// ended here either; the derived window does that in its own destructor.
TLEPropertyList::~TLEPropertyList() = default;

// ---- entries

TLEPropertyItem* TLEPropertyList::GetItem(int index) const {
  // An index off the list, -1 included, gives null, so a selection index can be passed in
  // unchecked.
  return index >= 0 && index < Count() ? entries_[static_cast<std::size_t>(index)] : nullptr;
}

// An index beyond either end is pulled to that end. An insert at or above the edited row moves it
// down: with edit_index_ 3, inserting at 3 makes it 4, while inserting at 4 leaves it alone.
void TLEPropertyList::InsertEntry(int index, TLEPropertyItem* item) {
  index = std::clamp(index, 0, Count());
  entries_.insert(entries_.begin() + index, item);
  if (edit_index_ >= index) ++edit_index_;
  EntriesChanged();
}

void TLEPropertyList::DeleteEntry(int index) {
  if (index < 0 || index >= Count()) return;
  // The editor goes while its row is still listed. DropEditor sets edit_index_ to -1, so the shift
  // below then does nothing.
  if (entries_[static_cast<std::size_t>(index)] == edit_row_) DropEditor();
  entries_.erase(entries_.begin() + index);
  if (edit_index_ > index) --edit_index_;
  EntriesChanged();
}

// Nothing is committed here, and a commit that was put off is dropped with the old entries. Call
// EndEdit first to keep what is being typed.
void TLEPropertyList::SetEntries(const std::vector<TLEPropertyItem*>& entries) {
  DropEditor();
  entries_ = entries;
  commit_pending_ = false;
  EntriesChanged();
}

void TLEPropertyList::ResetContent() {
  DropEditor();
  entries_.clear();
  commit_pending_ = false;
  EntriesChanged();
}

int TLEPropertyList::IndexOf(const TLEPropertyItem* item) const {
  auto it = std::find(entries_.begin(), entries_.end(), item);
  return it == entries_.end() ? -1 : static_cast<int>(it - entries_.begin());
}

// A row also counts as top level when its category is not in this list, as when rows are listed
// without their heading.
bool TLEPropertyList::IsTopLevel(const TLEPropertyItem* entry) const {
  return !entry->Parent() || IndexOf(entry->Parent()) < 0;
}

// edit_row_ can be set without an adapter, for instance while a category heading is selected, so
// both are tested.
bool TLEPropertyList::HasEditor() const { return edit_row_ && edit_row_->Adapter(); }

// Closes the editor without a commit and forgets the row in both forms.
void TLEPropertyList::DropEditor() {
  if (edit_row_) edit_row_->EndEditor();
  edit_row_ = nullptr;
  edit_index_ = -1;
}

// Starts the edit again on the same row; pointer and index stay as they are.
void TLEPropertyList::ReopenEditor() {
  if (edit_row_) edit_row_->BeginEdit(*this);
}

// ---- protocol

void TLEPropertyList::OnSelChange(int index) {
  // Choosing the edited row again commits it and opens its editor anew instead of moving on.
  if (index == edit_index_ && HasEditor()) {
    CommitEdit();
    ReopenEditor();
    return;
  }
  // The commit put off by OnEditKillFocus is made now, before edit_row_ changes. If it is refused,
  // the selection change is given up and the old row stays the edited one. The flag is cleared in
  // both cases, so a refused value is not tried again by the next selection change unless another
  // focus loss sets it.
  if (commit_pending_ && !CommitEdit()) {
    commit_pending_ = false;
    return;
  }
  commit_pending_ = false;
  if (HasEditor()) RepaintValues();
  if (edit_row_) edit_row_->EndEditor();
  edit_row_ = GetItem(index);
  // Pointer and index change together; an index off the list leaves no edited row and -1.
  edit_index_ = edit_row_ ? index : -1;
  if (edit_row_) edit_row_->BeginEdit(*this);
}

// Decides whether a lost focus commits at once or later. If the focus goes nowhere, or to the list
// with the cursor on an entry, a selection change may follow, so the editor is hidden and
// OnSelChange makes the commit. A move to another control, or a click on the empty part of the
// list, commits here. The result is 0 when there was no editor, otherwise 1, even if the commit
// was refused.
int TLEPropertyList::OnEditKillFocus(FocusTarget target, bool cursor_on_entry) {
  if (!HasEditor()) return 0;
  // While ending_ is set by EndEdit, a focus loss to another control is put off as well, so that
  // it does not start a second commit inside the running one.
  if (ending_ || target != FocusTarget::kElsewhere) {
    if (target != FocusTarget::kList || cursor_on_entry) {
      ending_ = false;
      commit_pending_ = true;
      HideEditor();
      TLEReadPasswordText() = true;
      return 1;
    }
  }
  CommitEdit();
  ending_ = false;
  return 1;
}

int TLEPropertyList::OnEditCommit() {
  TLEReadPasswordText() = true;
  return CommitEdit();
}

// Returns 1 also when nothing is being edited, so a caller can take 0 to mean that the user still
// has a refused value to correct.
int TLEPropertyList::EndEdit() {
  if (!HasEditor() || edit_index_ < 0) return 1;
  ending_ = true;
  TLEReadPasswordText() = true;
  return CommitEdit();
}

// ---- categories

void TLEPropertyList::ToggleCategory(int index) {
  // The cast gives null for an ordinary row as well as for an index off the list.
  auto* category = dynamic_cast<TLEPropertyItemCategory*>(GetItem(index));
  if (!category) return;
  // Entries below the heading are about to move, so the editor is closed rather than moved along.
  // No commit is made.
  if (HasEditor()) {
    RepaintValues();
    DropEditor();
  }
  if (!category->IsExpanded()) {
    category->SetExpanded(true);
    int at = index + 1;
    // Visible rows go in right behind the heading in their own order. With the heading at 2 and
    // rows A, hidden B and C, A lands at 3 and C at 4. Inserting into entries_ directly leaves a
    // single EntriesChanged call for the end.
    for (const auto& row : category->Rows()) {
      if (!row->IsVisible()) continue;
      entries_.insert(entries_.begin() + at++, row.get());
      // The switch 77019 may have changed while the rows were out of the list, so the two that
      // depend on it are read again.
      RefreshRetryRow(row.get());
    }
  } else {
    category->SetExpanded(false);
    // The number of entries to take out is counted from the rows' present visibility. A row must
    // therefore not be shown or hidden while its category is open unless entries_ is adjusted too.
    int n = 0;
    for (const auto& row : category->Rows())
      if (row->IsVisible()) ++n;
    int end = std::min(Count(), index + 1 + n);
    entries_.erase(entries_.begin() + index + 1, entries_.begin() + end);
  }
  EntriesChanged();
}

// Asks the categories as well, so a row is found even while its category is collapsed and the row
// is not in entries_. The first match in list order wins.
TLEPropertyItem* TLEPropertyList::FindRow(int code) const {
  for (TLEPropertyItem* entry : entries_) {
    if (!entry->IsCategory() && entry->Code() == code) return entry;
    if (auto* category = dynamic_cast<TLEPropertyItemCategory*>(entry))
      if (TLEPropertyItem* row = category->FindRow(code)) return row;
  }
  return nullptr;
}

TLEPropertyItemCategory* TLEPropertyList::FindCategory(int code) const {
  for (TLEPropertyItem* entry : entries_)
    if (auto* category = dynamic_cast<TLEPropertyItemCategory*>(entry))
      if (category->Code() == code) return category;
  return nullptr;
}

// Sets the rows that carry the code, in categories and outside them, without writing to the item.
// Rows of an open category are reached twice, through the category and as entries, to the same
// effect.
void TLEPropertyList::SetValueByCode(int code, const TLEPropertyValue& value) {
  for (TLEPropertyItem* entry : entries_) {
    if (auto* category = dynamic_cast<TLEPropertyItemCategory*>(entry)) {
      for (const auto& row : category->Rows())
        if (row->Code() == code) row->SetValue(value, false);
    } else if (entry->Code() == code) {
      entry->SetValue(value, false);
    }
  }
}

// ---- dependent settings

void TLEPropertyList::ResetDependent(TLCore::TLServiceItem* item, int attribute) {
  // Attributes not named in the switch are reset to an empty value. For 70112 the keyword depends
  // on the item: 70113 if the signature handler supports it, otherwise 70114.
  TLEPropertyValue v;
  int keyword = 0;
  switch (attribute) {
    case 70112:
      keyword = TLUI::NLogic::TLESignatureHandler(item).IsSupported() ? 70113 : 70114;
      break;
    case 70123: keyword = 70124; break;
    case 70942: keyword = 71351; break;
    default: break;
  }
  if (keyword) v = keyword_value(keyword);
  // The item is reset before the rows are searched, so its attribute is right even when no row
  // shows it.
  if (item) {
    log_core(item->SetAttributeValue(oid(attribute), v.value, 0));
    FindAndRemoveOperatorInput(item, attribute, nullptr, nullptr, nullptr);
  }
  // A row standing on its own settles the matter; the category is looked for only when there is
  // none.
  for (TLEPropertyItem* entry : entries_) {
    if (!entry->IsCategory() && entry->Code() == attribute && IsTopLevel(entry)) {
      entry->SetValue(v, false);
      return;
    }
  }
  if (TLEPropertyItemCategory* category = FindCategory(attribute)) {
    for (const auto& row : category->Rows()) {
      if (row->Code() == attribute) row->SetValue(v, false);
      // The operator input was removed above, so the row has to say no. It stays disabled until
      // EnableEditableRow is called.
      if (row->Code() == TLE_ROW_EDITABLE) {
        row->SetValue(string_value(TLE_STR_NO), false);
        row->SetEnabled(false);
      }
    }
  }
}

void TLEPropertyList::EnableEditableRow(TLCore::TLServiceItem*, int attribute) {
  if (TLEPropertyItemCategory* category = FindCategory(attribute))
    for (const auto& row : category->Rows())
      if (row->Code() == TLE_ROW_EDITABLE) row->SetEnabled(true);
}

void TLEPropertyList::SyncProtocolRow(TLCore::TLServiceItem* item) {
  TLVariant address;
  int rc = item ? item->GetAttributeValue(address, oid(72001), 0) : -1;
  if (rc != 0 && item) log_core(rc);
  TLEPropertyItem* row = FindRow(TLE_ROW_PROTOCOL);
  if (!row) return;
  // The protocol is not stored by itself but read from the front of the address. A missing item, a
  // failed read or any other prefix counts as SMB.
  bool ftp = rc == 0 && text_of(address).rfind("ftp://", 0) == 0;
  row->SetValue(string_value(ftp ? TLE_STR_FTP : TLE_STR_SMB), true);
}

void TLEPropertyList::RefreshRetryRow(TLEPropertyItem* row) {
  if (!row || (row->Code() != 77020 && row->Code() != 77021)) return;
  TLCore::TLServiceItem* item = row->ServiceItem();
  TLVariant on;
  if (!item || item->GetAttributeValue(on, oid(77019), 0) != 0) return;
  // With the switch off the row is blanked, but the numbers in the item are not touched.
  if (text_of(on) == "false") {
    row->SetValue(TLEPropertyValue(), false);
    return;
  }
  TLVariant v;
  log_core(item->GetAttributeValue(v, oid(row->Code()), 0));
  TLEPropertyValue value = row->Value();
  bool write = false;
  // With the switch on, 77020 may not be empty or zero, so the default from the capabilities
  // replaces it, and only then is the item written. Given a default of 3, a stored 0 becomes 3 and
  // is saved, while a stored 5 is just shown.
  if (row->Code() == 77020 && (v.IsUndefined() || static_cast<int>(v) == 0)) {
    TLEAttsInfo caps;
    if (TLEFindAttsInfo(row->GetEditorServiceKind(), 77020, caps)) {
      v = TLVariant(caps.defaultValue);
      write = true;
    }
  }
  value.value = v;
  value.text = text_of(v);
  row->SetValue(value, write);
}

// ---- commit

int TLEPropertyList::Refuse(unsigned string_id, const std::vector<std::string>& inserts) {
  // The id is noted for callers, then the user is told and led back to the edited row. The result
  // is always 0, so a handler can return it as its own.
  last_refusal_ = string_id;
  TLEMessageBox(TLEInsertTexts(TLELoadString(string_id), inserts), fd::ui::MB_ICONEXCLAMATION,
                MessageOwner());
  ReselectEditRow();
  return 0;
}

int TLEPropertyList::RefuseRange(unsigned string_id, int min, int max) {
  last_refusal_ = string_id;
  TLEMessageBox(min, max, "%ld", string_id, fd::ui::MB_ICONEXCLAMATION, MessageOwner());
  ReselectEditRow();
  return 0;
}

int TLEPropertyList::CommitEdit() {
  // With nothing to commit the answer is 1, so closing or moving on is not held up.
  if (!HasEditor() || edit_index_ < 0) return 1;
  TLEPropertyItem* row = GetItem(edit_index_);
  // Index and pointer must name the same row; if they have come apart, nothing is written.
  if (!row || row != edit_row_ || row->IsCategory()) return 1;
  last_refusal_ = 0;
  TLEPropertyValue v, old;
  // v takes what the editor holds now, old what the row held before. Handlers that must act only
  // on a real change compare the two ids.
  row->GetValue(v, true);
  row->GetValue(old, false);
  // Codes with rules of their own come first and skip the checks by value type below, so a handler
  // added here must make its own checks or end in CommitText or CommitNumber.
  switch (row->Code()) {
    case 70002: case 72008: return CommitFaxAccount(row, v);
    case 70003: case 73153: return CommitFaxPassword(row, v);
    case 70100: return CommitFileFormat(row, v, old);
    case 70410: return CommitMessageFile(row, v);
    case 70940: return CommitInputSize(row, v, old);
    case 71200: return CommitColourMode(row, v);
    case 71230: return CommitResolution(row, v);
    case 71420: return CommitMagnification(row, v, old);
    case 72001: return CommitDestination(row, v);
    case 74002: return CommitCertificate(row, v);
    case 77019: return CommitRetrySwitch(row, v);
    case TLE_ROW_PROTOCOL: return CommitProtocol(row, v, old);
    case TLE_ROW_EDITABLE: return CommitOperatorEditable(row, v, old);
    case TLE_ROW_DATA_TYPE: return CommitDataType(row);
    case TLE_ROW_SIZE_TYPE: return CommitSizeType(row, v, old);
    default: break;
  }
  // A value type not listed is accepted without being stored.
  switch (row->ValueType()) {
    case 1: case 4: case 16: case 512: return CommitPlain(row, v);
    case 2: case 32: case 64: return CommitText(row, v);
    case 8: return CommitNumber(row, v);
    case 1024: return CommitShowOnly(row, v);
    default: return 1;
  }
}

// The second argument of SetValue decides whether the item is written as well (true) or only the
// row changes (false).
int TLEPropertyList::CommitPlain(TLEPropertyItem* row, const TLEPropertyValue& v) {
  row->SetValue(v, true);
  return 1;
}

int TLEPropertyList::CommitShowOnly(TLEPropertyItem* row, const TLEPropertyValue& v) {
  TLEPropertyValue shown = v;
  shown.text = text_of(v.value);
  row->SetValue(shown, false);
  Invalidate();
  return 1;
}

// The tests run from emptiness to content to length, and the first one that fails picks the
// message.
int TLEPropertyList::CommitText(TLEPropertyItem* row, const TLEPropertyValue& v) {
  if (v.text.empty() && !TLEIsOptionalAttribute(row->Code(), row->GetEditorServiceKind()))
    return Refuse(1020, {row->Title()});
  if (!IsValidAttributeValue(v.text.c_str(), row->Code())) return Refuse(1021, {row->Title()});
  if (TLEIsLengthOutside(v.text.c_str(), row->Min(), row->Max()))
    return RefuseRange(1002, row->Min(), row->Max());
  return CommitPlain(row, v);
}

int TLEPropertyList::CommitNumber(TLEPropertyItem* row, const TLEPropertyValue& v) {
  // An empty number field arrives as undefined and is turned into -1, which thus doubles as "no
  // value". An optional attribute is then removed from the item; for a required one, -1 goes on to
  // the range check.
  int n = v.value.IsUndefined() ? -1 : static_cast<int>(v.value);
  if (n == -1 && TLEIsOptionalAttribute(row->Code(), row->GetEditorServiceKind())) {
    if (TLCore::TLServiceItem* item = row->ServiceItem())
      log_core(item->RemoveAttributeValue(oid(row->Code())));
    // The attribute has just been removed, so the row is cleared without writing.
    row->SetValue(TLEPropertyValue(), false);
    return 1;
  }
  if (TLEIsValueOutside(n, row->Min(), row->Max())) return RefuseRange(1005, row->Min(), row->Max());
  TLEPropertyValue stored = v;
  stored.text = number_text(n);
  stored.value = TLVariant(n);
  // These two attributes are stored as text, so the number is converted before it is written.
  if (row->Code() == 71800 || row->Code() == 73150)
    stored.value = TLVariant(TLENumberToText(n).c_str());
  return CommitPlain(row, stored);
}

// In a fax item the account may not be emptied while a password is stored under 73153. Other kinds
// follow the plain text rules.
int TLEPropertyList::CommitFaxAccount(TLEPropertyItem* row, const TLEPropertyValue& v) {
  if (row->GetEditorServiceKind() != TLE_ITEM_FAX) return CommitText(row, v);
  TLVariant password;
  TLCore::TLServiceItem* item = row->ServiceItem();
  if (v.text.empty() && item && item->GetAttributeValue(password, oid(73153), 0) == 0 &&
      !text_of(password).empty())
    return Refuse(1020, {row->Title()});
  return CommitPlain(row, v);
}

int TLEPropertyList::CommitFaxPassword(TLEPropertyItem* row, const TLEPropertyValue& v) {
  if (row->GetEditorServiceKind() != TLE_ITEM_FAX) return CommitText(row, v);
  // A fax password is either empty or exactly Max() characters long: with a maximum of 20, 19 are
  // refused.
  if (!v.text.empty() && static_cast<int>(v.text.size()) != row->Max())
    return Refuse(1021, {row->Title()});
  return CommitPlain(row, v);
}

int TLEPropertyList::CommitDestination(TLEPropertyItem* row, const TLEPropertyValue& v) {
  if (v.text.empty()) return Refuse(1020, {row->Title()});
  if (TLEIsLengthOutside(v.text.c_str(), row->Min(), row->Max()))
    return RefuseRange(1002, row->Min(), row->Max());
  TLCore::TLServiceItem* item = row->ServiceItem();
  TLVariant stored;
  // Read before anything is written, since it supplies a password left masked and, without a
  // protocol row, the protocol too.
  if (item) log_core(item->GetAttributeValue(stored, oid(72001), 0));
  TLEPropertyItem* protocol = FindRow(TLE_ROW_PROTOCOL);
  bool ftp = protocol ? protocol->Value().id == TLE_STR_FTP
                      : text_of(stored).rfind("ftp://", 0) == 0;
  // The ftp check parses this finished address, with the password back in place, and discards the
  // parts. The SMB check looks at the typed text, because the stored form is no longer a UNC path.
  std::string address = TLEStoredDestination(v.text, ftp, text_of(stored));
  if (ftp) {
    std::string path, host, user, password;
    int port = 0;
    if (!ParseFtpUrl(address.c_str(), path, host, user, password, port))
      return Refuse(1021, {row->Title()});
  } else if (!IsValidUncPath(v.text.c_str())) {
    return Refuse(1021, {row->Title()});
  }
  // The row keeps the stored form; it shows it without the scheme and with
  // any ftp password masked.
  TLEPropertyValue out = v;
  out.text = address;
  out.value = TLVariant(address.c_str());
  return CommitPlain(row, out);
}

int TLEPropertyList::CommitProtocol(TLEPropertyItem* row, const TLEPropertyValue& v,
                                    const TLEPropertyValue& old) {
  // Choosing the same protocol again must not wipe the destination.
  if (v.id == old.id) return 1;
  row->SetValue(v, false);
  bool ftp = v.id == TLE_STR_FTP;
  // An address for one protocol is of no use to the other, so it is cleared, and the editor
  // changes to a plain field for ftp or a field with a button for SMB.
  if (TLEPropertyItem* destination = FindRow(72001)) {
    destination->SetSubKind(ftp ? TLE_SUB_EDIT : TLE_SUB_EDIT_BUTTON);
    destination->SetValue(TLEPropertyValue(), false);
  }
  if (TLCore::TLServiceItem* item = row->ServiceItem()) {
    // The bare scheme is enough for SyncProtocolRow to recognise the protocol later.
    log_core(item->SetAttributeValue(oid(72001), TLVariant(ftp ? "ftp://" : "smb:"), 0));
    if (TLCore::TLAttributeMeta* meta =
            item->GetMeta() ? item->GetMeta()->GetAttribute(oid(72001)) : nullptr) {
      TLCore::TLEditItemDetailInfo& input = item->GetEditItemDetailInfo(meta);
      if (input.GetType() != TLCore::TLEditItemDetailInfo::eUnknownItem)
        log_core(input.SetDestinationType(ftp ? 5 : 6));
    }
  }
  Invalidate();
  return 1;
}

int TLEPropertyList::CommitCertificate(TLEPropertyItem* row, const TLEPropertyValue& v) {
  std::string path = text_of(v.value);
  if (path.empty()) path = v.text;
  // After a successful commit the row's value holds Base64 and changed is false. This test keeps a
  // later commit of the row from taking that Base64 for a file path.
  if (path.empty() || !v.changed) return 1;
  BinaryFileIn file(path.c_str());
  // Refusals differ by cause: 1033 for denied access, 1034 for a file that is unreadable, empty or
  // not a usable certificate file, and 1035 for one that was read but is not usable here.
  if (file.error() == BinaryFileIn::eAccessDenied) return Refuse(1033);
  if (file.error() != BinaryFileIn::eNone || file.size() <= 0) return Refuse(1034);
  TLECertificateFileValue certificate(file.data(), static_cast<std::size_t>(file.size()));
  if (certificate.status == TLECertificateFileValue::eNotUsable) return Refuse(1034);
  if (!certificate.usable) return Refuse(1035);
  if (TLCore::TLServiceItem* item = row->ServiceItem())
    log_core(item->SetAttributeValue(oid(74002), TLVariant(certificate.base64.c_str()), 0));
  TLEPropertyValue shown = v;
  shown.text = TLELoadString(TLE_STR_FILE_SET);
  shown.value = TLVariant(certificate.base64.c_str());
  shown.changed = false;
  row->SetValue(shown, false);
  Invalidate();
  return 1;
}

int TLEPropertyList::CommitRetrySwitch(TLEPropertyItem* row, const TLEPropertyValue& v) {
  TLEPropertyValue accepted = v;
  row->SetValue(accepted, true);
  TLCore::TLServiceItem* item = row->ServiceItem();
  bool off = text_of(v.value) == "false";
  for (TLEPropertyItem* entry : entries_) {
    // Rows of a collapsed category are not in entries_; ToggleCategory refreshes them when it
    // opens.
    if (entry->IsCategory() || (entry->Code() != 77020 && entry->Code() != 77021)) continue;
    TLCore::TLServiceItem* owner = entry->ServiceItem() ? entry->ServiceItem() : item;
    if (!owner) continue;
    TLVariant value;
    log_core(owner->GetAttributeValue(value, oid(entry->Code()), 0));
    TLEAttsInfo caps;
    bool has_caps = TLEFindAttsInfo(entry->GetEditorServiceKind(), entry->Code(), caps);
    if (!off) {
      // Same rule as in RefreshRetryRow. Switching off stores 0, so switching on again brings back
      // the default, not the number used before.
      if (entry->Code() == 77020 && (value.IsUndefined() || static_cast<int>(value) == 0) && has_caps)
        value = TLVariant(caps.defaultValue);
      TLEPropertyValue shown = entry->Value();
      shown.value = value;
      shown.text = text_of(value);
      entry->SetValue(shown, true);
    } else {
      // Off means 0 for 77020, and the default for 77021 where one is known. The rows are then
      // blanked without writing, so these values stay in the item.
      if (entry->Code() == 77020)
        log_core(owner->SetAttributeValue(oid(77020), TLVariant(0), 0));
      else if (has_caps)
        log_core(owner->SetAttributeValue(oid(77021), TLVariant(caps.defaultValue), 0));
      entry->SetValue(TLEPropertyValue(), false);
    }
  }
  Invalidate();
  return 1;
}

int TLEPropertyList::CommitSizeType(TLEPropertyItem* row, const TLEPropertyValue& v,
                                    const TLEPropertyValue& old) {
  if (!HasEditor()) return 0;
  if (v.id == old.id) return 1;
  row->SetValue(string_value(v.id), false);
  // A size is either measured (type 128) or a keyword (type 1).
  SetSizeType(row->Parent(), v.id == TLE_STR_CUSTOM_SIZE ? 128 : 1);
  Invalidate();
  return 1;
}

void TLEPropertyList::SetSizeType(TLEPropertyItemCategory* category, int type) {
  TLECategoryRows rows = GetCategoryRows(category);
  if (!rows.value) return;
  TLCore::TLServiceItem* item = rows.value->ServiceItem();
  TLEPropertyValue v;
  // The new form starts from a fixed value, 15 by 15 or keyword 70901, since the old value does
  // not fit the new type.
  if (type == 128) {
    v.value = TLVariant(15, 15);
    GetInputMediumSizeText(v.value, v.text);
  } else {
    v = keyword_value(70901);
  }
  if (item) WriteInputMediumSize(item, type, v.value);
  rows.value->SetValueType(type);
  rows.value->SetValue(v, false);
  if (rows.dataType) {
    TLEPropertyValue name;
    GetValueTypeName(type, name.text);
    rows.dataType->SetValue(name, false);
    rows.dataType->SetValueType(type);
  }
}

// The detail rows are set up anew for the chosen type, so the editor is reopened over them.
int TLEPropertyList::CommitDataType(TLEPropertyItem* row) {
  InitDetailCategory(row->Parent(), true);
  RedrawWithEditor();
  return 1;
}

void TLEPropertyList::RemoveOperatorInput(TLEPropertyItemCategory* category) {
  TLECategoryRows rows = GetCategoryRows(category);
  if (!rows.value) return;
  // The input goes first, then the value row returns to its capabilities. The data type and range
  // rows described the input, so they have to follow.
  FindAndRemoveOperatorInput(rows.value->ServiceItem(), rows.attribute, nullptr, nullptr, nullptr);
  int kind = rows.value->GetEditorServiceKind();
  ResetToCapabilities(kind, rows.attribute, rows.value);
  TLEAttsInfo caps;
  if (!TLEFindAttsInfo(kind, rows.attribute, caps)) return;
  if (rows.dataType) {
    TLEPropertyValue name;
    GetValueTypeName(caps.type, name.text);
    rows.dataType->SetValue(name, false);
    rows.dataType->SetValueType(caps.type);
  }
  if (rows.range) {
    TLEPropertyValue range;
    range.text = TLEInsertTexts(TLELoadString(2069),
                                {number_text(caps.minimum), number_text(caps.maximum)});
    rows.range->SetValue(range, false);
  }
}

int TLEPropertyList::CommitOperatorEditable(TLEPropertyItem* row, const TLEPropertyValue& v,
                                            const TLEPropertyValue& old) {
  if (v.id == old.id) return 1;
  TLEPropertyItemCategory* category = row->Parent();
  if (v.id == TLE_STR_NO) {
    RemoveOperatorInput(category);
  } else if (v.id == TLE_STR_YES) {
    // Counted before creating: with 29 inputs a thirtieth can be added, with 30 the request is
    // refused and the row returns to its old choice.
    if (TLECountOperatorInputs() >= 30) {
      last_refusal_ = 57348;
      TLEMessageBox(57348, fd::ui::MB_ICONEXCLAMATION, MessageOwner());
      row->SetValue(old, true);
      RedrawWithEditor();
      ReselectEditRow();
      return 0;
    }
    // A failed creation restores the old choice but leaves last_refusal_ at 0.
    if (!CreateOperatorInput(category)) {
      row->SetValue(old, true);
      RedrawWithEditor();
      return 0;
    }
    InitDetailCategory(category, true);
  }
  // The row takes the new choice only once the operator input has really been added or removed.
  row->SetValue(string_value(v.id), false);
  RedrawWithEditor();
  return 1;
}
