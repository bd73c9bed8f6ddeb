// The elements of one service item, in the fixed order of its kind, and the
// items that depend on it.
#include "TLAttribute.h"
#include "TLAttributeMetaImpl.h"
#include "TLCoreLibrary.h"
#include "TLDirectionsDocumentImpl.h"
#include "TLDirectionsDocumentWriter.h"
#include "TLElementWriter.h"
#include "TLHeaderWriter.h"
#include "TLServiceItemImpl.h"

#include <TLCore/TLServiceItemMeta.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <utility>
#include <vector>

namespace TLCore {
namespace {

// Writes one model item as XML. WriteServiceItem picks the routine for the item's kind; that
// routine opens an operation element, writes the settings in and around the service element and
// closes it, and the dependent items follow. Settings are looked up by number through one index
// that the whole file shares, so it has to be dropped when an item is deleted. In destination mode
// output is held back outside the destination's own element. Writing also changes the model:
// attributes get the path they were written at as their name, and the links are made from those
// names.
constexpr TLOIDs O(int id) { return static_cast<TLOIDs>(id); }

// The text a value is written as: a keyword as its keyword text, an
// undefined value as no text.
std::string ValueText(const TLVariant& value) {
  if (value.IsUndefined()) return std::string();
  // A keyword is asked for its name, other types are converted to text. A null from either one
  // becomes an empty string below, because building a std::string from a null pointer is
  // undefined.
  const char* text = value.GetType() == eVtOID ? value.GetName() : static_cast<const char*>(value);
  return text ? text : "";
}

// The value objects of the item being written, by identifier.  The item's
// meta finds an identifier by walking all its attributes; a write asks for
// every element of every item, so the objects are indexed once per item.
// The pairs are sorted by identifier in a list whose room is kept from item
// to item: indexing an item makes no heap block.
struct AttributeIndex {
  TLServiceItemImpl* item = nullptr;
  // Number of attribute objects when the index was made. An attribute added to the same item
  // changes the count, which makes FindAttribute build the index again; it relies on the item
  // pointer and this count alone.
  std::size_t size = 0;
  std::vector<std::pair<int, TLAttribute*>> byId;
};
// One index for the whole process, without a lock. It covers a single item at a time, so lookups
// that alternate between two items rebuild it on each switch.
AttributeIndex g_index;

// Returns the object of attribute ID, or null when the item has none. The index is rebuilt first
// if it belongs to another item or the item's object count has changed. The pointers in it belong
// to the item.
TLAttribute* FindAttribute(TLServiceItemImpl* item, int id) {
  const auto& objects = item->AttributeObjects();
  auto& byId = g_index.byId;
  if (g_index.item != item || g_index.size != objects.size()) {
    g_index.item = item;
    g_index.size = objects.size();
    // Clearing a vector keeps its capacity, which is what lets the next item reuse the room.
    byId.clear();
    for (const auto& [meta, attribute] : objects)
      byId.emplace_back(static_cast<TLAttributeMetaImpl*>(meta)->GetOIDQuiet(), attribute);
    // Stable: of two objects with one identifier the later in the item's
    // order answers, as when each one replaced the one before.  An item has
    // a few dozen objects: sorted by insertion, in place, where the
    // library's stable sort would ask for a buffer for every item.
    auto before = [](const auto& a, const auto& b) { return a.first < b.first; };
    if (byId.size() > 64) {
      std::stable_sort(byId.begin(), byId.end(), before);
    } else {
      for (std::size_t i = 1; i < byId.size(); ++i) {
        std::pair<int, TLAttribute*> entry = byId[i];
        std::size_t at = i;
        // The comparison is strict, so an entry stops behind an equal one and equal identifiers
        // keep their order. With <= here the earlier object would end up last and be the one
        // found.
        for (; at > 0 && before(entry, byId[at - 1]); --at) byId[at] = byId[at - 1];
        byId[at] = entry;
      }
    }
  }
  // upper_bound goes past the equal entries, so the one before it is the last of them. With 70050,
  // 70100, 70100 a search for 70100 ends at the end of the list and answers the second 70100; a
  // search for 70060 stops at index 1, sees 70050 before it and answers null.
  auto it = std::upper_bound(byId.begin(), byId.end(), id,
                             [](int key, const auto& entry) { return key < entry.first; });
  return it == byId.begin() || (it - 1)->first != id ? nullptr : (it - 1)->second;
}

// The same without a copy; valid while VALUE lives.
const char* ValueChars(const TLVariant& value) {
  if (value.IsUndefined()) return "";
  const char* text = value.GetType() == eVtOID ? value.GetName() : static_cast<const char*>(value);
  return text ? text : "";
}

// True means that a value object exists, not that it is defined: callers for which this matters
// test IsUndefined() themselves. VALUE is left as it was when the result is false.
bool FirstValue(TLServiceItemImpl* item, int id, TLVariant& value) {
  TLAttribute* attribute = FindAttribute(item, id);
  if (!attribute || attribute->GetCount() == 0) return false;
  value = attribute->GetValue(0);
  return true;
}

// Value 0 of attribute ID of ITEM, read in place; null when there is none.
const TLVariant* FirstValueInPlace(TLServiceItemImpl* item, int id) {
  TLAttribute* attribute = FindAttribute(item, id);
  if (!attribute || attribute->GetCount() == 0) return nullptr;
  return &attribute->ValueAt(0);
}

std::string FirstText(TLServiceItemImpl* item, int id) {
  const TLVariant* value = FirstValueInPlace(item, id);
  return value ? ValueText(*value) : std::string();
}

// Stricter than FirstValue: an attribute whose first value is undefined counts as missing. Later
// values are not looked at.
bool HasDefinedValue(TLServiceItemImpl* item, int id) {
  const TLVariant* value = FirstValueInPlace(item, id);
  return value && !value->IsUndefined();
}

bool HasAnyValue(TLServiceItemImpl* item, std::initializer_list<int> ids) {
  for (int id : ids) {
    if (HasDefinedValue(item, id)) return true;
  }
  return false;
}

}  // namespace

// The language and character set written with mail subjects and comments;
// settings of the display-string module, read once.
const char* LanguageText() {
  // The static string owns the text, so the returned pointer stays valid after the call; the text
  // of a local string would be gone by then.
  static const std::string text = LoadDisplayText(5376);
  return text.c_str();
}

const char* EncodingText() {
  static const std::string text = LoadDisplayText(5377);
  return text.c_str();
}

// To be called after an item is deleted, as PrepareNotification and WriteNotification do. A new
// item can be given the address of the deleted one and have as many attributes; the index would
// then pass for current and hand out pointers to deleted objects.
void ForgetAttributeIndex() {
  g_index.item = nullptr;
  g_index.size = 0;
  g_index.byId.clear();
}

// Gives code outside this file the indexed lookup. It uses the same single index, so a call for
// another item makes the next lookup here build it again.
TLAttribute* FindItemAttribute(TLServiceItemImpl* item, int id) { return FindAttribute(item, id); }

namespace {

// Kept XML put on lines of its own one level deeper than the element that
// receives it (DEPTH counts that element); the last line end brings the end
// tag back to the element's indentation.
std::string Reindent(const std::string& xml, int depth) {
  std::size_t last = xml.rfind("\r\n");
  // Text without a CR LF is on one line and needs no indentation.
  if (last == std::string::npos) return xml;
  std::string out;
  std::size_t start = 0;
  for (std::size_t at = xml.find("\r\n"); at != std::string::npos; at = xml.find("\r\n", start)) {
    out.append(xml, start, at + 2 - start);
    // With depth 3, CR LF <a> CR LF <b> CR LF gets three tabs before <a> and before <b>, and two
    // after the last line end, where the receiving element's end tag follows. The max matters at
    // depth 0: a count of -1 would convert to a huge unsigned number.
    out.append(at == last ? std::max(depth - 1, 0) : depth, '\t');
    start = at + 2;
  }
  out.append(xml, start, std::string::npos);
  return out;
}

}  // namespace

// Writes one element for each value of attribute ID, with the XML attributes kept on it; an
// attribute the item lacks or that has no values gives no element. An undefined value still gives
// an element, without text. Callers can therefore list every possible setting in schema order and
// leave the choice to this method.
void TLDirectionsDocumentWriter::WriteParameter(std::string& out, TLServiceItemImpl* item,
                                                const char* name, int id) {
  TLAttribute* attribute = FindAttribute(item, id);
  if (!attribute) {
    // Only worth the search of the meta when the record is written.
    if (TLCoreDebug::IsLogged(TLCoreDebug::eLogInfo) &&
        !(item->GetMeta() && item->HasAttributeMeta(item->GetMeta()->GetAttribute(O(id)))))
      TL_LOG(TLCoreDebug::eLogInfo, "TLDirectionsDocumentWriter::WriteParameter()",
             "Attributeが存在しない [%s]", name);
    return;
  }
  int type = static_cast<int>(item->GetItemServiceType());
  if ((type == TLServiceItemMeta::eMail || type == TLServiceItemMeta::eIFax) &&
      (id == 70050 || id == 70051)) {
    // This changes the model's attribute, not just the output. It passes eKeep where
    // PrepareNotification, which fills an item it has just created, passes eAddOrReplace.
    attribute->AddXMLAttribute("jt:lang", LanguageText(), TLAttribute::eKeep);
    attribute->AddXMLAttribute("jt:encoding", EncodingText(), TLAttribute::eKeep);
  }
  // The encrypted counterpart is chosen by element name, not by ID. The remote mailbox of a fax
  // writes its password from 73153 and the other services from 70003, yet both look for 77130
  // because both elements are called jt:Password.
  int encrypted = std::strcmp(name, "jt:Password") == 0   ? 77130
                  : std::strcmp(name, "jt:Passcode") == 0 ? 77133
                                                          : 0;
  for (int i = 0; i < attribute->GetCount(); ++i) {
    TLElementWriter element(out, name, false, false);
    std::string xmlName, xmlValue;
    for (int a = 0; a < attribute->GetXMLAttributeCount(); ++a) {
      if (attribute->GetXMLAttribute(a, xmlName, xmlValue))
        element.AddAttribute(xmlName.c_str(), xmlValue);
    }
    // An encrypted value takes the place of the plain one. It is markup, so it is written
    // unescaped and indented to fit; the start tag is closed first and the element, being open, is
    // already counted in the depth.
    if (encrypted && HasDefinedValue(item, encrypted)) {
      element.CloseStartTag(false);
      element.WriteText(Reindent(FirstText(item, encrypted), TLElementWriter::GetCurrentDepth()),
                        false);
    } else {
      // The external service's message is XML of its own, written as kept.
      element.WriteText(ValueChars(attribute->ValueAt(i)), id != 70410);
    }
    // The name becomes the path of the element just written and has to be taken while that element
    // is open. Links find their ends by this name. With several values the path of the last one
    // stays. In destination mode the path would point into the operator inputs, so the name from
    // the step itself is left alone.
    if (!m_destinationMode) attribute->SetName(TLElementWriter::GetXPath(3).c_str());
  }
}

void TLDirectionsDocumentWriter::WriteParameters(std::string& out, TLServiceItemImpl* item,
                                                 std::initializer_list<Parameter> parameters) {
  for (const Parameter& parameter : parameters) WriteParameter(out, item, parameter.name, parameter.id);
}

// With onlyWithValue the group is left out unless one of its parameters has a defined value;
// without it the group element is written even when it stays empty. The test comes first because
// an opened element cannot be taken back from the output.
void TLDirectionsDocumentWriter::WriteGroup(std::string& out, TLServiceItemImpl* item,
                                            const char* name,
                                            std::initializer_list<Parameter> parameters,
                                            bool onlyWithValue) {
  if (onlyWithValue) {
    bool any = false;
    for (const Parameter& parameter : parameters) any = any || HasDefinedValue(item, parameter.id);
    if (!any) return;
  }
  TLElementWriter group(out, name, true, true);
  WriteParameters(out, item, parameters);
}

// Writes the attributes common to the operation elements and closes the start tag, so attributes
// of the caller's own have to be added before this call.
void TLDirectionsDocumentWriter::WriteOperationAttributes(TLElementWriter& element,
                                                          TLServiceItemImpl* item) {
  element.AddAttribute("jt:container", m_containerID);
  const std::pair<const char*, int> named[] = {
      {"jt:associationName", 77010}, {"jt:associatedBy", 77011}, {"jt:label", 77002}};
  for (const auto& [name, id] : named) {
    element.AddAttribute(name, FirstText(item, id));
  }
  TLVariant retry;
  // The two retry attributes go together. A retry count of 3 writes numberOfRetry 3 and the
  // interval from 77021; a count that is missing, empty or 0 writes neither, even when an interval
  // is set.
  if (FirstValue(item, 77020, retry) && !ValueText(retry).empty() && retry != 0) {
    element.AddAttribute("jt:numberOfRetry", ValueText(retry));
    element.AddAttribute("jt:retryInterval", FirstText(item, 77021));
  }
  element.CloseStartTag(true);
}

// Writes a size under GROUP. The standard size wins when both are set, and nothing is written when
// neither is. BOX holds the IDs of x, y, width and height in that order, matching the names array
// below.
void TLDirectionsDocumentWriter::WriteMediumSize(std::string& out, TLServiceItemImpl* item,
                                                 const char* group, int standard, int custom,
                                                 const int (&box)[4], int unit) {
  if (HasDefinedValue(item, standard)) {
    TLElementWriter element(out, group, true, true);
    WriteParameter(out, item, "jt:StandardMediumSize", standard);
  } else if (HasDefinedValue(item, custom)) {
    TLElementWriter element(out, group, true, true);
    // Declared after the outer element, so it is destroyed, and its tag closed, before the outer
    // one.
    TLElementWriter size(out, "jt:NonStandardMediumSize", false, false);
    // A geometry the model does not hold as values (the box input's size
    // reads its geometry under another parent name) was kept as XML
    // attributes of the size element: it is written back from there
    // rather than lost to zeros.
    std::map<std::string, std::string> kept;
    if (TLAttribute* attribute = FindAttribute(item, custom)) {
      std::string name, value;
      for (int i = 0; i < attribute->GetXMLAttributeCount(); ++i) {
        if (attribute->GetXMLAttribute(i, name, value)) kept[name] = value;
      }
    }
    const char* names[] = {"jt:x", "jt:y", "jt:w", "jt:h", "jt:unit"};
    for (int i = 0; i < 5; ++i) {
      TLVariant value;
      int id = i < 4 ? box[i] : unit;
      auto it = kept.find(names[i]);
      // The model's own value comes first, then the kept attribute, then a default. If the model
      // holds x = 10 and the kept attributes hold y = 5, then x is written from the model, y from
      // the kept text, w and h as 0 and the unit as empty text.
      if (HasDefinedValue(item, id) || it == kept.end()) {
        if (i < 4)
          size.AddAttribute(names[i], FirstValue(item, id, value) ? static_cast<int>(value) : 0);
        else
          size.AddAttribute(names[i], FirstText(item, unit));
      } else {
        size.AddAttribute(names[i], it->second);
      }
      // A name dealt with here is removed even if the model's value was used; otherwise the loop
      // below would write it a second time, and XML does not allow an attribute twice in one
      // element.
      if (it != kept.end()) kept.erase(it);
    }
    for (const auto& [name, value] : kept) size.AddAttribute(name.c_str(), value);
  }
}

// Opens the operation element with output suppressed in destination mode;
// the service writers switch output on where the destination starts.
std::unique_ptr<TLElementWriter> TLDirectionsDocumentWriter::OpenOperation(std::string& out,
                                                                          TLServiceItemImpl* item,
                                                                          Operation operation) {
  // Indexed by Operation, as is m_positions, so the order has to follow that enumeration.
  static const char* const names[] = {"jt:Acquire", "jt:Distribute", "jt:Print",
                                      "jt:Invoke",  "jt:Message",    "jt:Workspace"};
  TLElementWriter::SetOutputSuppressed(m_destinationMode);
  // The returned writer is the open element: the caller keeps it until CloseOperation, and what is
  // written in between becomes its content.
  auto element = std::make_unique<TLElementWriter>(out, names[operation], false, false,
                                                   m_positions[operation]);
  // A print step has no service element opened by OpenServiceElement, which sets this base for the
  // other kinds, so the operation element serves as the base.
  if (operation == ePrint) item->SetPathReferenceBase(TLElementWriter::GetXPath(3).c_str());
  WriteOperationAttributes(*element, item);
  return element;
}

void TLDirectionsDocumentWriter::CloseOperation(std::unique_ptr<TLElementWriter>& element,
                                                Operation operation) {
  // Suppression goes on again before End() so that in destination mode the end tag is held back
  // just as the start tag was. It is lifted afterwards, because the operator inputs around the
  // destination are still being written.
  TLElementWriter::SetOutputSuppressed(m_destinationMode);
  element->End();
  if (m_destinationMode)
    TLElementWriter::SetOutputSuppressed(false);
  else
    ++m_positions[operation];
}

void TLDirectionsDocumentWriter::StartDestination() {
  if (m_destinationMode) TLElementWriter::SetOutputSuppressed(false);
}

// The writer is handed back through ELEMENT because the base path must be read while the element
// is open, and the caller has yet to fill it. The caller ends it before it closes the operation.
void TLDirectionsDocumentWriter::OpenServiceElement(std::string& out, TLServiceItemImpl* item,
                                                    const char* name,
                                                    std::unique_ptr<TLElementWriter>& element) {
  element = std::make_unique<TLElementWriter>(out, name, true, true);
  item->SetPathReferenceBase(TLElementWriter::GetXPath(3).c_str());
}

void TLDirectionsDocumentWriter::WriteScan(std::string& out, TLServiceItemImpl* item) {
  auto operation = OpenOperation(out, item, eAcquire);
  // For an input step the service element sits directly in the operation, so output starts here.
  // The distribution steps call this after jt:Destinations has been opened, to keep that wrapper
  // out of the destination as well.
  StartDestination();
  {
    std::unique_ptr<TLElementWriter> scanner;
    OpenServiceElement(out, item, "jt:Scanner", scanner);
    WriteMediumSize(out, item, "jt:InputMediumSize", 70940, 70941, {71504, 71505, 71506, 71507},
                    71513);
    WriteParameters(out, item,
                    {{"jt:HeadPosition", 71150}, {"jt:Orientation", 71140}, {"jt:Duplex", 71160},
                     {"jt:ImageMode", 71170}, {"jt:ColorMode", 71200},
                     {"jt:EnableBackgroundElimination", 71210}, {"jt:Darkness", 71211},
                     {"jt:Brightness", 71214}, {"jt:Contrast", 71212}, {"jt:Saturation", 71215},
                     {"jt:ColorShift", 71216}, {"jt:Sharpness", 71213}, {"jt:Resolution", 71230},
                     {"jt:EnableNextOriginal", 71422}, {"jt:ImageCount", 71423}});
    TLVariant layers, thumbnails;
    if (FirstValue(item, 71600, layers) && !layers.IsUndefined()) {
      // The thumbnails flag is a setting of its own in the model but an attribute in the document,
      // so this case is put together by hand. With 71601 as the value, or a flag other than
      // "true", the plain parameter is written and the flag is left out.
      if (layers != O(71601) && FirstValue(item, 71603, thumbnails) &&
          ValueText(thumbnails) == "true") {
        TLElementWriter element(out, "jt:CreateMultiLayers", false, false);
        element.AddAttribute("jt:withThumbnails", ValueText(thumbnails));
        element.CloseStartTag(false);
        element.WriteText(ValueText(layers), true);
      } else {
        WriteParameter(out, item, "jt:CreateMultiLayers", 71600);
      }
    }
    WriteMediumSize(out, item, "jt:OutputMediumSize", 70942, 70943, {71508, 71509, 71510, 71511},
                    71514);
    WriteGroup(out, item, "jt:Magnification", {{"jt:Isotropic", 71420}, {"jt:Anamorphic", 71421}},
               true);
    WriteGroup(out, item, "jt:EdgeErase", {{"jt:Edge", 71219}}, true);
    scanner->End();
  }
  CloseOperation(operation, eAcquire);
}

void TLDirectionsDocumentWriter::WriteBoxIn(std::string& out, TLServiceItemImpl* item) {
  auto operation = OpenOperation(out, item, eAcquire);
  StartDestination();
  {
    std::unique_ptr<TLElementWriter> mailbox;
    OpenServiceElement(out, item, "jt:Mailbox", mailbox);
    WriteParameters(out, item,
                    {{"jt:BoxIdentifier", 71800}, {"jt:BoxName", 71801}, {"jt:DocumentName", 71802}});
    WriteMediumSize(out, item, "jt:InputMediumSize", 70938, 70939, {71500, 71501, 71502, 71503},
                    71512);
    WriteGroup(out, item, "jt:AuthInfo",
               {{"jt:Method", 70001}, {"jt:OperatorName", 70002}, {"jt:Password", 70003}}, true);
    mailbox->End();
  }
  CloseOperation(operation, eAcquire);
}

void TLDirectionsDocumentWriter::WriteSubjectAndComment(std::string& out, TLServiceItemImpl* item) {
  WriteParameters(out, item, {{"jt:Subject", 70050}, {"jt:Comment", 70051}});
}

void TLDirectionsDocumentWriter::WriteBoxOut(std::string& out, TLServiceItemImpl* item) {
  auto operation = OpenOperation(out, item, eDistribute);
  // Subject, comment and serialization stand outside the destination: in destination mode these
  // calls run while output is still suppressed and leave no text.
  WriteSubjectAndComment(out, item);
  WriteGroup(out, item, "jt:Serialization", {{"jt:Compression", 70052}, {"jt:Format", 70100}},
             true);
  {
    TLElementWriter destinations(out, "jt:Destinations", true, true);
    StartDestination();
    std::unique_ptr<TLElementWriter> mailbox;
    OpenServiceElement(out, item, "jt:Mailbox", mailbox);
    WriteParameters(out, item,
                    {{"jt:Name", 76001}, {"jt:KeyNumber", 70600}, {"jt:FilingPolicy", 70010},
                     {"jt:BoxIdentifier", 71800}, {"jt:BoxName", 71801}});
    WriteGroup(out, item, "jt:AuthInfo",
               {{"jt:Method", 70001}, {"jt:OperatorName", 70002}, {"jt:Password", 70003}}, true);
    WriteParameters(out, item,
                    {{"jt:DocumentIdentifier", 71809}, {"jt:DocumentName", 71802}, {"jt:Result", 70300}});
    // The order matters in destination mode: the mailbox's end tag has to be written while output
    // is on, and suppression must be back before the block ends, because that is where the end tag
    // of jt:Destinations is produced.
    mailbox->End();
    TLElementWriter::SetOutputSuppressed(m_destinationMode);
  }
  CloseOperation(operation, eDistribute);
}

// ENCRYPT and SIGN tell what the item asks for; the result tells whether it can be done, which
// takes a certificate too. With encryption asked for and 74002 empty, ENCRYPT is true and the
// result false, so callers have to test both. 70418 and 70420 count as not asking.
bool TLDirectionsDocumentWriter::IsSecure(TLServiceItemImpl* item, bool& encrypt, bool& sign) {
  TLVariant value;
  encrypt = FirstValue(item, 74003, value) && !value.IsUndefined() && value != O(70418);
  sign = FirstValue(item, 74004, value) && !value.IsUndefined() && value != O(70420);
  bool certificate = !FirstText(item, 74002).empty();
  return (encrypt || sign) && certificate;
}

void TLDirectionsDocumentWriter::WriteKeyInfo(std::string& out, TLServiceItemImpl* item) {
  TLElementWriter keyInfo(out, "ds:KeyInfo", false, false);
  // The prefix is declared on the element itself because the envelope's declaration of it is left
  // out when the flow carries no encrypted data.
  keyInfo.AddAttribute("xmlns:ds", kXmlSignatureNamespace);
  keyInfo.CloseStartTag(true);
  WriteGroup(out, item, "ds:X509Data", {{"ds:X509Certificate", 74002}}, false);
}

// Mail and internet fax share this frame. They differ in the service element and its parameters,
// and in the serialization: mail goes through WriteSerialization, which can add a signature and a
// protection, while internet fax writes compression and format alone.
void TLDirectionsDocumentWriter::WriteMailLike(std::string& out, TLServiceItemImpl* item,
                                               bool internetFax) {
  auto operation = OpenOperation(out, item, eDistribute);
  WriteSubjectAndComment(out, item);
  if (internetFax)
    WriteGroup(out, item, "jt:Serialization", {{"jt:Compression", 70052}, {"jt:Format", 70100}},
               true);
  else
    WriteSerialization(out, item);
  bool encrypt = false, sign = false;
  bool secure = IsSecure(item, encrypt, sign);
  if (secure && encrypt) WriteGroup(out, item, "jt:Encryption", {{"jt:Method", 74003}}, false);
  if (secure && sign) WriteGroup(out, item, "jt:Signature", {{"jt:Method", 74004}}, false);
  {
    TLElementWriter destinations(out, "jt:Destinations", true, true);
    StartDestination();
    std::unique_ptr<TLElementWriter> service;
    OpenServiceElement(out, item, internetFax ? "jt:IFax" : "jt:Smtp", service);
    if (internetFax) {
      WriteParameters(out, item,
                      {{"jt:Name", 76001}, {"jt:KeyNumber", 70600}, {"jt:Address", 70150},
                       {"jt:OffRampTransmissionMode", 70202}, {"jt:Result", 70300}});
    } else {
      WriteParameters(out, item,
                      {{"jt:Name", 76001}, {"jt:KeyNumber", 70600}, {"jt:Address", 70150},
                       {"jt:Result", 70300}});
      WriteGroup(out, item, "jt:Recipient", {{"jt:Surname", 74000}, {"jt:GivenName", 74001}}, true);
    }
    // The certificate belongs to the destination and is written in destination mode too, unlike
    // the encryption and signature methods above, which fall in the suppressed part.
    if (secure) WriteKeyInfo(out, item);
    service->End();
    TLElementWriter::SetOutputSuppressed(m_destinationMode);
  }
  CloseOperation(operation, eDistribute);
}

void TLDirectionsDocumentWriter::WriteFax(std::string& out, TLServiceItemImpl* item, int key) {
  auto operation = OpenOperation(out, item, eDistribute);
  std::string distributePath = TLElementWriter::GetXPath(3);
  WriteSubjectAndComment(out, item);
  WriteGroup(out, item, "jt:Serialization", {{"jt:Compression", 70052}, {"jt:Format", 70100}},
             true);
  {
    TLElementWriter destinations(out, "jt:Destinations", true, true);
    StartDestination();
    std::unique_ptr<TLElementWriter> fax;
    OpenServiceElement(out, item, "jt:Fax", fax);
    WriteParameters(out, item,
                    {{"jt:Name", 76001}, {"jt:KeyNumber", 70600}, {"jt:LineType", 73000},
                     {"jt:DialNumber", 70200}, {"jt:TransmissionMode", 70201},
                     {"jt:TimeSpecified", 70151}});
    // One defined value among the four is enough for the element. With only 73150 set, the box
    // identifier is followed by an empty jt:AuthInfo, since that group is written without the
    // value test.
    if (HasAnyValue(item, {73150, 70001, 70002, 73153})) {
      TLElementWriter remote(out, "jt:RemoteMailbox", true, true);
      WriteParameter(out, item, "jt:BoxIdentifier", 73150);
      WriteGroup(out, item, "jt:AuthInfo",
                 {{"jt:Method", 70001}, {"jt:OperatorName", 70002}, {"jt:Password", 73153}}, false);
    }
    WriteGroup(out, item, "jt:RelayBroadscast",
               {{"jt:RemoteIdentifier", 73104}, {"jt:Print", 73105}, {"jt:FinalDestinations", 73106}},
               true);
    WriteParameters(out, item, {{"jt:FCode", 73100}, {"jt:Passcode", 73101}, {"jt:Result", 70300}});
    fax->End();
    TLElementWriter::SetOutputSuppressed(m_destinationMode);
  }
  // Records where the result of this step will stand, as the source of the notification's link.
  // KEY is the ID PrepareNotification returned; WriteNotification files the target path under that
  // same ID, and AddNotificationAssign joins the two. A destination copy is not a step of the flow
  // and registers nothing.
  if (!m_destinationMode) m_registry.Register(item, (distributePath + "/jt:Result/jt:Messaging").c_str(), key);
  CloseOperation(operation, eDistribute);
}

// Built like WriteFax, with two differences in the data: the serialization may carry signature and
// protection, and the operator name comes from 72008 instead of 70002.
void TLDirectionsDocumentWriter::WriteFileTransfer(std::string& out, TLServiceItemImpl* item,
                                                   int key) {
  auto operation = OpenOperation(out, item, eDistribute);
  std::string distributePath = TLElementWriter::GetXPath(3);
  WriteSubjectAndComment(out, item);
  WriteSerialization(out, item);
  {
    TLElementWriter destinations(out, "jt:Destinations", true, true);
    StartDestination();
    std::unique_ptr<TLElementWriter> transfer;
    OpenServiceElement(out, item, "jt:FileTransfer", transfer);
    WriteParameters(out, item,
                    {{"jt:Name", 76001}, {"jt:KeyNumber", 70600}, {"jt:FilingPolicy", 70010},
                     {"jt:Repository", 72001}});
    WriteGroup(out, item, "jt:AuthInfo",
               {{"jt:Method", 70001}, {"jt:OperatorName", 72008}, {"jt:Password", 70003}}, true);
    WriteParameters(out, item,
                    {{"jt:FolderName", 72006}, {"jt:DocumentName", 72007}, {"jt:Result", 70300}});
    transfer->End();
    TLElementWriter::SetOutputSuppressed(m_destinationMode);
  }
  if (!m_destinationMode) m_registry.Register(item, (distributePath + "/jt:Result/jt:Messaging").c_str(), key);
  CloseOperation(operation, eDistribute);
}

void TLDirectionsDocumentWriter::WritePrint(std::string& out, TLServiceItemImpl* item) {
  auto operation = OpenOperation(out, item, ePrint);
  StartDestination();
  // Written without the value test, so a print step has its jt:LocalPrint even when no print
  // setting is present.
  WriteGroup(out, item, "jt:LocalPrint",
             {{"jt:InputTray", 75000}, {"jt:MediumType", 75017}, {"jt:Copies", 75050},
              {"jt:EnableCollation", 75051}, {"jt:DocumentOrientation", 75052}, {"jt:Plex", 75100},
              {"jt:OutputTray", 75250}, {"jt:Staple", 75150}, {"jt:Punch", 75200}},
             false);
  CloseOperation(operation, ePrint);
}

void TLDirectionsDocumentWriter::WriteInvoke(std::string& out, TLServiceItemImpl* item) {
  // An external service has no destination form. Returning before any element is opened leaves the
  // suppression state and the positions untouched.
  if (m_destinationMode) return;
  bool fileValue = item->HasFileValue();
  TLElementWriter invoke(out, "jt:Invoke", false, false, fileValue ? -1 : m_positions[eInvoke]);
  if (!fileValue) item->SetPathReferenceBase(TLElementWriter::GetXPath(3).c_str());
  WriteOperationAttributes(invoke, item);
  // Both sources are XML already; escaping would turn their markup into plain text. The element is
  // not opened by OpenOperation, so ending and counting it are done by hand below.
  invoke.WriteText(fileValue ? FirstText(item, 70410) : std::string(item->GetRawXml()), false);
  invoke.End();
  ++m_positions[eInvoke];
}

void TLDirectionsDocumentWriter::WriteSerialization(std::string& out, TLServiceItemImpl* item) {
  if (!HasAnyValue(item, {70052, 70100})) return;
  TLElementWriter serialization(out, "jt:Serialization", true, true);
  WriteParameters(out, item, {{"jt:Compression", 70052}, {"jt:Format", 70100}});
  TLVariant format;
  bool secureFormat = FirstValue(item, 70100, format) &&
                      (format == O(70106) || format == O(70107) || format == O(70146));
  // Three formats can carry security settings, and one of the two methods is enough to get here.
  // Each writer then decides for itself: without 70112 no jt:Signature appears, while
  // jt:Protection is opened in either case.
  if (secureFormat && HasAnyValue(item, {70112, 70123})) {
    WriteSignature(out, item);
    WriteProtection(out, item, format == O(70107));
  }
}

void TLDirectionsDocumentWriter::WriteSignature(std::string& out, TLServiceItemImpl* item) {
  TLVariant method;
  if (!FirstValue(item, 70112, method) || method.IsUndefined()) return;
  std::string stamp;
  // The stamp location is worth writing when the method is not 70114 and the location is defined
  // and differs from the default in the member's meta. In the other cases the attribute receives
  // an empty text.
  if (method != O(70114)) {
    TLComplexAttribute* signature = item->GetComplexAttribute(O(70112));
    TLAttributeMeta* member = signature && signature->GetMeta()
                                  ? signature->GetMeta()->GetAttribute(O(70118))
                                  : nullptr;
    TLVariant location;
    if (member && signature->GetCount(O(70118)) > 0 &&
        signature->GetValue(location, O(70118), 0) == eSuccess && !location.IsUndefined() &&
        location != member->GetDefaultValue())
      stamp = ValueText(location);
  }
  TLElementWriter element(out, "jt:Signature", false, false);
  element.AddAttribute("jt:stampLocation", stamp);
  element.CloseStartTag(true);
  WriteParameter(out, item, "jt:Method", 70112);
}

}  // namespace TLCore

