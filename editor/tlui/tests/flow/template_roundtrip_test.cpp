// What the editor saves it opens again as it was: for both series, every
// installed starter and every value a capability row of its steps offers
// (each candidate keyword, each on/off state, and a plain number where the
// row takes numbers), set on the shown step, saved, and opened again as the
// editor opens it, with the step shown and not shown.  The value shown, the
// entry the row's list selects, the check against the device models and the
// setting's consistency check come out as they did before the save.
#include "TLEFlowCheckTree.h"
#include "TLEFlowController.h"
#include "TLEFrame.h"
#include "TLEModelInfo.h"
#include "TLESession.h"
#include "TLESetupWizard.h"
#include "flow_fixture.h"
#include "property_fixture.h"

#include <TLCore/TLDocumentProcess.h>
#include <fd/testsupport.h>
#include <fd/ui_test_seam.h>
#include <gtest/gtest.h>
#include <tldevadapter.h>

#include <algorithm>
#include <iterator>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace {

using namespace flowtest;

constexpr struct {
  const char* name;
  const char* oid;
} kSeries[] = {
    {"Z2210", "1.3.6.1.4.1.297.1.11.93.1.31.1.1.1"},
    {"Z3340", "1.3.6.1.4.1.297.1.11.93.1.31.2.1.1"},
};

// Settings left out, with the reason: the mail's protection is set in its
// settings dialogs together with keys and certificates and made whole on
// saving (S/MIME without a certificate becomes None); the security tests
// make its round trip.
constexpr int kLeftOut[] = {70112, 70123, 74003};

// Settings a value needs beside it before the template can be saved: a
// magnification of Auto asks for an output size.
constexpr struct {
  int attribute, keyword, companion, companion_keyword;
} kCompanions[] = {{71420, 71330, 70942, 71353}};

// What the editor shows and checks of one setting.
struct Seen {
  std::string text;     // the value cell
  int type = 0;         // the row's value type
  int id = 0;           // the entry its list selects
  bool listed = false;  // the row's list holds that entry
  std::string device;   // CheckAgainstDevice: "" passed, else its message
  bool consistent = false;
  bool operator==(const Seen&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Seen& s) {
  return out << "\"" << s.text << "\" type " << s.type << " id " << s.id
             << (s.listed ? " listed" : " not listed") << ", device "
             << (s.device.empty() ? "passed" : "\"" + s.device + "\"")
             << (s.consistent ? ", consistent" : ", inconsistent");
}

// The values the row of ATTRIBUTE offers, as its editor hands them back.
std::vector<TLEPropertyValue> Offered(const TLEPropertyItem& row, const TLEAttsInfo& caps) {
  std::vector<TLEPropertyValue> out;
  if (caps.type == 1 || caps.type == 512)
    for (const TLEPropertyValue& choice : row.Choices())
      out.push_back(ComboEntryValue(choice.text, choice.id, caps.type));
  if (caps.type == 8 || (caps.types & 8)) {
    // A number within the limits that no keyword of the row names.
    int number = (caps.minimum + caps.maximum) / 2;
    int keyword = 0;
    while (TLEListedKeywordOf(caps, TLCore::TLVariant(number), keyword)) ++number;
    out.push_back(SpinValue(number));
  }
  return out;
}

// One editor session on one document: the flow built as the editor builds
// it and the settings page of a step.
class Session {
 public:
  ~Session() { Close(); }
  void Close() {
    list_.ResetContent();
    rows_.Clear();
    flow_.reset();
  }
  bool Open(const std::string& text) {
    Close();
    document_ = Load(text);
    flow_ = std::make_unique<TLEFlowController>(&frame_);
    return document_ && flow_->BuildFromDocument(document_);
  }
  int Steps() const { return static_cast<int>(flow_->GetTabOrder().size()); }
  TLEFlowNode* Node(int index) const { return flow_->GetTabOrder()[index]; }
  // The settings page of the step at INDEX; the row of ATTRIBUTE.
  TLEPropertyItem* Show(int index, int attribute) {
    list_.ResetContent();
    rows_.BuildSettings(Node(index)->GetItem(), Node(index)->GetKind());
    rows_.FillList(list_);
    return rows_.Find(attribute);
  }
  // The checks, before or after the step is shown.
  void Check(int index, int attribute, Seen& seen) {
    fd::ui::BoxAnswerer boxes;
    if (!flow_->CheckAgainstDevice())
      seen.device = boxes.requests().empty() ? "refused" : boxes.requests().front().text;
    TLEFlowCheckTree tree(document_->GetDocumentProcess());
    std::vector<TLEFlowCheckNode*> nodes;
    tree.CollectNodes(nodes);
    for (TLEFlowCheckNode* node : nodes)
      if (node->GetItem() == Node(index)->GetItem())
        for (const auto& check : node->GetChecks())
          if (check->GetAttribute() == attribute) seen.consistent = check->IsConsistent();
  }
  Seen Look(int index, int attribute, bool shown_first) {
    Seen seen;
    if (!shown_first) Check(index, attribute, seen);
    if (const TLEPropertyItem* row = Show(index, attribute)) {
      seen.text = row->DisplayText();
      seen.type = row->ValueType();
      // The entry the row's editor selects when the user opens it.
      for (int i = 0; i < list_.Count(); ++i)
        if (list_.GetItem(i) == row) list_.OnSelChange(i);
      if (list_.HasEditor() && list_.last) {
        seen.id = list_.last->shown.id;
        for (const TLEPropertyValue& choice : list_.last->choices) seen.listed |= choice.id == seen.id;
      }
    }
    if (shown_first) Check(index, attribute, seen);
    return seen;
  }
  // The template as the editor saves it; "" when refused.
  std::string Save() {
    fd::ui::BoxAnswerer boxes;
    list_.ResetContent();
    rows_.Clear();
    if (!flow_->ValidateForSave()) return {};
    flow_->CommitToDocument();
    return Written(document_);
  }

