#include "ModelFixture.h"

#include "TLDocumentIO.h"
#include "TLServiceItemMetaImpl.h"
#include "TestFiles.h"

#include <cerrno>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace TLCore {
namespace {

using Kind = TLServiceItemMeta;
const char* const kSeq = "//jt:DocumentProcess/jt:Sequence[1]";

// A stand-in reader and writer: the reader builds a small flow (and fails
// on request), the writer renders a fixed text or fails with a given value.
class FakeIO : public TLDocumentIO {
 public:
  void Read(TLDirectionsDocumentImpl& document, const char* source, bool) override {
    TLServiceItem* item = nullptr;
    TLServiceItemMeta::CreateInstance(Kind::eScan, item);
    document.Process().AddNextServiceItem(item);
    if (std::string(source) == "broken") throw 7;
  }
  const char* GetReaderMessage(int) override { return "broken"; }
  std::string Render(TLDirectionsDocumentImpl&) override {
    if (fail >= 0) throw static_cast<TLWriterException>(fail);
    return "<xml/>";
  }
  int fail = -1;
};

class DocumentTest : public ModelTest {
 protected:
  void SetUp() override {
    ModelTest::SetUp();
    SetDocumentIO(&m_io);
  }
  void TearDown() override {
    SetDocumentIO(nullptr);
    ModelTest::TearDown();
  }

  // scan, then fax and mail at once, then print after the mail.
  void BuildFlow() {
    scan = Item(Kind::eScan, (std::string(kSeq) + "/jt:Acquire[1]/jt:Scanner[1]").c_str());
    fax = Item(Kind::eFax, (std::string(kSeq) + "/jt:Concurrence[1]/jt:Sequence[1]/jt:Distribute[1]/jt:Fax[1]").c_str());
    mail = Item(Kind::eMail, (std::string(kSeq) + "/jt:Concurrence[1]/jt:Sequence[2]/jt:Distribute[1]/jt:Smtp[1]").c_str());
    print = Item(Kind::ePrint, (std::string(kSeq) + "/jt:Concurrence[1]/jt:Sequence[2]/jt:Print[1]/jt:Printer[1]").c_str());
    process().AddNextServiceItem(scan);
    scan->AddNextServiceItem(fax);
    scan->AddNextServiceItem(mail);
    mail->AddNextServiceItem(print);
  }