namespace TLCore {
namespace {

// Text of value INDEX of a member. A null complex attribute, an index past the last value, a
// failed read and an undefined value all give an empty string, so callers cannot tell them apart.
std::string MemberText(TLComplexAttribute* complex, int id, int index = 0) {
  TLVariant value;
  if (!complex || complex->GetCount(static_cast<TLOIDs>(id)) <= index ||
      complex->GetValue(value, static_cast<TLOIDs>(id), index) != eSuccess)
    return std::string();
  return ValueText(value);
}

void WritePermissions(std::string& out, TLComplexAttribute* protection) {
  const std::pair<const char*, int> permissions[] = {
      {"jt:Edit", 70134}, {"jt:Print", 70135}, {"jt:Copy", 70136}};
  for (const auto& [name, id] : permissions) {
    // The presence of the member decides, not its text: a permission the model lacks leaves no
    // element, one with an empty text still does.
    if (protection->GetCount(static_cast<TLOIDs>(id)) > 0)
      TLElementWriter element(out, name, MemberText(protection, id).c_str(), true);
  }
}

// ESCAPE is true for a plain password and false for an encrypted one, which is XML and has to keep
// its markup. An empty text gives an empty jt:Password, not a missing one.
void WritePassword(std::string& out, const std::string& text, bool escape) {
  if (text.empty()) {
    TLElementWriter element(out, "jt:Password", true, true);
    return;
  }
  TLElementWriter element(out, "jt:Password", false, false);
  element.CloseStartTag(false);
  // The element is open: the depth counts it already.
  element.WriteText(escape ? text : Reindent(text, TLElementWriter::GetCurrentDepth()), escape);
}

void WritePasswordKeys(std::string& out, TLComplexAttribute* protection, int member) {
  TLElementWriter keys(out, "jt:Keys", true, true);
  WritePassword(out, MemberText(protection, member), true);
}

void WriteEncryptedKeys(std::string& out, TLComplexAttribute* protection, int member) {
  TLElementWriter keys(out, "jt:Keys", true, true);
  WritePassword(out, MemberText(protection, member), false);
}

void WriteCertificateKeys(std::string& out, TLComplexAttribute* protection, int member) {
  TLElementWriter keys(out, "jt:Keys", true, true);
  TLElementWriter certifications(out, "jt:Certifications", true, true);
  for (int i = 0; i < protection->GetCount(static_cast<TLOIDs>(member)); ++i) {
    std::string certificate = MemberText(protection, member, i);
    // Blank entries are skipped, so the list may hold fewer keys than the member has values. The
    // writers below live for one pass of the loop and close in reverse order, giving each
    // certificate a jt:KeyInfo-level element of its own.
    if (certificate.empty()) continue;
    TLElementWriter keyInfo(out, "ds:KeyInfo", false, false);
    keyInfo.AddAttribute("xmlns:ds", kXmlSignatureNamespace);
    keyInfo.CloseStartTag(true);
    TLElementWriter data(out, "ds:X509Data", true, true);
    TLElementWriter element(out, "ds:X509Certificate", certificate.c_str(), true);
  }
}

// 1 password, 2 certificates, 0 neither.
int KeySource(TLComplexAttribute* protection, int password, int certificates) {
  // The password is tested first and wins when certificates are present as well. An empty password
  // counts as none, whereas certificates are judged by their number and not by their text.
  if (!MemberText(protection, password).empty()) return 1;
  if (protection->GetCount(static_cast<TLOIDs>(certificates)) > 0) return 2;
  return 0;
}

}  // namespace

void TLDirectionsDocumentWriter::WriteProtection(std::string& out, TLServiceItemImpl* item,
                                                 bool paperlyn) {
  TLElementWriter group(out, "jt:Protection", true, true);
  WriteParameter(out, item, "jt:Method", 70123);
  TLVariant method;
  // jt:Protection and a method, if there is one, are already written here; the permissions follow
  // only for a defined method other than 70124.
  if (!FirstValue(item, 70123, method) || method.IsUndefined() || method == O(70124)) return;
  TLComplexAttribute* protection = item->GetComplexAttribute(O(70123));
  if (!protection || !protection->GetMeta() || protection->GetMeta()->GetAttributeCount() == 0)
    return;
  int source1 = KeySource(protection, 70130, 70131);
  int source2 = KeySource(protection, 70132, 70133);
  if (source1 != 0) {
    TLElementWriter permission(out, "jt:Permission", true, true);
    { TLElementWriter access(out, "jt:AccessControl", "All", true); }
    WritePermissions(out, protection);
    if (source1 == 1) {
      // An encrypted password is preferred to the plain one, but it is reached only when the plain
      // member has text, because KeySource judges by that member.
      if (protection->GetCount(O(77131)) > 0)
        WriteEncryptedKeys(out, protection, 77131);
      else
        WritePasswordKeys(out, protection, 70130);
    } else {
      WriteCertificateKeys(out, protection, 70131);
    }
  }
  if (source2 != 0) {
    TLElementWriter permission(out, "jt:Permission", true, true);
    WritePermissions(out, protection);
    if (source2 == 1) {
      if (protection->GetCount(O(77132)) > 0)
        WriteEncryptedKeys(out, protection, 77132);
      else
        WritePasswordKeys(out, protection, 70132);
    } else {
      WriteCertificateKeys(out, protection, 70133);
    }
  } else if (paperlyn && source1 != 2) {
    TLElementWriter permission(out, "jt:Permission", true, true);
    WritePermissions(out, protection);
    WritePasswordKeys(out, protection, 70132);
  }
}

void TLDirectionsDocumentWriter::WriteMessageContent(std::string& out, TLServiceItemImpl* item) {
  WriteParameters(out, item, {{"jt:Enabled", 75300}, {"jt:Subject", 70050}, {"jt:Comment", 70051}});
  TLElementWriter smtp(out, "jt:Smtp", true, true);
  WriteParameters(out, item,
                  {{"jt:Name", 76001}, {"jt:KeyNumber", 70600}, {"jt:Address", 70150},
                   {"jt:Result", 70300}});
  WriteGroup(out, item, "jt:Recipient", {{"jt:Surname", 74000}, {"jt:GivenName", 74001}}, true);
}

// Writes the dependents in the order the item holds them. Raw text and assignments go out as kept;
// of the service items, mail notifications and workspaces are written and other kinds are passed
// over.
void TLDirectionsDocumentWriter::WriteDependentItems(std::string& out, TLServiceItemImpl* item) {
  for (int i = 0; i < item->GetDependentItemCount(); ++i) {
    TLDependentItem* dependent = item->GetNextDependentItems(i);
    if (!dependent) continue;
    switch (dependent->GetKind()) {
      case TLDependentItem::eRawText:
        if (*dependent->GetText()) {
          out += dependent->GetText();
          out += "\r\n";
        }
        break;
      case TLDependentItem::eAssign: {
        WriteDependentAssign(out, *dependent);
        break;
      }
      case TLDependentItem::eServiceItem: {
        auto* service = static_cast<TLServiceItemImpl*>(dependent->GetServiceItem());
        if (!service) break;
        int type = static_cast<int>(service->GetItemServiceType());
        if (type == TLServiceItemMeta::eMailNotification) {
          TLElementWriter message(out, "jt:Message", false, false, m_positions[eMessage]);
          service->SetPathReferenceBase(TLElementWriter::GetXPath(3).c_str());
          for (const auto& [name, value] : dependent->Attributes())
            message.AddAttribute(name.c_str(), value);
          message.CloseStartTag(true);
          WriteMessageContent(out, service);
          message.End();
          // The same counter is used by WriteNotification, so kept messages and those made by the
          // writer share one numbering of jt:Message.
          ++m_positions[eMessage];
        } else if (type == TLServiceItemMeta::eWorkspace) {
          // The element is opened on a throwaway string just to learn the path it has at this
          // place in the document. What reaches the output is the raw XML, so the attributes added
          // to the scratch element do not.
          std::string scratch;
          {
            TLElementWriter workspace(scratch, "jt:Workspace", false, false,
                                      m_positions[eWorkspace]);
            service->SetPathReferenceBase(TLElementWriter::GetXPath(3).c_str());
            for (const auto& [name, value] : dependent->Attributes())
              workspace.AddAttribute(name.c_str(), value);
          }
          out += service->GetRawXml();
          out += "\r\n";
          ++m_positions[eWorkspace];
        }
        break;
      }
    }
  }
}

void TLDirectionsDocumentWriter::WriteServiceItem(std::string& out, TLServiceItemImpl* item,
                                                  bool destinationMode) {
  // WriteParameter and the open and close helpers read this member, so each way out of a
  // destination call has to set it back to false; otherwise the next element would be written as a
  // destination.
  m_destinationMode = destinationMode;
  int type = static_cast<int>(item->GetItemServiceType());
  if (type < TLServiceItemMeta::eScan || type > TLServiceItemMeta::eExternalService) {
    TL_ASSERT_FAILED();
    m_destinationMode = false;
    return;
  }
  int key = 0;
  bool notifying = !destinationMode &&
                   (type == TLServiceItemMeta::eFax || type == TLServiceItemMeta::eFileTransfer);
  // This has to come before the step is written, because WriteFax and WriteFileTransfer register
  // their result path under the key. The key stays 0 when no notification was made.
  if (notifying) key = PrepareNotification(item);
  // The document's links stand before the input step; they use the paths of
  // the first pass, which writing the step does not change.  A flow that
  // starts with several input steps (a concurrence of them) carries the
  // links once, before the first: a reader takes an assignment after a step
  // as that step's own, so a copy before a later input step would come back
  // as one more link on every read.
  if (!destinationMode && !m_documentLinksWritten &&
      (type == TLServiceItemMeta::eScan || type == TLServiceItemMeta::eBoxIn)) {
    WriteAssignGroups(out);
    m_documentLinksWritten = true;
  }
  std::string& text = out;
  switch (type) {
    case TLServiceItemMeta::eScan: WriteScan(text, item); break;
    case TLServiceItemMeta::eBoxIn: WriteBoxIn(text, item); break;
    case TLServiceItemMeta::eBoxOut: WriteBoxOut(text, item); break;
    case TLServiceItemMeta::eMail: WriteMailLike(text, item, false); break;
    case TLServiceItemMeta::eFax: WriteFax(text, item, key); break;
    case TLServiceItemMeta::eIFax: WriteMailLike(text, item, true); break;
    case TLServiceItemMeta::eFileTransfer: WriteFileTransfer(text, item, key); break;
    case TLServiceItemMeta::ePrint: WritePrint(text, item); break;
    case TLServiceItemMeta::eExternalService: WriteInvoke(text, item); break;
    default: break;
  }
  // A destination is the bare element: the dependents belong to the step in the flow and would be
  // out of place inside an operator input.
  if (destinationMode) {
    m_destinationMode = false;
    return;
  }
  // Added before the dependents are written so that it goes out with this step. Nothing is added
  // while either path is unknown, or when the item already holds the same assignment, so repeated
  // writes do not pile up copies.
  if (notifying) AddNotificationAssign(item);
  WriteDependentItems(out, item);
}

}  // namespace TLCore
