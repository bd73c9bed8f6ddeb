// The flow without windows: insertion and its rules, the commands with their
// enabling, delete questions, clipboard, drops, and the document side
// (opening checks, build, commit, validation, model check).
#include "TLEFlowController.h"

#include "TLEModelInfo.h"
#include "TLESession.h"
#include "flow_fixture.h"

#include <TLCore/TLComplexAttribute.h>
#include <TLCore/TLVariant.h>
#include <fd/ui_test_seam.h>
#include <gtest/gtest.h>
#include <tldevadapter.h>

#include <algorithm>
#include <deque>
#include <functional>
#include <string>
#include <vector>

namespace {

using namespace flowtest;
using fd::ui::BoxAnswerer;

constexpr const char* kZ2210 = "1.3.6.1.4.1.297.1.11.93.1.31.1.1.1";

// Fixture shared by all these tests. The controller talks to a recording frame instead of a
// window, so a test checks the node tree, the text of message boxes and the names of the frame
// calls. gtest makes a new fixture for each test, but the session, the modified flag and the last
// result are reached through free functions and outlive it.
class Flow : public ::testing::Test {
 protected:
  void SetUp() override {
    // A fatal failure here makes gtest skip the test body, so the tests can rely on resources,
    // session and capabilities being ready.
    ASSERT_TRUE(TLELoadResourceLibrary());
    ASSERT_EQ(TLA_Init(kZ2210), 0);
    ASSERT_TRUE(TLEUpdateCapabilities());
    // Both values would otherwise carry over from the test before. A test that expects an
    // unmodified document, or reads the last result after a refusal, must start from zero.
    TLESetModified(false);
    TLESetLastResult(0);
  }
  // gtest runs this before the fixture's members are destroyed, so flow_ is still alive when the
  // current document is reset and the session ends.
  void TearDown() override {
    TLESetCurrentDocument(nullptr);
    TLA_Term();
  }
  // Builds PROCESS into the flow; false when the flow refused it.
  bool Open(const std::string& process, const std::string& setup = "") {
    document_ = Load(Document(process, setup));
    // EXPECT rather than ASSERT, because ASSERT returns without a value and does not compile in a
    // function returning bool. The null check below keeps a failed load from reaching the
    // controller.
    EXPECT_NE(document_, nullptr);
    return document_ && flow_.BuildFromDocument(document_);
  }
  // Finds the nth node of a kind in tab order, counting from 0; Node(7, 1) passes over the first
  // mail and returns the second. The kinds used here are 0 start, 1 scan, 3 box read from, 4 box
  // stored to, 5 fax, 7 mail, 8 print, 9 file transfer and 10 external service. The result is null
  // when there are too few.
  TLEFlowNode* Node(int kind, int nth = 0) {
    // The && lets nth count down only on nodes of the wanted kind.
    for (TLEFlowNode* n : flow_.GetTabOrder())
      if (n->GetKind() == kind && nth-- == 0) return n;
    return nullptr;
  }
  // scan -> file transfer -> (mail | file transfer -> print), forking on row 0.
  void OpenFork() {
    // A failed ASSERT leaves only this helper; the calling test goes on with whatever was built so
    // far.
    ASSERT_TRUE(Open(Sequence({Scan(), FileTransfer()})));
    TLEFlowNode* ft = Node(9);
    // The mail goes in first and simply continues the chain on row 0. The next insert at the same
    // node finds a follower there already and so opens a second branch on row 1.
    ASSERT_NE(flow_.InsertNode(ft, 7, nullptr), nullptr);
    TLEFlowNode* second = flow_.InsertNode(ft, 9, nullptr);
    ASSERT_NE(second, nullptr);
    // Allowed although it lies inside a branch, because the second file transfer has no follower
    // yet. The flow now has six nodes, counting the start node.
    ASSERT_NE(flow_.InsertNode(second, 8, nullptr), nullptr);
    ASSERT_EQ(ft->GetChildren().size(), 2u);
  }
  // Reduces the flow to its kinds in tab order, by row and then by column, so one comparison
  // checks both which nodes exist and how they are arranged.
  std::vector<int> Kinds() {
    std::vector<int> out;
    for (TLEFlowNode* n : flow_.GetTabOrder()) out.push_back(n->GetKind());
    return out;
  }