  FakeIO m_io;
  TLServiceItemImpl *scan = nullptr, *fax = nullptr, *mail = nullptr, *print = nullptr;
};

TEST_F(DocumentTest, FlowIsBuiltFoundAndUnbound) {
  BuildFlow();
  EXPECT_TRUE(process().ContainsServiceItem(print));
  mail->AddNextServiceItem(fax);  // already in the flow: refused
  EXPECT_EQ(mail->GetNextServiceItemCount(), 1);
  std::vector<TLServiceItem*> all;
  process().CollectServiceItems(all);
  EXPECT_EQ(all, (std::vector<TLServiceItem*>{scan, fax, mail, print}));

  const std::string mailPath = std::string(kSeq) + "/jt:Concurrence[1]/jt:Sequence[2]/jt:Distribute[1]/jt:Smtp[1]";
  struct Case {
    std::string path;
    TLServiceItem* item;
  } cases[] = {
      {mailPath + "/jt:Subject", mail},
      {"/soapENV:Envelope/soapENV:Body/jt:ProcessRequest/jt:DocumentProcess/jt:Sequence/"
       "jt:Concurrence/jt:Sequence[2]/jt:Distribute/jt:Smtp/jt:Address",
       mail},
      {std::string(kSeq) + "/jt:Acquire[1]/jt:Scanner[1]/jt:ColorMode", scan},
      {std::string(kSeq) + "/jt:Concurrence[1]/jt:Sequence[2]/jt:Print[1]/jt:Printer[1]/jt:Copies", print},
      // Whole steps only: the first distribute is not the twelfth.
      {std::string(kSeq) + "/jt:Concurrence[1]/jt:Sequence[2]/jt:Distribute[12]/jt:Smtp[1]", nullptr},
      {std::string(kSeq) + "/jt:Concurrence[1]/jt:Sequence[21]/jt:Distribute[1]/jt:Smtp[1]", nullptr},
      {"//jt:Setup", nullptr},
  };
  for (const Case& c : cases) EXPECT_EQ(process().FindServiceItem(c.path.c_str()), c.item) << c.path;

  // Attributes by path: an element under the service, the destination of a
  // path that ends at the service element, nothing for a print element.
  TLAttribute* subject = process().FindAttribute((mailPath + "/jt:Subject").c_str());
  ASSERT_NE(subject, nullptr);
  EXPECT_STREQ(static_cast<TLServiceItemMetaImpl*>(mail->GetMeta())->GetTagName(subject->GetMeta(), nullptr),
               "jt:Subject");
  EXPECT_EQ(mail->GetAttributeCount(subject->GetMeta()), 1);  // the default was set
  TLAttribute* dial = process().FindAttribute(
      (std::string(kSeq) + "/jt:Concurrence[1]/jt:Sequence[1]/jt:Distribute[1]/jt:Fax[1]").c_str());
  ASSERT_NE(dial, nullptr);
  EXPECT_EQ(dial->GetMeta(), Meta(fax, 70200));
  EXPECT_EQ(process().FindAttribute((std::string(kSeq) + "/jt:Concurrence[1]/jt:Sequence[2]/jt:Print[1]/jt:Printer[1]").c_str()),
            nullptr);
  EXPECT_EQ(process().FindAttribute("//jt:Setup/jt:OperatorInputs"), nullptr);

  // An operator input bound to the mail's address is found by both paths
  // and goes with its binding.
  TLEditGroupImpl* group = Group("g");
  TLEditItemDetailInfo* to = Input("to", TLEditItemDetailInfo::eDestination);
  ASSERT_EQ(mail->SetEditItemDetailInfo(to, Meta(mail, 70150)), eSuccess);
  TLAttribute* address = process().FindAttribute(mailPath.c_str());
  TLInputItem* input = setup().FindEditItemDetailInfo("jt:Group[1]/jt:Input[@jt:name='to']");
  ASSERT_NE(input, nullptr);
  EXPECT_EQ(input->GetAttribute(), address);
  EXPECT_EQ(process().FindServiceItemOf(to), mail);
  EXPECT_EQ(process().FindElementByID(address->GetID()), address);
  TLRelationalElement* inputElement = nullptr;
  TLRelationalElement* attributeElement = nullptr;
  TLRelationManager& relations = TLRelationManager::Instance();
  ASSERT_TRUE(relations.GetRelation(relations.GetRelationCount() - 1, inputElement, attributeElement));
  EXPECT_EQ(inputElement, input);
  EXPECT_EQ(attributeElement, address);

  mail->RemoveAttributeValue(Meta(mail, 70150));
  EXPECT_EQ(group->GetEditItemDetailInfoCount(), 0);
  EXPECT_FALSE(relations.GetRelation(relations.GetRelationCount() - 1, inputElement, attributeElement));
}

// A top-level step taken out of the process is not deleted: it keeps its
// followers and may stand in the flow again, elsewhere.
TEST_F(DocumentTest, TopLevelStepTakenOutKeepsItsFollowers) {
  BuildFlow();
  TLServiceItemImpl* other = Item(Kind::eFax);
  process().AddNextServiceItem(other);
  EXPECT_EQ(process().ExtractNextServiceItem(2), nullptr);
  EXPECT_EQ(process().ExtractNextServiceItem(-1), nullptr);
  ASSERT_EQ(process().ExtractNextServiceItem(0), scan);
  ASSERT_EQ(process().GetNextServiceItemCount(), 1);
  EXPECT_EQ(process().GetNextServiceItem(0), other);
  EXPECT_FALSE(process().ContainsServiceItem(print));
  EXPECT_EQ(scan->GetNextServiceItemCount(), 2);
  // Back, now after the other step.
  other->AddNextServiceItem(scan);
  EXPECT_TRUE(process().ContainsServiceItem(print));
  EXPECT_EQ(process().FindServiceItem((std::string(kSeq) + "/jt:Acquire[1]/jt:Scanner[1]").c_str()),
            scan);
}

// A removed step takes the steps that follow it: an operator input bound
// to the deepest follower is withdrawn, whichever removal is used.
TEST_F(DocumentTest, RemovedStepTakesItsFollowers) {
  struct Case {
    const char* name;
    std::function<void()> remove;
  } cases[] = {
      {"process, one", [this] { process().RemoveNextServiceItem(scan); }},
      {"process, all", [] { process().RemoveAllNextServiceItems(); }},
      {"item, one", [this] { scan->RemoveNextServiceItem(mail); }},
      {"item, all", [this] { scan->RemoveAllNextServiceItems(); }},
  };
  for (const Case& c : cases) {
    document().Reset();
    BuildFlow();
    TLEditGroupImpl* group = Group(c.name);
    TLServiceItemImpl* last = Item(Kind::eMail);
    print->AddNextServiceItem(last);
    ASSERT_EQ(last->SetEditItemDetailInfo(Input("to", TLEditItemDetailInfo::eDestination),
                                          Meta(last, 70150)),
              eSuccess);
    ASSERT_EQ(group->GetEditItemDetailInfoCount(), 1) << c.name;
    c.remove();
    EXPECT_EQ(group->GetEditItemDetailInfoCount(), 0) << c.name;
  }
}

// The path index answers every question as the walk over the flow does:
// generated flows with nested followers, repeated and missing paths, paths
// with and without positions, positions that share their first digit
// (1 and 12), and the same questions again after items are added, moved,
// re-pathed and removed.
TEST_F(DocumentTest, PathIndexAnswersAsTheWalk) {
  std::mt19937 random(18);
  auto pick = [&random](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)) + 1; };
  // A service path; without positions half of the time when BARE.
  auto makePath = [&](bool bare) {
    const int operation = pick(12) == 1 ? 12 : pick(3);
    if (bare && pick(2) == 1)
      return std::string("/soapENV:Envelope/soapENV:Body/jt:ProcessRequest/jt:DocumentProcess/"
                         "jt:Sequence/jt:Concurrence/jt:Sequence[") +
             std::to_string(pick(2)) + "]/jt:Distribute/jt:Smtp";
    std::string sequence = std::string(kSeq) + "/jt:Concurrence[1]/jt:Sequence[" + std::to_string(pick(2)) + "]";
    // Some paths end early, so that items on one question differ in length.
    switch (pick(6)) {
      case 1: return sequence;
      case 2: return sequence + "/jt:Distribute[" + std::to_string(operation) + "]";
      default: return sequence + "/jt:Distribute[" + std::to_string(operation) + "]/jt:Smtp[1]";
    }
  };
  std::vector<std::string> questions = {"//jt:Setup", "", kSeq};
  for (int i = 0; i < 60; ++i) questions.push_back(makePath(true) + (pick(2) == 1 ? "/jt:Subject" : ""));

  auto expectAgreement = [&](const char* stage) {
    SCOPED_TRACE(stage);
    int found = 0;
    for (const std::string& question : questions) {
      TLServiceItemImpl* byWalk = process().FindServiceItemByWalk(question.c_str());
      EXPECT_EQ(process().FindServiceItem(question.c_str()), byWalk) << question;
      found += byWalk != nullptr;
    }
    return found;
  };

  for (int flow = 0; flow < 4; ++flow) {
    SCOPED_TRACE(flow);
    document().Reset();
    std::vector<TLServiceItemImpl*> items;
    for (int i = 0; i < 40; ++i) {
      // One in eight has no path yet; a third follow an earlier item.
      TLServiceItemImpl* item = Item(Kind::eMail, pick(8) == 1 ? nullptr : makePath(true).c_str());
      if (!items.empty() && pick(3) == 1)
        items[static_cast<std::size_t>(pick(static_cast<int>(items.size())) - 1)]->AddNextServiceItem(item);
      else
        process().AddNextServiceItem(item);
      items.push_back(item);
    }
    EXPECT_GT(expectAgreement("built"), 0);

    items[5]->SetPath(makePath(false).c_str());
    items[9]->SetPath("");
    expectAgreement("paths changed");

    // A follower moved to the top level, then top-level items removed with
    // everything that follows them.
    for (TLServiceItemImpl* item : items) {
      if (item->GetNextServiceItemCount() > 0) {
        process().AddNextServiceItem(item->ExtractNextServiceItem(0));
        break;
      }
    }
    expectAgreement("moved");
    // An item deletes only its direct followers: the deeper ones go first.
    std::function<void(TLServiceItemImpl*)> dropFollowers = [&](TLServiceItemImpl* item) {
      for (int i = 0; i < item->GetNextServiceItemCount(); ++i)
        dropFollowers(static_cast<TLServiceItemImpl*>(item->GetNextServiceItem(i)));
      item->RemoveAllNextServiceItems();
    };
    while (process().GetNextServiceItemCount() > 20) {
      auto* top = static_cast<TLServiceItemImpl*>(process().GetNextServiceItem(0));
      dropFollowers(top);
      process().RemoveNextServiceItem(top);
      expectAgreement("removed");
    }
  }
}

