/*
 * Produces the opening parts of the document: the prologue, the envelope's namespace attributes
 * and the header element with its descriptive fields. Nesting follows the scope of the element
 * objects, whose destructors write the end tags, so the blocks and the declaration order decide
 * the XML structure. A failure while the fields are written is turned into a false result, leaving
 * the text appended so far in the stream. The identifier keyword has to be ensured before the
 * header is written in order to appear in it.
 */
#include "TLHeaderWriter.h"

#include "TLCoreHelpers.h"
#include "TLElementWriter.h"
#include "TLHeaderInfoImpl.h"
#include "reader/TLDirectionsDocumentReader.h"

#include <exception>
#include <new>

namespace TLCore {

const char* const kSchemaInstanceNamespace = "http://www.w3.org/2001/XMLSchema-instance";
const char* const kXmlSignatureNamespace = "http://www.w3.org/2000/09/xmldsig#";

// An XML declaration is only allowed at the very start of a document, so this must run before
// anything else is appended.
void WritePrologue(std::string& stream) {
  stream += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n";
  stream += "<!-- edited with task line editor -->\r\n";
}

// Needs the envelope's start tag still open. Kept attributes go out in the map's name order, and
// the two namespaces are added afterwards only if the kept ones lack them, because a repeated
// attribute would make the XML malformed.
void WriteEnvelopeAttributes(TLElementWriter& envelope,
                             const std::map<std::string, std::string>& kept,
                             bool encryptedData) {
  bool hasJt = false, hasXsi = false;
  for (const auto& [name, value] : kept) {
    // The value is a list of namespace and location pairs separated by spaces, so one without a
    // space holds no complete pair and is dropped.
    if (name == "xsi:schemaLocation" && value.find(' ') == std::string::npos) continue;
    if ((name == "xmlns:ds" || name == "xmlns:xenc") && !encryptedData) continue;
    if (name == "xmlns:jt") hasJt = true;
    if (name == "xmlns:xsi") hasXsi = true;
    envelope.AddAttribute(name.c_str(), value);
  }
  if (!hasJt) envelope.AddAttribute("xmlns:jt", JobTemplateNamespace().c_str());
  if (!hasXsi) envelope.AddAttribute("xmlns:xsi", kSchemaInstanceNamespace);
}

namespace {

void WriteTextElement(std::string& stream, const char* name, const char* text) {
  TLElementWriter element(stream, name, text, true);
}

void WriteDateTime(std::string& stream, const char* name, time_t time) {
  // Zero stands for no time set; the element is then left out rather than written as a date in
  // 1970.
  if (time == 0) return;
  WriteTextElement(stream, name, TimeToString(time));
}

void WriteHeaderContent(std::string& stream, TLHeaderInfoImpl& header) {
  WriteTextElement(stream, "jt:Name", header.GetName());
  WriteTextElement(stream, "jt:Description", header.GetDescription());
  WriteTextElement(stream, "jt:Copyright", header.GetCopyright());
  WriteTextElement(stream, "jt:Author", header.GetAuthor());
  // An identifier of -1 means none, so the attribute is omitted; 0 is still written.
  if (header.GetCreatorIdentifier() == -1) {
    WriteTextElement(stream, "jt:CreatedBy", header.GetCreatedBy());
  } else {
    TLElementWriter createdBy(stream, "jt:CreatedBy", false, false);
    createdBy.AddAttribute("jt:identifier", header.GetCreatorIdentifier());
    createdBy.CloseStartTag(false);
    createdBy.WriteText(header.GetCreatedBy(), true);
  }
  WriteDateTime(stream, "jt:CreationDateTime", header.GetCreationDateTime());
  WriteDateTime(stream, "jt:ModificationDateTime", header.GetModificationDateTime());
  {
    TLElementWriter targets(stream, "jt:TargetInterpreters", true, true);
    for (int i = 0; i < header.GetTargetInterpreterCount(); ++i)
      WriteTextElement(stream, "jt:MachineOID", header.GetTargetInterpreter(i));
  }
  {
    // Both objects share this block, and the inner one is destroyed first, so Resources closes
    // before ExecutionHints and both before Keywords opens.
    TLElementWriter hints(stream, "jt:ExecutionHints", true, true);
    TLElementWriter resources(stream, "jt:Resources", true, true);
    for (int i = 0; i < header.GetExecutionHintCount(); ++i)
      WriteTextElement(stream, "jt:Resource", header.GetExecutionHint(i));
  }
  TLElementWriter keywords(stream, "jt:Keywords", true, true);
  std::string keyword, scope;
  for (int i = 0; i < header.GetKeywordCount(); ++i) {
    // Keywords that cannot be fetched or have no text get no element, while an empty scope merely
    // drops the attribute.
    if (!header.GetKeyword(i, keyword, scope) || keyword.empty()) continue;
    TLElementWriter element(stream, "jt:Keyword", false, false);
    element.AddAttribute("jt:scope", scope);
    element.CloseStartTag(false);
    element.WriteText(keyword, true);
  }
}

}  // namespace

bool WriteHeader(std::string& stream, TLHeaderInfoImpl& header) {
  TLElementWriter soapHeader(stream, "soapENV:Header", true, true);
  TLElementWriter jobTemplate(stream, "jt:JobTemplate", false, false);
  jobTemplate.AddAttribute("jt:version", header.GetVersion());
  if (header.GetProfile() != -1) jobTemplate.AddAttribute("jt:profile", header.GetProfile());
  jobTemplate.CloseStartTag(true);
  // The inner writers end their elements while the exception unwinds, so
  // the header is closed properly whatever went wrong inside it.
  try {
    WriteHeaderContent(stream, header);
  } catch (const std::exception&) {
    TL_LOG(TLCoreDebug::eLogError, "TLDirectionsDocumentWriter::WriteHeader()", "%s",
           "未処理例外発生");
    TL_ASSERT_FAILED();
    // Both enclosing elements still close on this path, so the caller has to go by the result and
    // not by the look of the text.
    return false;
  }
  return true;
}

// Does nothing when a unique keyword is already there, so repeated writes keep the same
// identifier. An empty function object selects the default text; the temporary strings live until
// AddKeyword returns.
void EnsureIdentifierKeyword(TLHeaderInfoImpl& header,
                             const std::function<std::string()>& makeText) {
  if (header.HasUniqueKeyword()) return;
  header.AddKeyword(makeText ? makeText().c_str() : UniqueKeywordText().c_str(), "");
}

}  // namespace TLCore
