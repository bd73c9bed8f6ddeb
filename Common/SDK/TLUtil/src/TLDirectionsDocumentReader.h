// Takes the header (jt:JobTemplate) out of a loaded document into the header
// object.
#pragma once

#include "TLHeaderInfoImpl.h"

#include <TLUtil/TLDirectionsDocument.h>
#include <fd/xml/dom.h>

#include <string_view>

namespace tlu {

class TLDirectionsDocumentReader {
 public:
  // Finds the first jt:JobTemplate below the document element (at any depth)
  // and fills HEADER from it; the change counters end at 0.  DOCUMENT null: 1.
  static TLU::TLResult GetDocument(const fd::xml::Document* document, TLHeaderInfoImpl& header);

  // The first child of NODE named NAME (or, when RECURSIVE, the first such
  // descendant, depth first in document order).
  static bool FindNode(const fd::xml::Node& node, std::string_view name, fd::xml::Node& found,
                       bool recursive);

  static bool CreateHeader(const fd::xml::Node& jobTemplate, TLHeaderInfoImpl& header);

 private:
  static void SetHeaderNodeStringAttribute(const fd::xml::Node& element, const char* name,
                                           TLHeaderInfoImpl& header);
  static void SetHeaderNodeNumericAttribute(const fd::xml::Node& element, const char* name,
                                            bool (*set)(TLHeaderInfoImpl&, int),
                                            TLHeaderInfoImpl& header);
  static void SetHeaderNodeStringValue(const fd::xml::Node& jobTemplate, const char* name,
                                       int (TLHeaderInfoImpl::*set)(const char*),
                                       TLHeaderInfoImpl& header);
  static void SetHeaderNodeDateTimeValue(const fd::xml::Node& jobTemplate, const char* name,
                                         int (TLHeaderInfoImpl::*set)(long),
                                         TLHeaderInfoImpl& header);
  static void SetHeaderNodeListStringValue(const fd::xml::Node& parent, const char* listName,
                                           const char* itemName,
                                           int (TLHeaderInfoImpl::*add)(const char*),
                                           TLHeaderInfoImpl& header);
  static void SetHeaderNodeKeywords(const fd::xml::Node& jobTemplate, TLHeaderInfoImpl& header);
};

// "12abc" -> 12; no leading digit -> 0.
int LeadingNumber(const std::string& text);

}  // namespace tlu