 private:
  RecordingFrame frame_;
  std::unique_ptr<TLEFlowController> flow_;
  TLCore::TLDirectionsDocument* document_ = nullptr;
  TLEAttributeRows rows_;
  proptest::FakeList list_;
};

class TemplateRoundTrip : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(TLELoadResourceLibrary()); }
  void TearDown() override {
    editor_.Close();
    TLESetCurrentDocument(nullptr);
    TLA_Term();
  }
  // The document library holds one document at a time: one session opens
  // each template in turn.
  Session editor_;
};

TEST_F(TemplateRoundTrip, EveryOfferedValueOfEveryStarterOpensAgainAsSaved) {
  int starters = 0;
  const TLEStarterTemplate* starter = TLEStarterTemplates(&starters);
  for (const auto& series : kSeries) {
    ASSERT_EQ(TLA_Init(series.oid), 0);
    ASSERT_TRUE(TLEUpdateCapabilities());
    for (int s = 0; s < starters; ++s) {
      const std::string path = TLEFrame::TemplateFolder() + "/" + starter[s].file;
      const std::string text = fd::test::read_text(path);
      ASSERT_TRUE(editor_.Open(text)) << path;
      const int steps = editor_.Steps();
      for (int index = 1; index < steps; ++index) {
        const int kind = editor_.Node(index)->GetKind();
        const TLEAttsInfo* table = TLEGetAttsTable(kind);
        for (int r = 0; r < TLEGetAttsTableSize(kind); ++r) {
          const TLEAttsInfo caps = table[r];
          if (std::find(std::begin(kLeftOut), std::end(kLeftOut), caps.attribute) !=
              std::end(kLeftOut))
            continue;
          ASSERT_TRUE(editor_.Open(text));
          const TLEPropertyItem* offering = editor_.Show(index, caps.attribute);
          ASSERT_NE(offering, nullptr) << caps.attribute;
          for (const TLEPropertyValue& value : Offered(*offering, caps)) {
            SCOPED_TRACE(std::string(series.name) + " " + starter[s].file + " step " +
                         std::to_string(kind) + " attribute " + std::to_string(caps.attribute) +
                         " value \"" + value.text + "\" (" + std::to_string(value.id) + ")");
            // New, the value chosen on the shown step, and saved.
            ASSERT_TRUE(editor_.Open(text));
            editor_.Show(index, caps.attribute)->SetValue(value, true);
            for (const auto& c : kCompanions)
              if (c.attribute == caps.attribute && c.keyword == value.id)
                editor_.Show(index, c.companion)
                    ->SetValue(ComboEntryValue(Keyword(c.companion_keyword), c.companion_keyword, 1),
                               true);
            const Seen before = editor_.Look(index, caps.attribute, true);
            const std::string saved = editor_.Save();
            ASSERT_FALSE(saved.empty()) << "refused on saving";
            for (bool shown_first : {true, false}) {
              ASSERT_TRUE(editor_.Open(saved));
              EXPECT_EQ(editor_.Look(index, caps.attribute, shown_first), before)
                  << (shown_first ? "the step shown" : "the step not shown");
            }
          }
        }
      }
    }
    editor_.Close();
    TLA_Term();
  }
}

}  // namespace
