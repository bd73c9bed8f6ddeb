/*
 * Builds job template XML from small snippets and passes it through the document library. The
 * service builders return text that Sequence and Concurrence join and Document wraps. Load parses
 * the whole and makes it current, Written turns it back into text, and Text and KeywordOf read
 * single attributes. Arguments are inserted without escaping, so they must already be valid XML.
 */
#include "flow_fixture.h"

#include "TLESession.h"

#include <TLCore/TLVariant.h>

#include <algorithm>

namespace flowtest {

namespace {
// The element name comes without its jt: prefix, which is added to both tags. The prefix is bound
// only in the envelope that Document writes, so a snippet is not a complete document by itself.
std::string Operation(const std::string& element, const std::string& attributes,
                      const std::string& inside) {
  return "<jt:" + element + (attributes.empty() ? "" : " " + attributes) + ">" + inside + "</jt:" +
         element + ">";
}
}  // namespace

// The attributes go on the outer Acquire element, while the inside text follows ColorMode within
// Scanner.
std::string Scan(const std::string& attributes, const std::string& inside) {
  return Operation("Acquire", attributes,
                   "<jt:Scanner><jt:ColorMode>Color</jt:ColorMode>" + inside + "</jt:Scanner>");
}

std::string Output(const std::string& destination, const std::string& attributes) {
  return Operation("Distribute", attributes, "<jt:Destinations>" + destination + "</jt:Destinations>");
}

// Does not go through Output, because the serialization has to stand beside the destinations and
// not within them. An empty format leaves out the whole serialization element.
std::string Mail(const std::string& attributes, const std::string& format) {
  const std::string serial =
      format.empty() ? "" : "<jt:Serialization><jt:Format>" + format + "</jt:Format></jt:Serialization>";
  return Operation("Distribute", attributes,
                   serial + "<jt:Destinations><jt:Smtp><jt:Address>a@example.com</jt:Address>"
                            "</jt:Smtp></jt:Destinations>");
}

std::string Fax(const std::string& attributes) {
  return Output("<jt:Fax><jt:DialNumber>0312345678</jt:DialNumber></jt:Fax>", attributes);
}

std::string FileTransfer(const std::string& attributes) {
  return Output("<jt:FileTransfer><jt:Repository>ftp://host/in</jt:Repository></jt:FileTransfer>",
                attributes);
}

std::string Print(const std::string& attributes) {
  return Operation("Print", attributes, "<jt:LocalPrint><jt:Copies>1</jt:Copies></jt:LocalPrint>");
}

// The number is passed as text, so leading zeros reach the document unchanged.
std::string BoxStore(const std::string& number) {
  return Output("<jt:Mailbox><jt:BoxIdentifier>" + number + "</jt:BoxIdentifier></jt:Mailbox>");
}

std::string Invoke() {
  return Operation("Invoke", "", "<jt:Endpoint>http://127.0.0.1/ws</jt:Endpoint>");
}

// The result is itself a step, so sequences and concurrences can be nested in each other.
std::string Sequence(const std::vector<std::string>& steps) {
  std::string out = "<jt:Sequence>";
  for (const auto& s : steps) out += s;
  return out + "</jt:Sequence>";
}

std::string Concurrence(const std::vector<std::string>& steps) {
  std::string out = "<jt:Concurrence>";
  for (const auto& s : steps) out += s;
  return out + "</jt:Concurrence>";
}

// An empty setup still writes the OperatorInputs element, with nothing in it.
std::string Document(const std::string& process, const std::string& setup) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
         "<soapENV:Envelope xmlns:soapENV=\"http://schemas.xmlsoap.org/soap/envelope/\" "
         "xmlns:jt=\"http://www.welby.example/2003/12/vxm/jobTemplate\" "
         "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">"
         "<soapENV:Header><jt:JobTemplate jt:version=\"1.0\" jt:profile=\"1\">"
         "<jt:Name>Flow</jt:Name></jt:JobTemplate></soapENV:Header>"
         "<soapENV:Body><jt:ProcessRequest><jt:Setup><jt:OperatorInputs>" +
         setup + "</jt:OperatorInputs></jt:Setup><jt:DocumentProcess>" + process +
         "</jt:DocumentProcess></jt:ProcessRequest></soapENV:Body></soapENV:Envelope>";
}

bool RecordingFrame::IsServiceSupported(int kind) {
  return std::find(unsupported.begin(), unsupported.end(), kind) == unsupported.end();
}

void RecordingFrame::EnableServiceButtons(bool enable) {
  calls.push_back(enable ? "palette on" : "palette off");
}

// The item is kept as a plain pointer, so it is of use only while its document is still loaded.
void RecordingFrame::ShowItemInViews(TLCore::TLServiceItem* item, int kind) {
  calls.push_back("show");
  shown = item;
  shown_kind = kind;
}

bool RecordingFrame::GetInformationValues(std::vector<std::string>& list, std::string& first,
                                          std::string& second) {
  // The last two entries are the subject and the comment, so at least one address must precede
  // them. With four entries the list receives the first two. With fewer than three the outputs
  // stay untouched.
  if (notification.size() < 3) return false;
  list.assign(notification.begin(), notification.end() - 2);
  first = notification[notification.size() - 2];
  second = notification.back();
  return true;
}

// When parsing fails, the session is not given a new current document.
TLCore::TLDirectionsDocument* Load(const std::string& text) {
  TLCore::TLDirectionsDocument* document = nullptr;
  if (TLCore::TLDirectionsDocument::CreateInstanceEx(text.c_str(), &document) != 0) return nullptr;
  TLESetCurrentDocument(document);
  return document;
}

std::string Written(TLCore::TLDirectionsDocument* document) {
  // WriteToBuff must come first, since it fills the buffer that GetBuff returns. The text is
  // copied into the result, and a failure gives an empty string.
  if (document->WriteToBuff() != 0 || !document->GetBuff()) return {};
  return document->GetBuff();
}

// A null item, a failed read, an undefined value and a null text all give an empty string, so a
// test cannot tell them apart by the result.
std::string Text(TLCore::TLServiceItem* item, int attribute) {
  TLCore::TLVariant value;
  if (!item || item->GetAttributeValue(value, static_cast<TLCore::TLOIDs>(attribute), 0) != 0 ||
      value.IsUndefined())
    return {};
  const char* text = static_cast<const char*>(value);
  return text ? text : "";
}

// Differs from Text in asking for the value's name instead of converting the value to text.
std::string KeywordOf(TLCore::TLServiceItem* item, int attribute) {
  TLCore::TLVariant value;
  if (!item || item->GetAttributeValue(value, static_cast<TLCore::TLOIDs>(attribute), 0) != 0 ||
      value.IsUndefined())
    return {};
  const char* name = value.GetName();
  return name ? name : "";
}

// Takes the same GetName route as KeywordOf, so the two results can be compared directly.
std::string Keyword(int id) {
  const char* name = TLCore::TLVariant(static_cast<TLCore::TLOIDs>(id)).GetName();
  return name ? name : "";
}

}  // namespace flowtest
