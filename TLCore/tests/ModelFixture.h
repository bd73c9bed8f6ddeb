// A fresh, empty document with a freshly built schema for each test, and
// small builders for operator inputs and service items.
#pragma once

#include "TLAttribute.h"
#include "TLDirectionsDocumentImpl.h"
#include "TLDirectionsDocumentSchemaImpl.h"
#include "TLServiceItemImpl.h"

#include <TLCore/TLEditItemDetailInfo.h>

#include <gtest/gtest.h>

namespace TLCore {

class ModelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    document().Reset();
    TLDirectionsDocumentSchemaImpl::Instance().Clear();
    TLDirectionsDocumentSchemaImpl::Instance().Build();
  }
  void TearDown() override {
    for (TLServiceItem* item : m_loose) TLServiceItemMeta::DeleteInstance(item);
    document().Reset();
  }

  static TLDirectionsDocumentImpl& document() { return TLDirectionsDocumentImpl::Instance(); }
  static TLSetupNodeImpl& setup() { return document().Setup(); }
  static TLDocumentProcessImpl& process() { return document().Process(); }

  // A new item of KIND; deleted at the end of the test unless KEEP is false
  // (the test hands it to the document).
  TLServiceItemImpl* Item(TLServiceType kind, const char* path = nullptr, bool loose = false) {
    TLServiceItem* item = nullptr;
    EXPECT_EQ(TLServiceItemMeta::CreateInstance(kind, item), eSuccess);
    auto* impl = static_cast<TLServiceItemImpl*>(item);
    if (path) impl->SetPath(path);
    if (loose) m_loose.push_back(item);
    return impl;
  }

  static TLEditItemDetailInfo* Input(const char* name, TLEditItemDetailInfo::TLEditItemType type =
                                                          TLEditItemDetailInfo::eString) {
    TLEditItemDetailInfo* item = nullptr;
    EXPECT_EQ(TLEditItemDetailInfo::CreateInstance(type, item), eSuccess);
    item->SetName(name);
    item->SetLabel(name);
    return item;
  }

  // A group added to the setup node.
  static TLEditGroupImpl* Group(const char* name) {
    TLEditGroup* group = setup().CreateEditGroup(name, name);
    setup().AddEditGroup(group);
    return static_cast<TLEditGroupImpl*>(group);
  }

  static TLAttributeMeta* Meta(TLServiceItem* item, int id) {
    return item->GetMeta()->GetAttribute(static_cast<TLOIDs>(id));
  }

 private:
  std::vector<TLServiceItem*> m_loose;
};

inline TLOIDs OID(int id) { return static_cast<TLOIDs>(id); }

}  // namespace TLCore
