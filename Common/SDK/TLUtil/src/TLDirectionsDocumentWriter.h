// Puts the header parts that callers changed back into a loaded document,
// element by element, leaving every other node as it was.
#pragma once

#include "TLHeaderInfoImpl.h"

#include <TLUtil/TLDirectionsDocument.h>
#include <fd/xml/dom.h>

#include <string_view>

namespace tlu {

// The job-template namespace used for new elements when the document binds
// no URI to the jt prefix itself.
inline constexpr std::string_view kJobTemplatePath = "/2003/12/vxm/jobTemplate";

class TLDirectionsDocumentWriter {
 public:
  // Writes the changed parts of HEADER into every soapENV:Header child of the
  // document element.  *CHANGED (when given) tells whether the document was
  // modified.  Document null or without a document element: 1.
  static TLU::TLResult UpdateHeader(TLHeaderInfoImpl& header, const fd::xml::Document* document,
                                    bool* changed = nullptr);

  // A new element NAME of the job-template namespace, placed among the
  // children of PARENT where the header's element order puts it.
  static fd::xml::Node CreateInOrder(const fd::xml::Node& parent, std::string_view name);
  // A new element NAME of the job-template namespace as the last child of PARENT.
  static fd::xml::Node CreateAppended(const fd::xml::Node& parent, std::string_view name);
  // The first child NAME of PARENT (created in order when missing) gets TEXT
  // as its whole content.
  static void SetNodeText(const fd::xml::Node& parent, std::string_view name,
                          std::string_view text);

  // Replaces the content of every jt:Password and jt:Passcode element below
  // ROOT that has any content (text, CDATA, encrypted data) by PASSCODE
  // (empty when null).  Raises the parser's error when the walk fails.
  static void ReplacePasswords(const fd::xml::Node& root, const char* passcode);

 private:
  static bool WriteHeader(TLHeaderInfoImpl& header, const fd::xml::Node& soapHeader);
  static void WriteTargetInterpreters(TLHeaderInfoImpl& header, const fd::xml::Node& jobTemplate);
  static void WriteExecutionHints(TLHeaderInfoImpl& header, const fd::xml::Node& jobTemplate);
  static void WriteKeywords(TLHeaderInfoImpl& header, const fd::xml::Node& jobTemplate);
  static void AddAttribute(const fd::xml::Node& element, std::string_view name,
                           std::string_view value);
  static void ModifyAttribute(const fd::xml::Node& element, std::string_view name,
                              std::string_view value);
};

}  // namespace tlu