TEST_F(DocumentTest, InvalidCombination) {
  struct Case {
    TLVariant magnification;
    int other;  // kind of the second item
    bool invalid;
  } cases[] = {
      {TLVariant(25), Kind::eFax, true},
      {TLVariant("25"), Kind::eIFax, true},
      {TLVariant(OID(25)), Kind::eFax, true},
      {TLVariant(""), Kind::eFax, true},
      {TLVariant(50), Kind::eFax, false},
      {TLVariant(100), Kind::eFax, false},
      {TLVariant(25), Kind::eMail, false},
      {TLVariant(), Kind::eFax, false},
  };
  for (const Case& c : cases) {
    document().Reset();
    TLServiceItemImpl* scanItem = Item(Kind::eScan);
    process().AddNextServiceItem(scanItem);
    if (!c.magnification.IsUndefined()) {
      ASSERT_EQ(scanItem->SetAttributeValue(OID(71420), c.magnification, 0), eSuccess);
    }
    TLServiceItemImpl* other = Item(static_cast<TLServiceType>(c.other));
    TLServiceItemImpl* middle = Item(Kind::ePrint);
    scanItem->AddNextServiceItem(middle);
    middle->AddNextServiceItem(other);  // at any depth
    EXPECT_EQ(document().HasInvalidCombination(), c.invalid)
        << static_cast<const char*>(c.magnification.IsUndefined() ? TLVariant("(none)") : c.magnification)
        << " " << c.other;
  }
}

