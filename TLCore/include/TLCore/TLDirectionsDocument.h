// The job-template document: one per process, made by the two factories.
#pragma once

#include <TLCore/TLDocumentProcess.h>
#include <TLCore/TLHeaderInfo.h>
#include <TLCore/TLInterface.h>
#include <TLCore/TLResult.h>
#include <TLCore/TLSetupNode.h>

namespace TLCore {

class TLXMLAPI_EXPORT TLDirectionsDocument {
  TLCORE_INTERFACE_MEMBERS(TLDirectionsDocument)
  virtual ~TLDirectionsDocument();
  virtual TLResult Write(const char* path) = 0;
  virtual TLDocumentProcess* GetDocumentProcess() = 0;
  virtual TLHeaderInfo* GetHeaderInfo() = 0;
  virtual TLSetupNode* GetSetupNode() = 0;
  virtual const char* ToString() = 0;
  virtual TLResult WriteToBuff() = 0;
  virtual const char* GetBuff() = 0;
  virtual bool HasInvalidCombination() = 0;

  // Empty the one document and read the file (CreateInstance) or the whole
  // XML text (CreateInstanceEx) into it.  Both hand out the same object; the
  // caller never deletes it.  On failure *document is left unchanged.
  static TLResult CreateInstance(const char* path, TLDirectionsDocument** document);
  static TLResult CreateInstanceEx(const char* text, TLDirectionsDocument** document);
};

class TLXMLAPI_EXPORT TLDirectionsDocumentSchema {
  TLCORE_INTERFACE_MEMBERS(TLDirectionsDocumentSchema)
  virtual ~TLDirectionsDocumentSchema();
  virtual TLServiceItemMeta* GetServiceItemMeta(TLServiceType type) = 0;
};

// The library's one configuration option (set by the editor before saving).
// Both slots are operations: the class has no virtual destructor.
class TLXMLAPI_EXPORT TLCoreConfiguration {
 public:
  static TLCoreConfiguration& GetInstance();
  virtual void SetOption(bool on);
  virtual bool GetOption() const;

 private:
  TLCoreConfiguration();
  TLCoreConfiguration(const TLCoreConfiguration&) = delete;
  TLCoreConfiguration& operator=(const TLCoreConfiguration&) = delete;
  bool m_option;
};

// The library's switches for its own log.
TLXMLAPI_EXPORT bool OpenLogFile(const char* path);
TLXMLAPI_EXPORT void SetLogFilter(unsigned long mask);

}  // namespace TLCore
