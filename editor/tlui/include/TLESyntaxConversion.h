// Conversion between an attribute's operator-input item and the syntax
// record the setting pages edit: reading an item into a record, the eight
// writers that fill a new item from a record, and keeping the default mark
// of a choice's candidates in line with the attribute's value.
#pragma once

#include <tlui_export.h>

#include "TLEDefs.h"

namespace TLCore {
class TLServiceItem;
class TLEditItemDetailInfo;
class TLVariant;
}  // namespace TLCore

// Reads the operator input of ATTRIBUTE on ITEM into INFO; false when there
// is none (INFO.kind is then the capability row's default kind).
TLUI_EXPORT bool ReadSyntaxInfo(TLCore::TLServiceItem* item, int attribute, TLESyntaxInfo& info);
// The item part of ReadSyntaxInfo: INPUT read as the kinds MASK allows.
TLUI_EXPORT void ReadOperatorInput(TLCore::TLEditItemDetailInfo* input, int mask, int attribute,
                                   TLESyntaxInfo& info);

TLUI_EXPORT void WriteKeywordChoice(TLCore::TLEditItemDetailInfo* input, const TLESyntaxInfo& info);
TLUI_EXPORT void WriteText(TLCore::TLEditItemDetailInfo* input, const TLESyntaxInfo& info);
TLUI_EXPORT void WriteTextChoice(TLCore::TLEditItemDetailInfo* input, const TLESyntaxInfo& info);
TLUI_EXPORT void WriteNumber(TLCore::TLEditItemDetailInfo* input, const TLESyntaxInfo& info,
                             int attribute);
TLUI_EXPORT void WriteNumberChoice(TLCore::TLEditItemDetailInfo* input, const TLESyntaxInfo& info,
                                   int attribute);
TLUI_EXPORT void WritePassword(TLCore::TLEditItemDetailInfo* input, const TLESyntaxInfo& info);
TLUI_EXPORT void WriteDestination(TLCore::TLEditItemDetailInfo* input, const TLESyntaxInfo& info,
                                  int editor_type, bool ftp);
TLUI_EXPORT void WriteBooleanChoice(TLCore::TLEditItemDetailInfo* input, const TLESyntaxInfo& info,
                                    int attribute);

// Sets each candidate's default mark to whether it equals VALUE (kinds 1, 4,
// 16, 512, 1024); other kinds change nothing.
TLUI_EXPORT void MarkDefaultCandidate(TLCore::TLEditItemDetailInfo* input,
                                      const TLCore::TLVariant& value, int kind);
