/*
 * Runs property rows and their commit rules against a loaded document without a window. A test
 * calls Open, then Show to fill the list, Edit to open a row's fake editor, Commit to answer it
 * and Reread to see what reached the written text. The rows point at items of the document, so
 * they are dropped before it is replaced or released.
 */
#include "property_fixture.h"

#include "TLEItemHelpers.h"
#include "TLEModelInfo.h"
#include "TLESession.h"

#include <TLCore/TLDocumentProcess.h>
#include <tldevadapter.h>

namespace proptest {

namespace {
constexpr const char* kZ2210 = "1.3.6.1.4.1.297.1.11.93.1.31.1.1.1";

void Collect(TLCore::TLServiceItem* item, std::vector<TLCore::TLServiceItem*>& out) {
  if (!item) return;
  // An item enters the list before its followers, which fixes the order that nth counts in.
  out.push_back(item);
  for (int i = 0; i < item->GetNextServiceItemCount(); ++i) Collect(item->GetNextServiceItem(i), out);
}

std::vector<TLCore::TLServiceItem*> Items(TLCore::TLDirectionsDocument* document) {
  std::vector<TLCore::TLServiceItem*> out;
  TLCore::TLDocumentProcess* process = document ? document->GetDocumentProcess() : nullptr;
  for (int i = 0; process && i < process->GetNextServiceItemCount(); ++i)
    Collect(process->GetNextServiceItem(i), out);
  return out;
}
}  // namespace

void Properties::SetUp() {
  ASSERT_TRUE(TLELoadResourceLibrary());
  // The flag belongs to the session, so an edit in an earlier test could otherwise show up here.
  TLESetModified(false);
}

void Properties::TearDown() {
  list_.ResetContent();
  rows_.Clear();
  TLESetCurrentDocument(nullptr);
  document_ = nullptr;
  TLA_Term();
}

void Properties::Open(const std::string& process, const std::string& setup, const char* model) {
  // The model is chosen before the capabilities are refreshed. A failed ASSERT leaves only this
  // function, so the calling test still goes on.
  ASSERT_EQ(TLA_Init(model ? model : kZ2210), 0);
  ASSERT_TRUE(TLEUpdateCapabilities());
  document_ = flowtest::Load(flowtest::Document(process, setup));
  ASSERT_NE(document_, nullptr);
}

TLCore::TLServiceItem* Properties::Item(int kind, int nth) {
  // The count drops only on items of the right kind: with mail, fax, mail in the flow, nth 1 gives
  // the third item.
  for (TLCore::TLServiceItem* item : Items(document_))
    if (GetItemServiceType(item) == kind && nth-- == 0) return item;
  return nullptr;
}

void Properties::Show(TLCore::TLServiceItem* item, bool detail) {
  list_.ResetContent();
  if (detail)
    rows_.BuildDetail(item, GetItemServiceType(item));
  else
    rows_.BuildSettings(item, GetItemServiceType(item));
  rows_.FillList(list_);
}

bool Properties::Edit(int code, int category) {
  if (category) {
    // Expanding changes the number of rows, so Count is asked again on each turn. A category
    // already open is left alone, as toggling would close it.
    for (int i = 0; i < list_.Count(); ++i) {
      TLEPropertyItem* entry = list_.GetItem(i);
      if (entry->IsCategory() && entry->Code() == category &&
          !static_cast<TLEPropertyItemCategory*>(entry)->IsExpanded())
        list_.ToggleCategory(i);
    }
  }
  // Forgets the editor of an earlier row, so that Commit cannot answer it by mistake.
  list_.last = nullptr;
  for (int i = 0; i < list_.Count(); ++i) {
    TLEPropertyItem* entry = list_.GetItem(i);
    if (entry->IsCategory() || entry->Code() != code) continue;
    // The same code may stand in several categories, so the parent must match too.
    if (category && (!entry->Parent() || entry->Parent()->Code() != category)) continue;
    list_.OnSelChange(i);
    return list_.HasEditor();
  }
  // Separates a missing row, which fails the test, from a row that merely opens no editor.
  ADD_FAILURE() << "no row " << code;
  return false;
}

int Properties::Commit(const TLEPropertyValue& value) {
  if (!list_.last) {
    ADD_FAILURE() << "no editor open";
    return -1;
  }
  list_.last->next = value;
  // Without this flag the fake editor leaves the value it is asked for unchanged.
  list_.last->answer_set = true;
  return list_.OnEditCommit();
}

std::string Properties::Reread(int kind, int attribute, int nth) {
  // The library keeps one document: reading the text back replaces the items
  // the rows point at, so the rows go first.
  list_.ResetContent();
  rows_.Clear();
  std::string text = flowtest::Written(document_);
  document_ = flowtest::Load(text);
  if (!document_) return "<unreadable>";
  TLCore::TLServiceItem* item = Item(kind, nth);
  if (!item) return "<missing>";
  TLCore::TLVariant v;
  if (item->GetAttributeValue(v, static_cast<TLCore::TLOIDs>(attribute), 0) != 0 || v.IsUndefined())
    return "";
  // Keyword values are returned by name, all others as their text.
  return v.GetType() == TLCore::eVtOID ? std::string(v.GetName()) : std::string(static_cast<const char*>(v));
}

TLEPropertyValue Keyword(int keyword) {
  TLEPropertyValue v;
  v.value = TLCore::TLVariant(static_cast<TLCore::TLOIDs>(keyword));
  v.id = keyword;
  v.text = static_cast<const char*>(v.value);
  return v;
}

TLEPropertyValue Text(const std::string& text) {
  TLEPropertyValue v;
  v.text = text;
  v.value = TLCore::TLVariant(text.c_str());
  return v;
}

// Sets only the string number and its text, while Keyword and Text above also fill in the value.
TLEPropertyValue Choice(int string_id) {
  TLEPropertyValue v;
  v.id = string_id;
  v.text = TLELoadString(static_cast<unsigned>(string_id));
  return v;
}

}  // namespace proptest