TEST_F(DocumentTest, AttributeMapsAndBuffer) {
  for (const char* name : {"xmlns:xsi", "xmlns:jt", "xmlns:ds"}) document().AddEnvelopeAttribute(name, "u");
  document().AddEnvelopeAttribute("xmlns:jt", "v");
  document().AddEnvelopeAttribute(nullptr, "x");
  ASSERT_EQ(document().GetEnvelopeAttributeCount(), 3);
  std::string names;
  for (int i = 0; i < 3; ++i) {
    std::string name, value;
    ASSERT_TRUE(document().GetEnvelopeAttribute(i, name, value));
    names += name + "=" + value + " ";
  }
  EXPECT_EQ(names, "xmlns:ds=u xmlns:jt=v xmlns:xsi=u ");
  std::string name = "kept", value;
  EXPECT_FALSE(document().GetProcessRequestAttribute(0, name, value));
  EXPECT_EQ(name, "kept");
  document().AddAssignAttribute("a", "1");
  EXPECT_EQ(document().GetAssignAttributeCount(), 1);

  EXPECT_EQ(document().GetBuff(), nullptr);
  ASSERT_EQ(document().WriteToBuff(), eSuccess);
  EXPECT_STREQ(document().GetBuff(), "<xml/>");
  m_io.fail = eWriterOutOfMemory;
  EXPECT_EQ(document().WriteToBuff(), eOutOfMemory);
  document().Reset();
  EXPECT_EQ(document().GetBuff(), nullptr);
  EXPECT_EQ(document().GetEnvelopeAttributeCount(), 0);
  EXPECT_EQ(document().GetAssignAttributeCount(), 0);
}

