// A document with two edit groups over a scan step and a mail step (see
// panel/data/panel.xml), made current for the test, with capability rows for
// the bound attributes swapped into the scan and mail tables meanwhile.
#pragma once

#include "TLEItemHelpers.h"
#include "TLESession.h"

#include <TLCore/TLDocumentProcess.h>
#include <TLCore/TLServiceItem.h>

#include <TLCore/TLDirectionsDocument.h>
#include <TLCore/TLSetupNode.h>
#include <fd/testsupport.h>
#include <gtest/gtest.h>
#include <tldevadapter.h>

#include <functional>
#include <string>
#include <vector>

class PanelDocument : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(TLELoadResourceLibrary());
    std::string text = fd::test::read_text(std::string(FD_SOURCE_DIR) +
                                           "/editor/tlui/tests/panel/data/panel.xml");
    ASSERT_EQ(TLCore::TLDirectionsDocument::CreateInstanceEx(text.c_str(), &document_), 0);
    TLESetCurrentDocument(document_);
    saved_scan_ = SCAN_ATTS_INFO;
    saved_scan_size_ = SIZEOF_SCAN_ATTS_INFO;
    saved_mail_ = MAIL_ATTS_INFO;
    saved_mail_size_ = SIZEOF_MAIL_ATTS_INFO;
    SCAN_ATTS_INFO = scan_rows_;
    SIZEOF_SCAN_ATTS_INFO = 1;
    MAIL_ATTS_INFO = mail_rows_;
    SIZEOF_MAIL_ATTS_INFO = 2;
  }
  void TearDown() override {
    SCAN_ATTS_INFO = saved_scan_;
    SIZEOF_SCAN_ATTS_INFO = saved_scan_size_;
    MAIL_ATTS_INFO = saved_mail_;
    SIZEOF_MAIL_ATTS_INFO = saved_mail_size_;
    TLESetCurrentDocument(nullptr);
    TLEFreeResourceLibrary();
  }

  TLCore::TLSetupNode* SetupNode() { return document_->GetSetupNode(); }
  // Group labels with their items' "name:label", as the document holds them.
  std::vector<std::string> Panel() {
    std::vector<std::string> out;
    TLCore::TLSetupNode* setup = SetupNode();
    for (int g = 0; g < setup->GetEditGroupCount(); ++g) {
      TLCore::TLEditGroup* group = setup->GetEditGroup(g);
      std::string row = std::string(group->GetLabel()) + "[";
      for (int i = 0; i < group->GetEditItemDetailInfoCount(); ++i) {
        TLCore::TLEditItemDetailInfo* item = group->GetEditItemDetailInfo(i);
        row += (i ? " " : "") + std::string(item->GetName()) + ":" + item->GetLabel();
      }
      out.push_back(row + "]");
    }
    return out;
  }
  // The first service item of editor service TYPE in the flow, depth first.
  TLCore::TLServiceItem* Step(int type) {
    std::function<TLCore::TLServiceItem*(TLCore::TLServiceItem*)> find =
        [&](TLCore::TLServiceItem* item) -> TLCore::TLServiceItem* {
      if (GetItemServiceType(item) == type) return item;
      for (int i = 0; i < item->GetNextServiceItemCount(); ++i)
        if (TLCore::TLServiceItem* found = find(item->GetNextServiceItem(i))) return found;
      return nullptr;
    };
    TLCore::TLDocumentProcess* process = document_->GetDocumentProcess();
    for (int i = 0; i < process->GetNextServiceItemCount(); ++i)
      if (TLCore::TLServiceItem* found = find(process->GetNextServiceItem(i))) return found;
    return nullptr;
  }
  // Writes the document and reads it back as the current document.
  void Reopen() {
    ASSERT_EQ(document_->WriteToBuff(), 0);
    std::string text = document_->GetBuff();
    ASSERT_EQ(TLCore::TLDirectionsDocument::CreateInstanceEx(text.c_str(), &document_), 0);
    TLESetCurrentDocument(document_);
  }

  TLCore::TLDirectionsDocument* document_ = nullptr;

 private:
  TLEAttsInfo scan_rows_[1] = {TLEAttsInfo(71200, TLE_VT_KEYWORD, TLE_VT_KEYWORD, 0, 0, 71201,
                                           nullptr, 0)};
  TLEAttsInfo mail_rows_[2] = {TLEAttsInfo(70050, TLE_VT_TEXT, TLE_VT_TEXT | TLE_VT_TEXT_CHOICE, 0, 64, 0, nullptr, 0),
                               TLEAttsInfo(70051, TLE_VT_TEXT, TLE_VT_TEXT | TLE_VT_TEXT_CHOICE, 0, 64, 0, nullptr, 0)};
  TLEAttsInfo* saved_scan_ = nullptr;
  std::int32_t saved_scan_size_ = 0;
  TLEAttsInfo* saved_mail_ = nullptr;
  std::int32_t saved_mail_size_ = 0;
};
