// The one document object of the process (see TLUtil/TLDirectionsDocument.h).
#pragma once

#include "TLHeaderInfoImpl.h"

#include <TLUtil/TLDirectionsDocument.h>
#include <fd/xml/dom.h>

#include <optional>
#include <string>

namespace tlu {

class TLDirectionsDocumentImpl : public TLU::TLDirectionsDocument {
 public:
  TLDirectionsDocumentImpl() = default;
  // Library unload: resets the header, drops the document, closes the log.
  ~TLDirectionsDocumentImpl() override;

  TLU::TLResult Write(const char* path, const char* passcode) override;
  TLU::TLResult Write(const char* path) override;
  const char* GetBuff() override;
  TLU::TLHeaderInfo* GetHeaderInfo() override;
  void Release() override;
  const char* ToString() override;

  // Used by the factories only.
  virtual TLU::TLResult LoadFile(const char* path);
  virtual TLU::TLResult LoadBuffer(const char* text);

  // Header fields back to their initial values and the GetBuff text freed;
  // the loaded document stays.
  void Reset();
  TLHeaderInfoImpl& Header() { return header_; }

  static TLDirectionsDocumentImpl& Instance();

 private:
  // A new, empty DOM with the load settings; false when it cannot be made.
  bool NewDom();
  TLU::TLResult Parse(std::string text, bool fromFile, const char* path);
  // Rewrites the changed header parts into the DOM and the kept text.
  TLU::TLResult Rewrite();
  // The whole document as it is to be saved.
  std::string DocumentBytes(const fd::xml::Document& document) const;
  TLU::TLResult Save(const char* path, const std::string& bytes);

  std::optional<fd::xml::Document> dom_;
  // The bytes the document was loaded from, with every header rewrite
  // spliced in (see TLSourceText.h); kept while spliceable_.
  std::string source_;
  bool spliceable_ = false;
  bool utf8_ = false;  // source_ is the document's UTF-8 text
  bool crlf_ = false;  // the document's line breaks are CR LF
  TLHeaderInfoImpl header_;
  std::string buff_;
  std::string language_;
};

}  // namespace tlu