TEST_F(DocumentTest, WriteResults) {
  std::string folder = tltest::TempFolder();
  EXPECT_EQ(document().Write((folder + "/missing/out.xml").c_str()), eWriteFailed);
  ASSERT_EQ(document().Write((folder + "/out.xml").c_str()), eSuccess);
  EXPECT_EQ(tltest::ReadAll(folder + "/out.xml"), "<xml/>");
  m_io.fail = 9;
  EXPECT_EQ(document().Write((folder + "/out.xml").c_str()), eWriteFailed);

  struct Case {
    int error;
    TLResult result;
    const char* message;
  } cases[] = {
      {EACCES, eNotPermitted, "アクセスが拒否されました"},
      {ENOMEM, eOutOfMemory, "メモリが足りません"},
      {ENOSPC, eDiskFull, "ディスクに空き容量がありません"},
      {ENOENT, eWriteFailed, "ファイルを開けません"},
      {EIO, eWriteFailed, "ファイルを開けません"},
  };
  for (const Case& c : cases) {
    TLWriterException exception = WriterExceptionOfErrno(c.error);
    EXPECT_EQ(ResultOfWriterException(exception), c.result) << c.error;
    EXPECT_STREQ(GetWriterExceptionMessage(exception), c.message) << c.error;
  }
  EXPECT_STREQ(GetWriterExceptionMessage(4), "不明なエラーです");
  EXPECT_EQ(ResultOfWriterException(4), eWriteFailed);
}

TEST_F(DocumentTest, ReadsThroughTheFactories) {
  TLDirectionsDocument* handed = nullptr;
  ASSERT_EQ(TLDirectionsDocument::CreateInstanceEx("<doc/>", &handed), eSuccess);
  EXPECT_EQ(handed, &document());
  EXPECT_EQ(process().GetNextServiceItemCount(), 1);
  // A failed read keeps what was read up to the failure, after emptying.
  TLDirectionsDocument* untouched = nullptr;
  EXPECT_EQ(TLDirectionsDocument::CreateInstance("broken", &untouched), eReadFailed);
  EXPECT_EQ(untouched, nullptr);
  EXPECT_EQ(process().GetNextServiceItemCount(), 1);
  EXPECT_EQ(TLDirectionsDocument::CreateInstance(nullptr, &untouched), eInvalidArgument);
}

// The editor reads, edits and reads again many times in one process: every
// round must leave nothing behind that the next one could reach (run under
// AddressSanitizer to see it).
TEST_F(DocumentTest, RepeatedReadsLeaveNothingDangling) {
  for (int round = 0; round < 200; ++round) {
    TLDirectionsDocument* handed = nullptr;
    ASSERT_EQ(TLDirectionsDocument::CreateInstanceEx("<doc/>", &handed), eSuccess);
    auto* first = static_cast<TLServiceItemImpl*>(process().GetNextServiceItem(0));
    first->SetPath((std::string(kSeq) + "/jt:Acquire[1]/jt:Scanner[1]").c_str());
    TLEditGroupImpl* group = Group("g");
    TLEditGroupImpl* other = Group("h");
    ASSERT_EQ(first->SetEditItemDetailInfo(Input("mode", TLEditItemDetailInfo::eChoice),
                                           Meta(first, 71200)),
              eSuccess);
    group->AddEditItemDetailInfo(Input("free"));
    other->AddEditItemDetailInfo(Input("kept"));
    // Leave one bound and one unbound operator input in the pool.
    group->ExtractEditItemDetailInfo(round % 2);
    group->ExtractEditItemDetailInfo(0);
    TLServiceItemImpl* mail = Item(Kind::eMail);
    first->AddNextServiceItem(mail);
    mail->AddDependentItem(TLDependentItem());
    TLDependentItem notification;
    notification.SetServiceItem(Item(Kind::eMailNotification));
    mail->AddDependentItem(notification);
    EXPECT_NE(process().FindAttribute((std::string(kSeq) + "/jt:Acquire[1]/jt:Scanner[1]/jt:ColorMode").c_str()),
              nullptr);
  }
  document().Reset();
  EXPECT_EQ(TLEditGroupImpl::GetPoolSize(), 0);
  EXPECT_EQ(setup().GetEditGroupCount(), 0);
}

}  // namespace
}  // namespace TLCore