  // Must stay declared before flow_, which takes its address: members are built in this order and
  // destroyed in reverse, so the frame outlives the controller.
  RecordingFrame frame_;
  TLEFlowController flow_{&frame_};
  TLCore::TLDirectionsDocument* document_ = nullptr;
};

TEST_F(Flow, BuildsEveryServiceOfTheDocument) {
  ASSERT_TRUE(Open(Sequence({Scan("jt:label=\"in\""),
                             Concurrence({Sequence({FileTransfer(), Mail()}), Fax(), Print()})})));
  // The start node, scan, file transfer and mail fill row 0, then come the fax on row 1 and the
  // print on row 2.
  EXPECT_EQ(Kinds(), (std::vector<int>{0, 1, 9, 7, 5, 8}));
  EXPECT_EQ(Node(7)->GetColumn(), 3);
  EXPECT_EQ(Node(8)->GetRow(), 2);
  int w = 0, h = 0;
  flow_.GetScrollSize(w, h);
  // Cells are 88 apart, nodes start 22 to the right and 23 down in their cell, and 66 is the
  // node's own size. The rightmost node is in column 3 and the lowest in row 2, which gives 352 by
  // 265.
  EXPECT_EQ(w, 3 * 88 + 22 + 66);
  EXPECT_EQ(h, 2 * 88 + 23 + 66);
  // The frame's views are refreshed once, at the end of the build.
  EXPECT_EQ(std::count(frame_.calls.begin(), frame_.calls.end(), "update"), 1);
  // Building alone must not mark the document as changed; only an edit or a correction made while
  // opening does.
  EXPECT_FALSE(TLEIsModified());
}

TEST_F(Flow, InsertCorrectsBoxesAndRefusesInsideABranch) {
  ASSERT_TRUE(Open(""));
  // Kind 2 is a box whose direction is not settled yet. Directly after the start node it becomes
  // kind 3; further down, behind the scan, the same request gives kind 4.
  EXPECT_EQ(flow_.InsertNode(flow_.GetRoot(), 2, nullptr)->GetKind(), 3);
  flow_.Select(Node(3));
  flow_.RunCommand(TLE_CMD_DELETE);
  // Only the start node is left, so the scan inserted next becomes its first follower.
  EXPECT_EQ(flow_.GetNodeCount(), 1);

  flow_.Select(flow_.GetRoot());
  // The insert commands add behind the selected node, here the start node.
  flow_.RunCommand(TLE_CMD_INSERT_SCAN);
  TLEFlowNode* scan = Node(1);
  ASSERT_NE(scan, nullptr);
  EXPECT_EQ(flow_.GetSelected(), flow_.GetRoot());  // the selection stays
  EXPECT_EQ(flow_.InsertNode(scan, 2, nullptr)->GetKind(), 4);
  TLEFlowNode* mail = flow_.InsertNode(scan, 7, nullptr);
  ASSERT_NE(mail, nullptr);
  // The box already holds row 0 behind the scan, so the mail opens a second branch on row 1.
  EXPECT_EQ(mail->GetRow(), 1);
  TLEFlowNode* print = flow_.InsertNode(mail, 9, nullptr);
  ASSERT_NE(print, nullptr);
  EXPECT_EQ(flow_.InsertNode(mail, 8, nullptr), nullptr);  // in a branch, already followed
  // New services exist in the document, after their parent's service.
  EXPECT_EQ(scan->GetItem()->GetNextServiceItemCount(), 2);
  EXPECT_EQ(mail->GetItem()->GetNextServiceItem(0), print->GetItem());
  EXPECT_TRUE(TLEIsModified());
}

// The limit of 32 counts the start node. With 31 nodes one more insert is still enabled; with 32
// both insert and paste are off.
TEST_F(Flow, InsertStopsAtThirtyTwoButtons) {
  ASSERT_TRUE(Open(Scan()));
  TLEFlowNode* last = Node(1);
  while (flow_.GetNodeCount() < 31) last = flow_.InsertNode(last, 9, nullptr);
  ASSERT_NE(last, nullptr);
  flow_.Select(last);
  EXPECT_TRUE(flow_.IsCommandEnabled(TLE_CMD_INSERT_FILE_TRANSFER));
  // The palette must stay usable up to the last free place and be switched off exactly once, when
  // the limit is reached.
  EXPECT_EQ(std::count(frame_.calls.begin(), frame_.calls.end(), "palette off"), 0);
  flow_.RunCommand(TLE_CMD_INSERT_FILE_TRANSFER);
  EXPECT_EQ(flow_.GetNodeCount(), 32);
  // The refresh comes after the palette call, so "update" is the last entry.
  EXPECT_EQ(frame_.calls.back(), "update");
  EXPECT_EQ(std::count(frame_.calls.begin(), frame_.calls.end(), "palette off"), 1);
  // The last node is a file transfer, a kind that can be copied, so it is the full flow that keeps
  // paste disabled.
  flow_.Select(flow_.GetTabOrder().back());
  EXPECT_FALSE(flow_.IsCommandEnabled(TLE_CMD_INSERT_FILE_TRANSFER));
  flow_.RunCommand(TLE_CMD_COPY);
  EXPECT_FALSE(flow_.CanPaste());
  EXPECT_FALSE(flow_.IsCommandEnabled(TLE_CMD_PASTE));
}

// The edit commands a selected node offers, by kind, against the model's rules.
TEST_F(Flow, CommandsEnabledPerKind) {
  ASSERT_TRUE(Open(Sequence({Scan(), FileTransfer(), Mail()})));
  ASSERT_NE(flow_.InsertNode(Node(7), 10, nullptr), nullptr);
  // The order of this list gives each character in the strings below its meaning: cut, copy,
  // paste, delete, move up, move down, reset. "1101011" therefore means everything but paste and
  // move up.
  const unsigned commands[] = {TLE_CMD_CUT,     TLE_CMD_COPY,      TLE_CMD_PASTE, TLE_CMD_DELETE,
                               TLE_CMD_MOVE_UP, TLE_CMD_MOVE_DOWN, TLE_CMD_RESET};
  // Enabling is judged for the selected node, so this helper changes the selection as a side
  // effect.
  auto enabled = [&](TLEFlowNode* node) {
    flow_.Select(node);
    std::string out;
    for (unsigned c : commands) out += flow_.IsCommandEnabled(c) ? '1' : '0';
    return out;
  };
  EXPECT_EQ(enabled(flow_.GetRoot()), "0000000");
  EXPECT_EQ(enabled(Node(1)), "0001001");  // scan: delete and reset (nothing to paste)
  EXPECT_EQ(enabled(Node(9)), "1101011");  // first output: no move up past the scan
  EXPECT_EQ(enabled(Node(7)), "1101111");
  EXPECT_EQ(enabled(Node(10)), "0001101");  // external service: never cut or copied
  // Fills the clipboard, so that the paste column can now differ from node to node.
  flow_.Select(Node(9));
  flow_.RunCommand(TLE_CMD_COPY);
  EXPECT_EQ(enabled(Node(10)), "0011101");
  EXPECT_EQ(enabled(Node(1)), "0001001");  // the scan's follower has followers
}

// Deleting a node inside a chain closes the gap and loses nothing else, so no question is asked.
// Deleting the scan takes all the outputs with it and must be confirmed.
TEST_F(Flow, DeleteAsksOnlyWhenFollowersGo) {
  const std::string flow =
      Sequence({Scan(), Concurrence({Sequence({FileTransfer(), Mail(), Print()}), Fax()})});
  struct Case {
    const char* name;
    int kind;
    std::deque<int> answers;
    int questions;
    std::vector<int> kinds_after;
  };
  const Case cases[] = {
      {"scan with outputs", 1, {fd::ui::IDYES}, 1, {0}},
      {"scan, declined", 1, {fd::ui::IDNO}, 1, {0, 1, 9, 7, 8, 5}},
      {"output with a chain", 9, {}, 0, {0, 1, 7, 8, 5}},
      {"last of a chain", 8, {}, 0, {0, 1, 9, 7, 5}},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(Open(flow)) << c.name;
    BoxAnswerer boxes(c.answers);
    flow_.Select(Node(c.kind));
    flow_.RunCommand(TLE_CMD_DELETE);
    // Checked before the clean-up loop below, which may raise questions of its own.
    EXPECT_EQ(boxes.requests().size(), static_cast<std::size_t>(c.questions)) << c.name;
    EXPECT_EQ(Kinds(), c.kinds_after) << c.name;
    flow_.Select(flow_.GetRoot());
    // Every case leaves either the start node alone or a flow that still has its scan, so deleting
    // the scan until one node remains always finishes.
    while (flow_.GetNodeCount() > 1) {  // a fresh flow for the next case
      BoxAnswerer yes({}, fd::ui::IDYES);
      flow_.Select(Node(1));
      flow_.RunCommand(TLE_CMD_DELETE);
    }
  }
}

// A fork cannot be closed up like a link in a chain, so its followers go with it: of six nodes
// only the start node and the scan remain.
TEST_F(Flow, DeletingAForkAsksAndTakesBothBranches) {
  OpenFork();
  TLEFlowNode* fork = Node(9);
  EXPECT_EQ(Node(8)->GetRow(), 1);
  BoxAnswerer boxes({fd::ui::IDYES});
  flow_.Select(fork);
  flow_.RunCommand(TLE_CMD_DELETE);
  ASSERT_EQ(boxes.requests().size(), 1u);
  EXPECT_NE(boxes.requests()[0].text.find(TLELoadString(2105)), std::string::npos);
  // The second button, No, is the default, so pressing Enter by habit keeps the services.
  EXPECT_EQ(boxes.requests()[0].type, fd::ui::MB_YESNO | fd::ui::MB_ICONEXCLAMATION | fd::ui::MB_DEFBUTTON2);
  EXPECT_EQ(Kinds(), (std::vector<int>{0, 1}));
  // The deleted node was the selected one; the selection must not go on pointing at it.
  EXPECT_EQ(flow_.GetSelected(), nullptr);
  EXPECT_EQ(frame_.calls.back(), "clear");
}

TEST_F(Flow, DeletedServicesAreGoneFromTheSavedDocument) {
  ASSERT_TRUE(Open(Sequence({Scan(), FileTransfer("jt:label=\"ft\""), Mail("jt:label=\"mail\""),
                             Print("jt:label=\"pr\"")})));
  // Taken before the edit on purpose: both services survive the deletion, so the pointers can show
  // that the document now links them directly.
  TLCore::TLServiceItem* scan = Node(1)->GetItem();
  TLCore::TLServiceItem* mail = Node(7)->GetItem();
  flow_.Select(Node(9));
  flow_.RunCommand(TLE_CMD_DELETE);
  // The written text is only read after the commit has returned 1.
  EXPECT_EQ(flow_.CommitToDocument(), 1);
  ASSERT_EQ(scan->GetNextServiceItemCount(), 1);
  EXPECT_EQ(scan->GetNextServiceItem(0), mail);
  const std::string xml = Written(document_);
  EXPECT_EQ(xml.find("jt:label=\"ft\""), std::string::npos);
  EXPECT_EQ(xml.find("ftp://host/in"), std::string::npos);
  EXPECT_NE(xml.find("jt:label=\"mail\""), std::string::npos);
  EXPECT_NE(xml.find("jt:label=\"pr\""), std::string::npos);
  // Nothing is lost: the same document builds the same flow again.
  TLEFlowController again;
  // This controller has no frame, so building must also work without one.
  ASSERT_TRUE(again.BuildFromDocument(Load(xml)));
  // The start node, scan, mail and print.
  EXPECT_EQ(again.GetNodeCount(), 4);
}

// A document whose flow starts with a concurrence holds services side by
// side at the top level.  Deleting or moving one of them is written: the
// saved document reads back into the flow the view showed.
TEST_F(Flow, TopLevelServicesSideBySideAreEditedAndSaved) {
  const std::string process =
      Concurrence({Sequence({Scan("jt:label=\"in\""), Mail("jt:label=\"mail\"")}),
                   Fax("jt:label=\"fax\"")});
  struct Case {
    const char* name;
    std::function<void(TLEFlowController&, TLEFlowNode* scan, TLEFlowNode* fax)> edit;
    // Also fixes the number of questions expected, since the test compares the boxes shown with
    // the size of this list.
    std::deque<int> answers;
    std::vector<int> kinds;  // the flow shown after the edit, in tab order
    std::vector<std::string> labels;
  };
  const Case cases[] = {
      {"unchanged", [](TLEFlowController&, TLEFlowNode*, TLEFlowNode*) {}, {}, {0, 1, 7, 5},
       {"in", "mail", "fax"}},
      {"fax deleted",
       [](TLEFlowController& flow, TLEFlowNode*, TLEFlowNode* fax) {
         flow.Select(fax);
         flow.RunCommand(TLE_CMD_DELETE);
       },
       {}, {0, 1, 7}, {"in", "mail"}},
      {"fax dragged behind the scan",
       [](TLEFlowController& flow, TLEFlowNode* scan, TLEFlowNode* fax) {
         // The dragged node comes first and the target second. The fax leaves its row and lands
         // between the scan and the mail, which gives 0, 1, 5, 7.
         EXPECT_TRUE(flow.DropNode(fax, scan));
       },
       {}, {0, 1, 5, 7}, {"in", "fax", "mail"}},
      {"scan deleted: the service beside it goes too, after a question",
       [](TLEFlowController& flow, TLEFlowNode* scan, TLEFlowNode*) {
         // The mail behind the scan and the fax beside it both go, leaving an empty process that
         // must still commit and read back.
         flow.Select(scan);
         flow.RunCommand(TLE_CMD_DELETE);
       },
       {fd::ui::IDYES}, {0}, {}},
  };
  auto kinds_of = [](const TLEFlowController& flow) {
    std::vector<int> out;
    for (TLEFlowNode* n : flow.GetTabOrder()) out.push_back(n->GetKind());
    return out;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case loads its own document and controller, so an edit cannot leak into the next case.
    TLCore::TLDirectionsDocument* document = Load(Document(process));
    ASSERT_NE(document, nullptr);
    TLEFlowController flow(&frame_);
    ASSERT_TRUE(flow.BuildFromDocument(document));
    ASSERT_EQ(kinds_of(flow), (std::vector<int>{0, 1, 7, 5}));
    ASSERT_EQ(flow.GetRoot()->GetChildren().size(), 2u);
    BoxAnswerer boxes(c.answers);
    // The start node's followers are in row order: the scan on row 0, the fax on row 1.
    c.edit(flow, flow.GetRoot()->GetChildren()[0], flow.GetRoot()->GetChildren()[1]);
    EXPECT_EQ(boxes.requests().size(), c.answers.size());
    EXPECT_EQ(kinds_of(flow), c.kinds);
    EXPECT_EQ(flow.CommitToDocument(), 1);
    const std::string xml = Written(document);
    for (const char* label : {"in", "mail", "fax"}) {
      // Each label is checked both ways: a kept service must be in the written text and a removed
      // one must not. After the fax is deleted, "in" and "mail" are found and "fax" is not.
      const bool kept = std::find(c.labels.begin(), c.labels.end(), label) != c.labels.end();
      EXPECT_EQ(xml.find(std::string("jt:label=\"") + label + "\"") != std::string::npos, kept)
          << label;
    }
    TLEFlowController again;
    ASSERT_TRUE(again.BuildFromDocument(Load(xml)));
    EXPECT_EQ(kinds_of(again), c.kinds);
  }
}

// Nothing follows the scan in its own chain here, yet deleting it would also take the fax beside
// it, so the question is still needed.
TEST_F(Flow, DeletingTheScanAsksWhenAServiceStandsBesideIt) {
  ASSERT_TRUE(Open(Concurrence({Scan(), Fax()})));
  BoxAnswerer boxes({fd::ui::IDNO});
  flow_.Select(Node(1));
  flow_.RunCommand(TLE_CMD_DELETE);
  EXPECT_EQ(boxes.requests().size(), 1u);
  EXPECT_EQ(Kinds(), (std::vector<int>{0, 1, 5}));
}

// Cut copies first and asks afterwards. Declining stops the deletion, but the clipboard already
// holds the file transfer.
TEST_F(Flow, DeclinedCutKeepsTheFlowButFillsTheClipboard) {
  OpenFork();
  BoxAnswerer boxes({fd::ui::IDNO});
  flow_.Select(Node(9));
  flow_.RunCommand(TLE_CMD_CUT);
  EXPECT_EQ(boxes.requests().size(), 1u);
  EXPECT_EQ(flow_.GetNodeCount(), 6);
  EXPECT_TRUE(flow_.GetClipboard().HasContent());
  EXPECT_EQ(flow_.GetClipboard().GetKind(), 9);
  EXPECT_TRUE(TLEIsModified());
}

TEST_F(Flow, PasteCopiesTheTablesFirstValuesAndEveryStructuredMember) {
  ASSERT_TRUE(Open(Sequence({Scan(), Output("<jt:Smtp><jt:Address>a@example.com</jt:Address>"
                                            "<jt:Address>b@example.com</jt:Address></jt:Smtp>",
                                            "jt:label=\"m\"")})));
  TLCore::TLServiceItem* source = Node(7)->GetItem();
  // A setting outside the mail table is not copied.
  ASSERT_EQ(source->GetAttributeCount(static_cast<TLCore::TLOIDs>(70800)) , 0);
  flow_.Select(Node(7));
  flow_.RunCommand(TLE_CMD_COPY);
  const TLEFlowClipboard& clip = flow_.GetClipboard();
  ASSERT_TRUE(clip.HasContent());
  // Each copied value must belong to the mail's attribute table, so settings from elsewhere cannot
  // slip into a pasted service.
  for (const TLEClipValue& v : clip.GetValues()) {
    TLEAttsInfo row;
    EXPECT_TRUE(TLEFindAttsInfo(7, v.attribute, row)) << v.attribute;
    EXPECT_EQ(v.structure, 70000);
  }
  // The mail is still selected, so the copy is pasted behind it and becomes the second mail in tab
  // order.
  flow_.RunCommand(TLE_CMD_PASTE);
  ASSERT_EQ(flow_.GetNodeCount(), 4);
  TLCore::TLServiceItem* copy = Node(7, 1)->GetItem();
  // The copy must be a service of its own; sharing the source's item would make later edits change
  // both.
  ASSERT_NE(copy, source);
  EXPECT_EQ(Text(copy, 77002), "m");
  for (const TLEClipValue& v : clip.GetValues())
    EXPECT_EQ(Text(copy, v.attribute), Text(source, v.attribute)) << v.attribute;
  // Members of structures, such as the mail addresses, are held apart from the plain values and
  // are looked up through their complex attribute.
  for (const TLEClipValue& v : clip.GetStructured()) {
    TLCore::TLComplexAttribute* s = copy->GetComplexAttribute(static_cast<TLCore::TLOIDs>(v.structure));
    ASSERT_NE(s, nullptr);
    EXPECT_GE(s->GetCount(static_cast<TLCore::TLOIDs>(v.attribute)), 1) << v.attribute;
  }
}

// An interval from 30 to 300 is accepted, both ends included; 29 and 301 are refused. A count of 5
// opens, while 6 and "2a" do not. When the interval is missing, opening fills in 30.
TEST_F(Flow, OpeningChecksOfRetrySettings) {
  struct Case {
    const char* attributes;
    bool opens;
    const char* interval_after;
  };
  const Case cases[] = {
      {"jt:numberOfRetry=\"6\" jt:retryInterval=\"60\"", false, ""},
      {"jt:numberOfRetry=\"2a\" jt:retryInterval=\"60\"", false, ""},
      {"jt:numberOfRetry=\"3\" jt:retryInterval=\"29\"", false, ""},
      {"jt:numberOfRetry=\"3\" jt:retryInterval=\"301\"", false, ""},
      {"jt:numberOfRetry=\"3\" jt:retryInterval=\"30\"", true, "30"},
      {"jt:numberOfRetry=\"5\" jt:retryInterval=\"300\"", true, "300"},
      {"jt:numberOfRetry=\"2\"", true, "30"},
  };
  for (const Case& c : cases) {
    TLEFlowController flow(&frame_);
    // Cleared in every pass, or the 30 left by one refused case would satisfy the check in the
    // next.
    TLESetLastResult(0);
    BoxAnswerer boxes;
    document_ = Load(Document(Sequence({Scan(), Mail(c.attributes)})));
    ASSERT_NE(document_, nullptr) << c.attributes;
    EXPECT_EQ(flow.BuildFromDocument(document_), c.opens) << c.attributes;
    if (!c.opens) {
      // Across these tests, 30 stands for a document refused outright with a stop box, and 20 for
      // a correction the user declined.
      EXPECT_EQ(TLEGetLastResult(), 30) << c.attributes;
      ASSERT_EQ(boxes.requests().size(), 1u);
      EXPECT_EQ(boxes.requests()[0].type, fd::ui::MB_ICONSTOP);
      EXPECT_NE(boxes.requests()[0].text.find("Flow"), std::string::npos);
    } else {
      // The first service of the process is the scan; the mail is the one after it.
      TLCore::TLServiceItem* mail = document_->GetDocumentProcess()->GetNextServiceItem(0)->GetNextServiceItem(0);
      EXPECT_EQ(Text(mail, 77021), c.interval_after) << c.attributes;
    }
  }
}

TEST_F(Flow, ScanSizeOutsideTheRangeIsCorrectedOnRequest) {
  const std::string doc = Document(Sequence(
      {Scan("", "<jt:InputMediumSize><jt:NonStandardMediumSize jt:x=\"0\" jt:y=\"0\" jt:w=\"10\" "
                "jt:h=\"500\" jt:unit=\"mm\"/></jt:InputMediumSize>"),
       Mail()}));
  {
    // Kept in its own block so that this answerer is gone before the one that says yes is set up.
    BoxAnswerer no({fd::ui::IDNO});
    TLEFlowController flow(&frame_);
    EXPECT_FALSE(flow.BuildFromDocument(Load(doc)));
    EXPECT_EQ(TLEGetLastResult(), 20);
    ASSERT_EQ(no.requests().size(), 1u);
    EXPECT_EQ(no.requests()[0].text, TLELoadString(57350));
  }
  BoxAnswerer yes({fd::ui::IDYES});
  ASSERT_TRUE(Open(Sequence({Scan("", "<jt:InputMediumSize><jt:NonStandardMediumSize jt:x=\"0\" "
                                      "jt:y=\"0\" jt:w=\"10\" jt:h=\"500\" jt:unit=\"mm\"/>"
                                      "</jt:InputMediumSize>"),
                             Mail()})));
  // The width of 10 is raised to 15 and the height of 500 is lowered to 432, each to the nearer
  // end of its range.
  EXPECT_EQ(Text(Node(1)->GetItem(), 71506), "15");
  EXPECT_EQ(Text(Node(1)->GetItem(), 71507), "432");
  // The correction altered the document, so unlike a plain build it has to count as a change to be
  // saved.
  EXPECT_TRUE(TLEIsModified());
}

// Two mails carry the same replaced format. One answer covers the whole document, and both
// services must be converted, not just the one that raised the question.
TEST_F(Flow, ReplacedFormatIsAskedOnceAndNormalised) {
  const std::string old_format = Keyword(70105);
  const std::string process =
      Sequence({Scan(), Concurrence({Mail("", old_format), Mail("", old_format)})});
  {
    BoxAnswerer no({fd::ui::IDNO});
    TLEFlowController flow(&frame_);
    EXPECT_FALSE(flow.BuildFromDocument(Load(Document(process))));
    EXPECT_EQ(TLEGetLastResult(), 20);
  }
  BoxAnswerer yes({fd::ui::IDYES});
  ASSERT_TRUE(Open(process));
  ASSERT_EQ(yes.requests().size(), 1u);
  EXPECT_EQ(yes.requests()[0].text, TLELoadString(1027));
  EXPECT_EQ(KeywordOf(Node(7)->GetItem(), 70100), Keyword(70101));
  EXPECT_EQ(KeywordOf(Node(7, 1)->GetItem(), 70100), Keyword(70101));
  EXPECT_TRUE(TLEIsModified());
}

TEST_F(Flow, AssociatedServiceIsReadOnlyAndSkipped) {
  // The fax has no number: it would fail the checks if it were editable.
  ASSERT_TRUE(Open(Sequence({Scan(), FileTransfer(),
                             Output("<jt:Fax></jt:Fax>", "jt:associatedBy=\"other\"")})));
  TLEFlowNode* fax = Node(5);
  ASSERT_NE(fax, nullptr);
  EXPECT_FALSE(fax->IsEditable());
  // One service of this sort is enough for the whole flow to report it.
  EXPECT_TRUE(flow_.HasNonEditableItem());
  flow_.Select(fax);
  for (unsigned c : {TLE_CMD_CUT, TLE_CMD_COPY, TLE_CMD_DELETE, TLE_CMD_MOVE_UP, TLE_CMD_RESET,
                     TLE_CMD_INSERT_MAIL})
    EXPECT_FALSE(flow_.IsCommandEnabled(c)) << c;
  flow_.Select(Node(9));
  EXPECT_FALSE(flow_.IsCommandEnabled(TLE_CMD_MOVE_DOWN));  // would swap with the fax
  BoxAnswerer boxes;
  // An editable fax without a number fails this check, as the next test shows; this one is passed
  // over without a box.
  EXPECT_TRUE(flow_.ValidateForSave());
  EXPECT_TRUE(boxes.requests().empty());

  // The model check skips it too: this scan's colour is not offered.
  TLEFlowController flow(&frame_);
  ASSERT_TRUE(flow.BuildFromDocument(
      Load(Document(Sequence({Scan("jt:associatedBy=\"other\""), FileTransfer()})))));
  EXPECT_TRUE(flow.CheckAgainstDevice());
  EXPECT_TRUE(boxes.requests().empty());
}

TEST_F(Flow, ValidationBeforeSaving) {
  {
    BoxAnswerer boxes;
    // A scan without any output is a valid flow to open but not to save.
    ASSERT_TRUE(Open(Scan()));
    EXPECT_FALSE(flow_.ValidateForSave());
    ASSERT_EQ(boxes.requests().size(), 1u);
    EXPECT_EQ(boxes.requests()[0].text, TLELoadString(1014));
  }
  TLEFlowController flow(&frame_);
  ASSERT_TRUE(flow.BuildFromDocument(
      Load(Document(Sequence({Scan(), Concurrence({BoxStore("7"), Output("<jt:Fax></jt:Fax>")})})))));
  BoxAnswerer boxes;
  EXPECT_FALSE(flow.ValidateForSave());  // the fax has no number
  ASSERT_EQ(boxes.requests().size(), 1u);
  // Validation selects the node it objects to, so the user sees which one is meant. The delete
  // command further down relies on this to remove the fax.
  ASSERT_NE(flow.GetSelected(), nullptr);
  EXPECT_EQ(flow.GetSelected()->GetKind(), 5);
  EXPECT_NE(boxes.requests()[0].text.find(TLELoadString(2102)), std::string::npos);
  // Without the fax the box number is saved with four digits.
  BoxAnswerer yes({}, fd::ui::IDYES);
  flow.RunCommand(TLE_CMD_DELETE);
  EXPECT_TRUE(flow.ValidateForSave());
  TLEFlowNode* box = nullptr;
  for (TLEFlowNode* n : flow.GetTabOrder())
    if (n->GetKind() == 4) box = n;
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(Text(box->GetItem(), 71800), "0007");
}

// A fork inside a branch cannot be shown: the document is refused whole
// rather than losing the services the flow cannot place.
TEST_F(Flow, DocumentWithAForkInsideABranchIsRefused) {
  // Must exist before Open, because the box appears during the build.
  BoxAnswerer boxes;
  EXPECT_FALSE(Open(Sequence(
      {Scan(), Concurrence({Sequence({FileTransfer(), Concurrence({Mail(), Print()})}), Fax()})})));
  EXPECT_EQ(TLEGetLastResult(), 30);
  ASSERT_EQ(boxes.requests().size(), 1u);
  EXPECT_EQ(boxes.requests()[0].type, fd::ui::MB_ICONSTOP);
}

TEST_F(Flow, DropsFollowTheRules) {
  // Columns run from the start node in 0 and the scan in 1 to file transfer, mail and file
  // transfer in 2, 3 and 4.
  ASSERT_TRUE(Open(Sequence({Scan(), FileTransfer(), Mail(), FileTransfer()})));
  TLEFlowNode* first = Node(9);
  TLEFlowNode* mail = Node(7);
  TLEFlowNode* last = Node(9, 1);
  EXPECT_TRUE(flow_.DropNode(last, first));  // the last file transfer moves up one
  EXPECT_EQ(first->GetChildren(), (std::vector<TLEFlowNode*>{last}));
  EXPECT_EQ(last->GetChildren(), (std::vector<TLEFlowNode*>{mail}));
  // The mail moved from column 3 to 4 because the dragged node now stands in front of it.
  EXPECT_EQ(mail->GetColumn(), 4);
  EXPECT_TRUE(TLEIsModified());
  // Inside a branch nothing may be dropped.
  TLEFlowNode* branch = flow_.InsertNode(Node(1), 9, nullptr);
  ASSERT_NE(branch, nullptr);
  BoxAnswerer boxes;
  EXPECT_FALSE(flow_.DropNode(mail, branch));
  ASSERT_EQ(boxes.requests().size(), 1u);
  EXPECT_NE(boxes.requests()[0].text.find(TLELoadString(2106)), std::string::npos);
  // A refused drop must leave the chain as it was, not half moved.
  EXPECT_EQ(last->GetChildren(), (std::vector<TLEFlowNode*>{mail}));
}

TEST_F(Flow, TabWrapsToTheStartNode) {
  ASSERT_TRUE(Open(Sequence({Scan(), Concurrence({FileTransfer(), Fax()})})));
  EXPECT_EQ(flow_.NextInTabOrder(), nullptr);  // nothing selected
  flow_.Select(Node(1));
  EXPECT_EQ(flow_.NextInTabOrder(), Node(9));
  flow_.Select(Node(9));
  EXPECT_EQ(flow_.NextInTabOrder(), Node(5));  // row 0 before row 1
  flow_.Select(Node(5));
  // Behind the last node the order starts again at the start node instead of ending in null.
  EXPECT_EQ(flow_.NextInTabOrder(), flow_.GetRoot());
}

TEST_F(Flow, CheckAgainstDeviceRefusesWhatTheModelsDoNotOffer) {
  ASSERT_TRUE(Open(Sequence({Scan(), FileTransfer("jt:label=\"files\"")})));
  {
    BoxAnswerer boxes;  // the fixture's scan colour is not offered
    EXPECT_FALSE(flow_.CheckAgainstDevice());
    ASSERT_EQ(boxes.requests().size(), 1u);
    // The message names the service by its label, then the setting and the value that is not
    // offered, so the user can find what to change.
    EXPECT_EQ(boxes.requests()[0].text,
              TLEInsertTexts(TLELoadString(1041), {Text(Node(1)->GetItem(), 77002), "Color Mode",
                                                   "Color"}));
  }
  // Replaces the colour that was refused by one the device offers; with it the same flow passes.
  ASSERT_EQ(Node(1)->GetItem()->SetAttributeValue(static_cast<TLCore::TLOIDs>(71200),
                                                  TLCore::TLVariant(static_cast<TLCore::TLOIDs>(71204)), 0),
            0);
  BoxAnswerer boxes;
  const bool ok = flow_.CheckAgainstDevice();
  EXPECT_TRUE(ok) << (boxes.requests().empty() ? "" : boxes.requests()[0].text);
  // The frame can also rule out whole kinds. The file transfer is refused although its settings
  // passed a moment ago, and the message names it by its label.
  frame_.unsupported = {9};
  EXPECT_FALSE(flow_.CheckAgainstDevice());
  ASSERT_FALSE(boxes.requests().empty());
  // One answerer covers both checks, so the box to look at is the last one.
  EXPECT_EQ(boxes.requests().back().text, TLEInsertTexts(TLELoadString(1040), {"files"}));
}

TEST_F(Flow, ErrorNotificationOfFaxAndFileTransfer) {
  ASSERT_TRUE(Open(Sequence({Scan(), FileTransfer(), Fax()})));
  std::vector<std::string> addresses;
  std::string subject, comment;
  EXPECT_FALSE(flow_.ReadErrorNotification(addresses, subject, comment));
  // Written to the fax as well as the file transfer: the subject is read back below from the fax's
  // own service.
  flow_.ApplyErrorNotification({"x@example.com", "y@example.com"}, "failed", "see log");
  ASSERT_TRUE(flow_.ReadErrorNotification(addresses, subject, comment));
  EXPECT_EQ(addresses, (std::vector<std::string>{"x@example.com", "y@example.com"}));
  EXPECT_EQ(subject, "failed");
  EXPECT_EQ(Text(Node(5)->GetItem(), 72010), "failed");
  flow_.ClearErrorNotification();
  // Emptied by hand so that nothing from the earlier successful read is left in the list.
  addresses.clear();
  EXPECT_FALSE(flow_.ReadErrorNotification(addresses, subject, comment));
  // A new fax takes the frame's setting.
  frame_.notification = {"z@example.com", "s", "c"};
  TLEFlowNode* fax = flow_.InsertNode(Node(5), 7, nullptr);
  ASSERT_NE(fax, nullptr);
  EXPECT_TRUE(flow_.HasFaxOrFileTransfer());
}

}  // namespace
