// Rows and commit rules without windows: a property list whose editors are
// fakes that hand back the value a test gives, and a fixture that opens a
// document of service snippets with a device model selected.
#pragma once

#include "TLEAttributeRows.h"
#include "TLEPropertyList.h"
#include "flow_fixture.h"

#include <TLCore/TLDirectionsDocument.h>
#include <TLCore/TLServiceItem.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace proptest {

// An editor that remembers what it was given and answers NEXT when read.
struct FakeEditor : TLEEditAdapter {
  TLEEditorRequest request;
  TLEPropertyValue shown;
  TLEChoiceList choices;
  bool enabled = true;
  bool answer_set = false;
  TLEPropertyValue next;
  void GetValue(TLEPropertyValue& out) override {
    if (answer_set) out = next;
  }
  void SetValue(const TLEPropertyValue& value) override { shown = value; }
  void SetChoices(const TLEChoiceList& c) override { choices = c; }
  void SetEnabled(bool on) override { enabled = on; }
};

class FakeList : public TLEPropertyList {
 public:
  std::unique_ptr<TLEEditAdapter> CreateEditor(const TLEEditorRequest& request,
                                               TLEPropertyItem&) override {
    auto editor = std::make_unique<FakeEditor>();
    editor->request = request;
    last = editor.get();
    return editor;
  }
  bool GrayscaleLimitsResolution() override { return grayscale_rule; }
  void ReselectEditRow() override { ++reselects; }
  void RedrawWithEditor() override { ++redraws; }

  FakeEditor* last = nullptr;
  bool grayscale_rule = false;
  int reselects = 0;
  int redraws = 0;
};

class Properties : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  // Opens PROCESS (and SETUP) with model OID selected.
  void Open(const std::string& process, const std::string& setup = "",
            const char* model = nullptr);
  // The Nth service item of editor kind KIND, depth first.
  TLCore::TLServiceItem* Item(int kind, int nth = 0);
  // Builds the settings (or, with DETAIL, the operator-input) rows of ITEM
  // into the list.
  void Show(TLCore::TLServiceItem* item, bool detail = false);
  // Opens the editor of the entry with CODE (inside categories: expands the
  // category of CATEGORY first); false when it opens none.
  bool Edit(int code, int category = 0);
  // Commits VALUE as the open editor's answer.
  int Commit(const TLEPropertyValue& value);
  // The document written and read back (the rows are dropped): first value
  // of ATTRIBUTE of the Nth item of KIND as text ("" none).
  std::string Reread(int kind, int attribute, int nth = 0);

  TLCore::TLDirectionsDocument* document_ = nullptr;
  TLEAttributeRows rows_;
  FakeList list_;
};

TLEPropertyValue Keyword(int keyword);
TLEPropertyValue Text(const std::string& text);
TLEPropertyValue Choice(int string_id);

}  // namespace proptest
