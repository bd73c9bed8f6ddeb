// The rows the two attribute panes show, built without windows: the
// settings of one service item (with the protocol row of a file transfer),
// the overview of every operator input of the flow (the start item), and the
// operator-input categories of one service item; and re-reading their values
// after the other pane changed the item.
#pragma once

#include <tlui_export.h>

#include "TLEPropertyItem.h"

#include <tldevbase.h>

#include <memory>
#include <vector>

class TLEPropertyList;
namespace TLCore {
class TLDirectionsDocument;
class TLServiceItem;
}  // namespace TLCore

class TLUI_EXPORT TLEAttributeRows {
 public:
  TLEAttributeRows() = default;
  TLEAttributeRows(const TLEAttributeRows&) = delete;
  TLEAttributeRows& operator=(const TLEAttributeRows&) = delete;

  // Deletes every category (and its rows) and forgets the item.
  void Clear();

  // The settings of ITEM (editor kind KIND, 1..11): one untitled category
  // whose rows are the entries.
  void BuildSettings(TLCore::TLServiceItem* item, int kind);
  // Every operator input of DOCUMENT, one category per service item.
  void BuildOverview(TLCore::TLDirectionsDocument* document);
  // The operator-input categories of ITEM.
  void BuildDetail(TLCore::TLServiceItem* item, int kind);

  // The list entries of what was built: the settings rows, or the categories
  // (with the rows of expanded ones after them).
  void FillList(TLEPropertyList& list) const;

  // Re-reads every shown value from the item.
  void RefreshSettings(TLEPropertyList& list);
  void RefreshDetail(TLEPropertyList& list);

  TLCore::TLServiceItem* Item() const { return item_; }
  int Kind() const { return kind_; }
  bool FtpDestination() const { return ftp_destination_; }
  const std::vector<std::unique_ptr<TLEPropertyItemCategory>>& Categories() const {
    return categories_;
  }
  // The first row or category with CODE (null: none).
  TLEPropertyItem* Find(int code) const;

 private:
  std::unique_ptr<TLEPropertyItem> MakeProtocolRow(const std::string& title);
  TLEPropertyValue ReadShownValue(const TLEAttsInfo& row) const;

  std::vector<std::unique_ptr<TLEPropertyItemCategory>> categories_;
  TLCore::TLServiceItem* item_ = nullptr;
  int kind_ = 0;
  bool settings_ = false;
  int count_ = 0;
  const TLEAttsInfo* table_ = nullptr;
  bool ftp_destination_ = false;
};
