// The one job-template document of the process: header, setup node and
// document process, the XML attributes of the envelope and of the process
// request, and the text of the last rendering.
#pragma once

#include "TLDocumentProcessImpl.h"
#include "TLHeaderInfoImpl.h"
#include "TLSetupNodeImpl.h"

#include <TLCore/TLDirectionsDocument.h>

#include <map>
#include <string>

namespace TLCore {

class TLCORE_INTERNAL TLDirectionsDocumentImpl : public TLDirectionsDocument {
 public:
  // The document, made on first use; it lives until the library unloads.
  static TLDirectionsDocumentImpl& Instance();
  // The document when it exists (null before first use and after unload).
  static TLDirectionsDocumentImpl* Existing();
  ~TLDirectionsDocumentImpl() override;

  // Renders the document and writes it to PATH.
  TLResult Write(const char* path) override;
  TLDocumentProcess* GetDocumentProcess() override { return &m_process; }
  TLHeaderInfo* GetHeaderInfo() override { return &m_header; }
  TLSetupNode* GetSetupNode() override { return &m_setup; }
  const char* ToString() override { return "TLDirectionsDocumentImpl::ToString()"; }
  // Renders the document into the text buffer that GetBuff hands out.
  TLResult WriteToBuff() override;
  const char* GetBuff() override { return m_hasBuffer ? m_buffer.c_str() : nullptr; }
  // True when the flow holds a fax or internet fax together with a scan
  // reduced below half its size, which the devices refuse.
  bool HasInvalidCombination() override;

  virtual TLResult Read(const char* schemaPath, const char* path);
  virtual TLResult ReadFromBuff(const char* text);
  virtual TLUnregisteredAttributes* GetUnregisteredAttributes() { return m_unregistered; }

  // Empties the document (header, flow, setup node, kept attributes,
  // relations, text buffer).
  void Reset();

  TLDocumentProcessImpl& Process() { return m_process; }
  TLHeaderInfoImpl& Header() { return m_header; }
  TLSetupNodeImpl& Setup() { return m_setup; }

  // The XML attributes of the jt:Assign elements, of soapENV:Envelope and of
  // jt:ProcessRequest, each ordered by name.  An equal name replaces the
  // value; a null name or value changes nothing.
  void AddAssignAttribute(const char* name, const char* value);
  int GetAssignAttributeCount() const { return static_cast<int>(m_assignAttributes.size()); }
  void AddEnvelopeAttribute(const char* name, const char* value);
  int GetEnvelopeAttributeCount() const { return static_cast<int>(m_envelopeAttributes.size()); }
  // False, with the outs unchanged, outside the map.
  bool GetEnvelopeAttribute(int index, std::string& name, std::string& value) const;
  void AddProcessRequestAttribute(const char* name, const char* value);
  int GetProcessRequestAttributeCount() const {
    return static_cast<int>(m_processRequestAttributes.size());
  }
  bool GetProcessRequestAttribute(int index, std::string& name, std::string& value) const;

  // The decimal time in seconds at which the library was loaded; written as
  // the jt:container attribute of the service elements.
  static const char* GetContainerID();

 private:
  TLDirectionsDocumentImpl();
  TLResult ReadFrom(const char* source, bool isText, const char* label);

  // The text of the last WriteToBuff; none until a write succeeded.
  std::string m_buffer;
  bool m_hasBuffer = false;
  TLDocumentProcessImpl m_process;
  TLHeaderInfoImpl m_header;
  TLSetupNodeImpl m_setup;
  TLUnregisteredAttributes* m_unregistered;
  std::map<std::string, std::string> m_assignAttributes;
  std::map<std::string, std::string> m_envelopeAttributes;
  std::map<std::string, std::string> m_processRequestAttributes;
};

// The parts of the one document that the model objects consult.
TLCORE_INTERNAL TLSetupNodeImpl& DocumentSetupNode();
TLCORE_INTERNAL TLDocumentProcessImpl& DocumentProcessImpl();

}  // namespace TLCore
