/*
 * Translates user-information objects to and from their XML elements. Tables pair the numbers used
 * in the interfaces with the names used on the wire, in both directions. Writing asks has_value at
 * each level and leaves out whatever has nothing set, so has_value and the writers must agree on
 * what counts. Reading builds objects top down, holds them in CAutoRelease and passes them out
 * only when complete, so a failure frees what was made so far. Both directions report with the
 * same long codes, 0 for success and -3 when memory or a list fails.
 */
#include "user_information_records.h"

#include "encrypted_value.h"
#include "ptr_list.h"
#include "string_buffer.h"
#include "base64.h"

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

namespace NVxmi::detail {
namespace {

// One pair of a value set. A number or a name appears once per table, so both lookups can stop at
// the first match.
struct Row {
  long number;
  const char* name;
};
// The names are the exact wire texts. Changing one changes what is sent and also what is
// recognised in a response.
constexpr Row kServices[] = {{0, "print"}, {1, "copy"}, {2, "scan"}, {3, "fax"}};
constexpr Row kRestrictions[] = {
    {0, "noRestriction"}, {1, "monochrome"}, {2, "limitedColorAndMonochrome"}, {3, "color"}, {4, "prohibit"}};
// The numbers are 1, 2 and 4 without a 3, so color_mode_name(3) is null and the attribute is left
// out.
constexpr Row kColorModes[] = {{1, "color"}, {2, "monochrome"}, {4, "limitedColor"}};
// Starts at 1, unlike the tables around it: a count type of 0 has no name.
constexpr Row kCountTypes[] = {{1, "duplex"}, {2, "reverse"}};
constexpr Row kPostProcessings[] = {{0, "mailBox"}, {1, "server"}, {2, "e-mail"}};
constexpr Row kFinishingTypes[] = {{0, "z-fold"}, {1, "c-fold"}, {2, "punch"}, {3, "staple"}, {4, "booklet"}};
constexpr Row kSendTypes[] = {{0, "normal"}, {1, "direct-FAX"}, {2, "iFAX"}, {3, "e-mailToFAX"}, {4, "relayBroadcast"}};
constexpr Row kReceiveTypes[] = {{0, "normal"}, {1, "polling"}};

// Null for a number outside the table. The writers rely on that to drop the attribute or element
// instead of sending a wrong name.
template <std::size_t N>
const char* name_of(const Row (&table)[N], long number) {
  for (const Row& row : table)
    if (row.number == number) return row.name;
  return nullptr;
}

// Compares whole texts with case: "color" gives 1 in kColorModes, "Color" gives nothing. A null
// name also gives nothing, which differs from a valid 0.
template <std::size_t N>
std::optional<long> number_of(const Row (&table)[N], const char* name) {
  if (name) {
    for (const Row& row : table)
      if (std::strcmp(row.name, name) == 0) return row.number;
  }
  return std::nullopt;
}

// The elements of LIST (none for a null list) in ITEMS: false when no
// position can be made.
template <class T>
bool items_of(IPmcPtrList<T>* list, std::vector<T*>& items) {
  return list_items(list, items) == 0;
}

// Whether any element of LIST passes TEST; a list that cannot be walked
// counts as holding nothing.
template <class T, class Test>
bool any_of(IPmcPtrList<T>* list, Test&& test) {
  // Copies the positions first and then tests them, stopping at the first element that passes.
  std::vector<T*> items;
  if (!items_of(list, items)) return false;
  for (T* item : items)
    if (test(*item)) return true;
  return false;
}

// Calls a getter only for its flag and drops the value. The flag starts as false, so a getter that
// does not touch it counts as unset.
template <class Record, class Getter>
bool present(const Record& record, Getter getter) {
  bool on = false;
  (record.*getter)(&on);
  return on;
}

// Treats null and empty alike. The passwords are deliberately not tested with it, since there an
// empty text differs from none.
bool has_text(const char* text) { return text && *text; }

// ------------------------------------------------------------------ writing

class CWriter {
 public:
  // Keeps references and a bare pointer, so serializer, namespace and prefix must outlive the
  // writer. Each start needs its matching end.
  CWriter(CLoggedSerializer& out, const std::string& ns, const char* prefix) : out_(out), ns_(ns), prefix_(prefix) {}

  void start(const char* name) { out_.StartElement(name, ns_.c_str(), "NONE", prefix_); }
  void end() { out_.EndElement(); }
  // A null text still writes the element, only without content. Callers that want no element must
  // test beforehand.
  void text(const char* name, const char* text) {
    start(name);
    if (text) out_.WriteString(text);
    end();
  }
  void number(const char* name, long value) { text(name, std::to_string(value).c_str()); }
  // Must come right after start, before text or children. A null value writes nothing, which is
  // how numbers without a name disappear.
  void attribute(const char* name, const char* value) {
    if (value) out_.SoapAttribute(name, "", value, "");
  }
  // NAME with an attribute ATTRIBUTE named from FIRST by NAMES (when set and
  // named) and COUNT as text (when set).
  void counted(const char* name, const char* attribute_name, bool first_set, const char* first_name,
               bool count_set, long count) {
    // For "Sheets" with type 1 and count 12, both set, this writes the element with countType
    // "duplex" and the text 12. With the count unset the element has the attribute and no text.
    start(name);
    if (first_set) attribute(attribute_name, first_name);
    if (count_set) out_.WriteString(std::to_string(count).c_str());
    end();
  }
  // For text that has to go into an element already opened with attributes, where text() would
  // open another.
  CLoggedSerializer& out() { return out_; }

 private:
  CLoggedSerializer& out_;
  const std::string& ns_;
  const char* prefix_;
};

// NAME tells a copy record from a print record; the content has the same form. The caller tests
// has_value first, so an element without entries is not written.
long write_print_record(CWriter& w, const char* name, const IPrintRecord& record) {
  std::vector<ISheetsItem*> sheets;
  std::vector<ICounterItem*> impressions;
  // Both lists are walked before the element is started, so this failure leaves nothing half
  // written.
  if (!items_of(record.get_sheets(), sheets) || !items_of(record.get_impressions(), impressions)) return -3;
  w.start(name);
  for (ISheetsItem* s : sheets) {
    // Entries with neither type nor count set would be empty elements and are passed over.
    if (!has_value(*s)) continue;
    bool type_set = false, count_set = false;
    long type = s->get_count_type(&type_set);
    long count = s->get_count(&count_set);
    // The name is looked up even when the type is unset; counted ignores it in that case.
    w.counted("Sheets", "countType", type_set, count_type_name(type), count_set, count);
  }
  for (ICounterItem* i : impressions) {
    if (!has_value(*i)) continue;
    bool mode_set = false, count_set = false;
    long mode = i->get_color_mode(&mode_set);
    long count = i->get_count(&count_set);
    w.counted("Impressions", "colorMode", mode_set, color_mode_name(mode), count_set, count);
  }
  w.end();
  return 0;
}

// The flag decides, not the value: a count that was set to 0 is written as 0.
void write_optional_number(CWriter& w, const char* name, bool set, long value) {
  if (set) w.number(name, value);
}

// Writes send records, then receive records, then the call rate of the fax record itself. The
// caller has tested has_value.
long write_fax_record(CWriter& w, const IFaxRecord& record) {
  std::vector<ISendRecord*> sends;
  std::vector<IReceiveRecord*> receives;
  if (!items_of(record.get_send_records(), sends) || !items_of(record.get_receive_records(), receives)) return -3;
  w.start("FAXRecord");
  for (ISendRecord* s : sends) {
    if (!has_value(*s)) continue;
    // One flag per getter, in the order type, count, impressions, call rate. The indexes below
    // must follow the same order.
    bool set[4] = {};
    long type = s->get_type(&set[0]);
    long count = s->get_count(&set[1]);
    long impressions = s->get_impressions(&set[2]);
    long rate = s->get_call_rate(&set[3]);
    w.start("SendRecord");
    // A set type without a name in the table still writes the record, just without sendType.
    if (set[0]) w.attribute("sendType", send_type_name(type));
    write_optional_number(w, "Count", set[1], count);
    write_optional_number(w, "Impressions", set[2], impressions);
    write_optional_number(w, "CallRate", set[3], rate);
    w.end();
  }
  for (IReceiveRecord* r : receives) {
    if (!has_value(*r)) continue;
    bool set[4] = {};
    long type = r->get_type(&set[0]);
    long count = r->get_count(&set[1]);
    long impressions = r->get_impressions(&set[2]);
    long rate = r->get_call_rate(&set[3]);
    w.start("ReceiveRecord");
    if (set[0]) w.attribute("receiveType", receive_type_name(type));
    write_optional_number(w, "Count", set[1], count);
    write_optional_number(w, "Impressions", set[2], impressions);
    // Stands between Impressions and CallRate, which is why the numbers are not written in one go
    // as for a send record. One without values is left out, so no empty PrintRecord arises.
    if (IPrintRecord* print = r->get_print_record(); print && has_value(*print)) {
      // A non-zero code is passed up through the writers and ends the whole request, so the open
      // elements are not closed here.
      if (long e = write_print_record(w, "PrintRecord", *print); e != 0) return e;
    }
    write_optional_number(w, "CallRate", set[3], rate);
    w.end();
  }
  // Separate from the call rates inside the single records: this one belongs to the FAXRecord
  // element.
  bool rate_set = false;
  long rate = record.get_call_rate(&rate_set);
  write_optional_number(w, "CallRate", rate_set, rate);
  w.end();
  return 0;
}

// Writes the parts in the fixed order copy, print, scan, fax, finishing. A part that is null or
// has nothing set leaves no element.
long write_account_record(CWriter& w, const IAccountRecord& record) {
  std::vector<ICountsItem*> counts;
  if (!items_of(record.get_finishing_counts(), counts)) return -3;
  w.start("AccountRecord");
  if (IPrintRecord* copy = record.get_copy_record(); copy && has_value(*copy)) {
    if (long e = write_print_record(w, "CopyRecord", *copy); e != 0) return e;
  }
  if (IPrintRecord* print = record.get_print_record(); print && has_value(*print)) {
    if (long e = write_print_record(w, "PrintRecord", *print); e != 0) return e;
  }
  // Written in place instead of through write_print_record, because scan entries carry two
  // attributes and counted handles one.
  if (IScanRecord* scan = record.get_scan_record(); scan && has_value(*scan)) {
    std::vector<IImpressions*> impressions;
    if (!items_of(scan->get_impressions(), impressions)) return -3;
    w.start("ScanRecord");
    for (IImpressions* i : impressions) {
      if (!has_value(*i)) continue;
      bool set[3] = {};
      long mode = i->get_color_mode(&set[0]);
      long processing = i->get_post_processing(&set[1]);
      long count = i->get_count(&set[2]);
      w.start("Impressions");
      // Both attributes are written before the text, since the start tag must still be open for
      // them.
      if (set[0]) w.attribute("colorMode", color_mode_name(mode));
      if (set[1]) w.attribute("postProcessing", post_processing_name(processing));
      if (set[2]) w.out().WriteString(std::to_string(count).c_str());
      w.end();
    }
    w.end();
  }
  if (IFaxRecord* fax = record.get_fax_record(); fax && has_value(*fax)) {
    if (long e = write_fax_record(w, *fax); e != 0) return e;
  }
  // "FinishingRecord" around the entries that are set; none without one.
  bool open = false;
  // If only the third of three entries is set, the element starts at the third and is closed once
  // after the loop.
  for (ICountsItem* c : counts) {
    if (!has_value(*c)) continue;
    if (!open) w.start("FinishingRecord");
    open = true;
    bool type_set = false, count_set = false;
    long type = c->get_finishing_type(&type_set);
    long count = c->get_count(&count_set);
    w.counted("Counts", "finishingType", type_set, finishing_type_name(type), count_set, count);
  }
  if (open) w.end();
  w.end();
  return 0;
}

// ------------------------------------------------------------------ reading

// The element children of NODE in document order.
std::vector<fd::xml::Node> element_children(const fd::xml::Node& node) {
  // Leaves out text, comments and other nodes, so indentation between elements does not matter to
  // the readers.
  std::vector<fd::xml::Node> out;
  for (fd::xml::Node child = node.firstChild(); child; child = child.nextSibling())
    if (child.nodeType() == fd::xml::NODE_ELEMENT) out.push_back(child);
  return out;
}

// Sets a member from the attribute NAME of ELEMENT when the attribute is
// present and its text is in the value set.
template <class Set>
void read_attribute(const fd::xml::Node& element, const char* name, std::optional<long> (*value_of)(const char*),
                    Set&& set) {
  // A missing attribute and an unknown text have the same effect: the setter is not called and the
  // member stays unset. For colorMode "monochrome" the setter gets 2.
  std::optional<std::string> text = element.getAttribute(name);
  if (!text) return;
  if (std::optional<long> v = value_of(text->c_str())) set(*v);
}

// Like read_attribute, but for values that stand as the text of an element, such as Service.
template <class Set>
void read_named_text(const fd::xml::Node& element, std::optional<long> (*value_of)(const char*), Set&& set) {
  std::string text = element.text();
  if (std::optional<long> v = value_of(text.c_str())) set(*v);
}

// For types that need no lists of their own. The result can be null and is tested by each caller.
template <class T>
T* make_plain() {
  return new (std::nothrow) T();
}

// Appends ITEM to LIST; on failure ITEM is released.  0 or the list's code.
template <class T>
long append(IPmcPtrList<T>* list, T* item) {
  // Either way the caller is rid of ITEM: it belongs to the list or is gone. It must not be used
  // after a failure.
  long r = list->add_tail(item);
  if (r != 0) item->release();
  return r;
}

// Reads the content shared by CopyRecord and PrintRecord. Children with other names are ignored.
// OUT is written only when the whole record was read.
long read_print_record(const fd::xml::Node& element, IPrintRecord** out) {
  CPrintRecord* record = CPrintRecord::make();
  if (!record) return -3;
  // From here on, the early returns free the record with the entries it has so far.
  CAutoRelease<IPrintRecord> held(record);
  for (const fd::xml::Node& child : element_children(element)) {
    std::string name = child.baseName();
    if (name == "Sheets") {
      auto* item = make_plain<CSheetsItem>();
      if (!item) return -3;
      // The count is set even when the element has no text, in which case it becomes 0.
      item->set_count(read_number(child.text()));
      read_attribute(child, "countType", count_type_value, [&](long v) { item->set_count_type(v); });
      // The template argument is spelled out because item is of the class type and the list is of
      // the interface type, so deduction would find two answers.
      if (long r = append<ISheetsItem>(record->get_sheets(), item); r != 0) return r;
    } else if (name == "Impressions") {
      auto* item = make_plain<CCounterItem>();
      if (!item) return -3;
      item->set_count(read_number(child.text()));
      read_attribute(child, "colorMode", color_mode_value, [&](long v) { item->set_color_mode(v); });
      if (long r = append<ICounterItem>(record->get_impressions(), item); r != 0) return r;
    }
  }
  *out = held.detach();
  return 0;
}

// Fills service, restriction and limits. A service or restriction with an unknown name stays unset
// and the right is kept all the same.
long read_internal_right(const fd::xml::Node& element, IAuthorizedRight** out) {
  CAuthorizedRight* right = CAuthorizedRight::make();
  if (!right) return -3;
  CAutoRelease<IAuthorizedRight> held(right);
  for (const fd::xml::Node& child : element_children(element)) {
    std::string name = child.baseName();
    if (name == "Service") {
      read_named_text(child, service_value, [&](long v) { right->set_service(v); });
    } else if (name == "ColorModeRestriction") {
      read_named_text(child, color_mode_restriction_value, [&](long v) { right->set_color_mode_restriction(v); });
    } else if (name == "ImpressionsLimit") {
      auto* item = make_plain<CCounterItem>();
      if (!item) return -3;
      item->set_count(read_number(child.text()));
      read_attribute(child, "colorMode", color_mode_value, [&](long v) { item->set_color_mode(v); });
      if (long r = append<ICounterItem>(right->get_limits(), item); r != 0) return r;
    }
  }
  *out = held.detach();
  return 0;
}

// The authority is created and attached before the children are read, so the right has one even
// when no Authority element follows. No mode is then set in it.
long read_external_right(const fd::xml::Node& element, IAuthorizedRightExternal** out) {
  auto* right = make_plain<CAuthorizedRightExternal>();
  if (!right) return -3;
  CAutoRelease<IAuthorizedRightExternal> held(right);
  auto* authority = make_plain<CAuthority>();
  if (!authority) return -3;
  // From here the right owns the authority, and releasing the right on a later failure covers
  // both.
  right->set_authority(authority);
  for (const fd::xml::Node& child : element_children(element)) {
    std::string name = child.baseName();
    if (name == "Service") {
      read_named_text(child, service_value, [&](long v) { right->set_service(v); });
    } else if (name == "Authority") {
      std::optional<std::string> mode = child.getAttribute("colorMode");
      // Without colorMode there is nothing to tell which mode is meant, so the element is skipped.
      if (!mode) continue;
      // The text "true" switches the mode on. Other text calls the setter with false, so the mode
      // is then stated as off and not left open.
      bool on = child.text() == "true";
      if (*mode == "color") authority->set_color(on);
      else if (*mode == "monochrome") authority->set_monochrome(on);
      else if (*mode == "limitedColor") authority->set_limited_color(on);
    }
  }
  *out = held.detach();
  return 0;
}

// Reads the two kinds of record into the lists that make() provided, and the call rate that stands
// directly below the element.
long read_fax_record(const fd::xml::Node& element, IFaxRecord** out) {
  CFaxRecord* record = CFaxRecord::make();
  if (!record) return -3;
  CAutoRelease<IFaxRecord> held(record);
  // The numbers of a send or receive record from its children.
  auto read_numbers = [](const fd::xml::Node& node, ISendRecord& r) {
    // Takes the send interface, which the receive interface extends, so one function fills both
    // kinds. Names it does not know, such as PrintRecord, are left to the caller.
    for (const fd::xml::Node& child : element_children(node)) {
      std::string name = child.baseName();
      if (name == "Count") r.set_count(read_number(child.text()));
      else if (name == "Impressions") r.set_impressions(read_number(child.text()));
      else if (name == "CallRate") r.set_call_rate(read_number(child.text()));
    }
  };
  for (const fd::xml::Node& child : element_children(element)) {
    std::string name = child.baseName();
    if (name == "SendRecord") {
      auto* send = make_plain<CSendRecord>();
      if (!send) return -3;
      // No holder is needed for a send record, as nothing between its creation and append can
      // return early.
      read_attribute(child, "sendType", send_type_value, [&](long v) { send->set_type(v); });
      read_numbers(child, *send);
      if (long r = append<ISendRecord>(record->get_send_records(), send); r != 0) return r;
    } else if (name == "ReceiveRecord") {
      auto* receive = make_plain<CReceiveRecord>();
      if (!receive) return -3;
      // Reading the nested print record below can fail and return, so the receive record needs a
      // holder until it is in the list.
      CAutoRelease<IReceiveRecord> receive_held(receive);
      read_attribute(child, "receiveType", receive_type_value, [&](long v) { receive->set_type(v); });
      read_numbers(child, *receive);
      for (const fd::xml::Node& part : element_children(child)) {
        if (part.baseName() != "PrintRecord") continue;
        IPrintRecord* print = nullptr;
        if (long r = read_print_record(part, &print); r != 0) return r;
        receive->set_print_record(print);
      }
      // detach comes first so that append alone is responsible: it gives the record to the list or
      // releases it. Passing the pointer while still held would free it twice.
      if (long r = append<IReceiveRecord>(record->get_receive_records(), receive_held.detach()); r != 0) return r;
    } else if (name == "CallRate") {
      record->set_call_rate(read_number(child.text()));
    }
  }
  *out = held.detach();
  return 0;
}

long read_account_record(const fd::xml::Node& element, IAccountRecord** out) {
  auto* record = make_plain<CAccountRecord>();
  if (!record) return -3;
  CAutoRelease<IAccountRecord> held(record);
  for (const fd::xml::Node& child : element_children(element)) {
    std::string name = child.baseName();
    // Both names have the same content and one reader; only the setter at the end differs.
    if (name == "CopyRecord" || name == "PrintRecord") {
      IPrintRecord* print = nullptr;
      if (long r = read_print_record(child, &print); r != 0) return r;
      if (name == "CopyRecord") record->set_copy_record(print);
      else record->set_print_record(print);
    } else if (name == "ScanRecord") {
      CScanRecord* scan = CScanRecord::make();
      if (!scan) return -3;
      // Attached before it is filled, so the holder of the account record also covers the scan
      // record on failure. The pointer scan stays usable because the record keeps that same
      // object.
      record->set_scan_record(scan);
      for (const fd::xml::Node& entry : element_children(child)) {
        if (entry.baseName() != "Impressions") continue;
        auto* item = make_plain<CImpressions>();
        if (!item) return -3;
        item->set_count(read_number(entry.text()));
        read_attribute(entry, "colorMode", color_mode_value, [&](long v) { item->set_color_mode(v); });
        read_attribute(entry, "postProcessing", post_processing_value, [&](long v) { item->set_post_processing(v); });
        if (long r = append<IImpressions>(scan->get_impressions(), item); r != 0) return r;
      }
    } else if (name == "FAXRecord") {
      IFaxRecord* fax = nullptr;
      if (long r = read_fax_record(child, &fax); r != 0) return r;
      record->set_fax_record(fax);
    } else if (name == "FinishingRecord") {
      // Unlike the scan record, this list is attached only after it has been filled, so it needs a
      // holder of its own for the returns in between.
      CAutoRelease<IPmcPtrList<ICountsItem>> counts(create_release_list<ICountsItem>());
      if (!counts) return -3;
      for (const fd::xml::Node& entry : element_children(child)) {
        if (entry.baseName() != "Counts") continue;
        // An entry with an unknown finishingType is kept with its count; only the type stays
        // unset.
        auto* item = make_plain<CCountsItem>();
        if (!item) return -3;
        item->set_count(read_number(entry.text()));
        read_attribute(entry, "finishingType", finishing_type_value, [&](long v) { item->set_finishing_type(v); });
        if (long r = append<ICountsItem>(counts.get(), item); r != 0) return r;
      }
      // The record takes the list over here. A FinishingRecord without entries gives an empty
      // list, while a missing one leaves the member as the constructor made it.
      record->set_finishing_counts(counts.detach());
    }
  }
  *out = held.detach();
  return 0;
}

}  // namespace

// ------------------------------------------------------------- factories

CAuthorizedRight* CAuthorizedRight::make() {
  // The constructor cannot report a failure without an exception, so the right and its list are
  // made in two steps here and given out only together.
  auto* right = new (std::nothrow) CAuthorizedRight();
  if (!right) return nullptr;
  IPmcPtrList<ICounterItem>* limits = create_release_list<ICounterItem>();
  if (!limits) {
    // The right exists but is of no use without its list, so it is freed and the caller sees one
    // single failure, null.
    right->release();
    return nullptr;
  }
  right->set_limits(limits);
  return right;
}

// A non-null result has both lists, which is why the reader can append through the getters without
// testing them.
CPrintRecord* CPrintRecord::make() {
  auto* record = new (std::nothrow) CPrintRecord();
  if (!record) return nullptr;
  IPmcPtrList<ISheetsItem>* sheets = create_release_list<ISheetsItem>();
  IPmcPtrList<ICounterItem>* impressions = create_release_list<ICounterItem>();
  // Both lists are stored before either is tested, so that release also frees the one that was
  // made when the other failed.
  record->set_sheets(sheets);
  record->set_impressions(impressions);
  if (!sheets || !impressions) {
    record->release();
    return nullptr;
  }
  return record;
}

// The list is tested before it is stored, which is enough with a single list: on failure there is
// no second one to free.
CScanRecord* CScanRecord::make() {
  auto* record = new (std::nothrow) CScanRecord();
  if (!record) return nullptr;
  IPmcPtrList<IImpressions>* impressions = create_release_list<IImpressions>();
  if (!impressions) {
    record->release();
    return nullptr;
  }
  record->set_impressions(impressions);
  return record;
}

// Follows the same order as CPrintRecord::make: store both lists, then test, so that release
// cleans up.
CFaxRecord* CFaxRecord::make() {
  auto* record = new (std::nothrow) CFaxRecord();
  if (!record) return nullptr;
  IPmcPtrList<ISendRecord>* sends = create_release_list<ISendRecord>();
  IPmcPtrList<IReceiveRecord>* receives = create_release_list<IReceiveRecord>();
  record->set_send_records(sends);
  record->set_receive_records(receives);
  if (!sends || !receives) {
    record->release();
    return nullptr;
  }
  return record;
}

// ------------------------------------------------------------ set-checks

bool has_value(const ICounterItem& item) {
  // Counts whether a member was set, not how large it is: a count set to 0 makes the item worth
  // writing.
  return present(item, &ICounterItem::get_color_mode) || present(item, &ICounterItem::get_count);
}

bool has_value(const ISheetsItem& item) {
  return present(item, &ISheetsItem::get_count_type) || present(item, &ISheetsItem::get_count);
}

bool has_value(const ICountsItem& item) {
  return present(item, &ICountsItem::get_finishing_type) || present(item, &ICountsItem::get_count);
}

// The limits matter only if at least one of them has a value, so a right with a list of blank
// items still counts as blank.
bool has_value(const IAuthorizedRight& right) {
  return present(right, &IAuthorizedRight::get_service) ||
         present(right, &IAuthorizedRight::get_color_mode_restriction) ||
         any_of(right.get_limits(), [](const ICounterItem& i) { return has_value(i); });
}

// A mode that was set to false counts, because forbidding a mode is a statement that has to be
// sent.
bool has_value(const IAuthority& authority) {
  return present(authority, &IAuthority::get_color) || present(authority, &IAuthority::get_monochrome) ||
         present(authority, &IAuthority::get_limited_color);
}

// An authority object alone is not enough. The reader attaches one to each external right, and
// without a set mode it does not count.
bool has_value(const IAuthorizedRightExternal& right) {
  if (present(right, &IAuthorizedRightExternal::get_service)) return true;
  IAuthority* authority = right.get_authority();
  return authority && has_value(*authority);
}

// Empty lists and lists of blank entries give the same result, so such a record produces no
// element.
bool has_value(const IPrintRecord& record) {
  return any_of(record.get_sheets(), [](const ISheetsItem& i) { return has_value(i); }) ||
         any_of(record.get_impressions(), [](const ICounterItem& i) { return has_value(i); });
}

bool has_value(const IImpressions& impressions) {
  return present(impressions, &IImpressions::get_color_mode) || present(impressions, &IImpressions::get_count);
}

// Depends on its entries alone, as a scan record has nothing else to test.
bool has_value(const IScanRecord& record) {
  return any_of(record.get_impressions(), [](const IImpressions& i) { return has_value(i); });
}

bool has_value(const ISendRecord& record) {
  return present(record, &ISendRecord::get_type) || present(record, &ISendRecord::get_count) ||
         present(record, &ISendRecord::get_impressions) || present(record, &ISendRecord::get_call_rate);
}

bool has_value(const IReceiveRecord& record) {
  // The cast selects the overload for send records, which tests the four shared numbers. Without
  // it the call would pick this very function and recurse without end.
  if (has_value(static_cast<const ISendRecord&>(record))) return true;
  IPrintRecord* print = record.get_print_record();
  return print && has_value(*print);
}

// True for a call rate of its own or for one record with a value in either list.
bool has_value(const IFaxRecord& record) {
  return present(record, &IFaxRecord::get_call_rate) ||
         any_of(record.get_send_records(), [](const ISendRecord& r) { return has_value(r); }) ||
         any_of(record.get_receive_records(), [](const IReceiveRecord& r) { return has_value(r); });
}

// Tests the same five parts that write_account_record writes. A part added there must be added
// here too, or an account holding only that part is skipped.
bool has_value(const IAccountRecord& record) {
  IPrintRecord* copy = record.get_copy_record();
  IPrintRecord* print = record.get_print_record();
  IScanRecord* scan = record.get_scan_record();
  IFaxRecord* fax = record.get_fax_record();
  return (copy && has_value(*copy)) || (print && has_value(*print)) || (scan && has_value(*scan)) ||
         (fax && has_value(*fax)) ||
         any_of(record.get_finishing_counts(), [](const ICountsItem& c) { return has_value(c); });
}

bool has_value(const IUserInformation& user) {
  // Tested for null only: an empty plain password is a value and gets written, for example to
  // clear one.
  if (user.get_pool_service_password() || user.get_encrypted_pool_service_password()) return true;
  // For these three texts empty means the same as absent, matching the tests made when they are
  // written.
  if (has_text(user.get_pool_service_user_name()) || has_text(user.get_mail_address()) || has_text(user.get_key()))
    return true;
  if (present(user, &IUserInformation::get_key_kind)) return true;
  IAccountRecord* account = user.get_account_record();
  if (account && has_value(*account)) return true;
  // The lists come last because they are the costliest to test: each right is looked into until
  // one has a value.
  return any_of(user.get_internal_rights(), [](const IAuthorizedRight& r) { return has_value(r); }) ||
         any_of(user.get_external_rights(), [](const IAuthorizedRightExternal& r) { return has_value(r); });
}

// ------------------------------------------------------------ value sets

const char* service_name(long v) { return name_of(kServices, v); }
const char* color_mode_restriction_name(long v) { return name_of(kRestrictions, v); }
const char* color_mode_name(long v) { return name_of(kColorModes, v); }
const char* count_type_name(long v) { return name_of(kCountTypes, v); }
const char* post_processing_name(long v) { return name_of(kPostProcessings, v); }
const char* finishing_type_name(long v) { return name_of(kFinishingTypes, v); }
const char* send_type_name(long v) { return name_of(kSendTypes, v); }
const char* receive_type_name(long v) { return name_of(kReceiveTypes, v); }
// These wrappers have one plain signature, so read_attribute and read_named_text can take them as
// function pointers; number_of differs in type for each table size.
std::optional<long> service_value(const char* n) { return number_of(kServices, n); }
std::optional<long> color_mode_restriction_value(const char* n) { return number_of(kRestrictions, n); }
std::optional<long> color_mode_value(const char* n) { return number_of(kColorModes, n); }
std::optional<long> count_type_value(const char* n) { return number_of(kCountTypes, n); }
std::optional<long> post_processing_value(const char* n) { return number_of(kPostProcessings, n); }
std::optional<long> finishing_type_value(const char* n) { return number_of(kFinishingTypes, n); }
std::optional<long> send_type_value(const char* n) { return number_of(kSendTypes, n); }
std::optional<long> receive_type_value(const char* n) { return number_of(kReceiveTypes, n); }

// Reads leading digits and ignores what follows: "12" and "12 pages" give 12, "4000000000" gives
// 2147483647. It does not report an error, so callers cannot tell a bad text from 0.
long read_number(const std::string& text) {
  errno = 0;
  char* end = nullptr;
  long long v = std::strtoll(text.c_str(), &end, 10);
  // No digits were found, as for an empty element or a word; the value is then 0.
  if (end == text.c_str()) return 0;
  // The parse is done in long long because long has 32 bits on Windows. strtoll itself stops at
  // the limits of long long, so still larger texts also end up here.
  if (v > INT32_MAX) return INT32_MAX;
  if (v < INT32_MIN) return INT32_MIN;
  return static_cast<long>(v);
}

// ------------------------------------------------------------ wire form

long write_user_information(CLoggedSerializer& out, const std::string& ns, const char* prefix,
                            const IUserInformation& user, bool encryption) {
  // A user with nothing set is not an error: it writes no element and the caller goes on with the
  // next.
  if (!has_value(user)) return 0;
  std::vector<IAuthorizedRight*> internal;
  std::vector<IAuthorizedRightExternal*> external;
  // Done before the element is started, so an unusable list leaves the output untouched.
  if (!items_of(user.get_internal_rights(), internal) || !items_of(user.get_external_rights(), external)) return -3;
  // The encrypted password is checked before anything is written: its bytes
  // go in unescaped, so they must be one EncryptedData element.
  std::string encrypted_xml;
  const char* password = user.get_pool_service_password();
  // A plain password takes precedence. The encrypted one is then not even looked at, so it cannot
  // cause -7 or -2.
  const char* encrypted = password ? nullptr : user.get_encrypted_pool_service_password();
  if (encrypted) {
    // An encrypted password cannot be sent while the setting is off. This is tested before its
    // content, so an empty one gives -7 with the setting off and -2 with it on.
    if (!encryption) return -7;
    if (!*encrypted) return -2;
    // Turns the stored text into the XML that is written near the end; its own code is passed on
    // if that fails.
    if (long r = decode_encrypted_value(encrypted, encrypted_xml); r != 0) return r;
  }
  CWriter w(out, ns, prefix);
  w.start("UserInformation");
  bool kind_set = false;
  long kind = user.get_key_kind(&kind_set);
  // The key needs both a text and a kind, since the kind chooses the element name. Any kind other
  // than kUserId gives SpecialUserID.
  if (has_text(user.get_key()) && kind_set)
    w.text(kind == NUserInformation::kUserId ? "UserID" : "SpecialUserID", user.get_key());
  for (IAuthorizedRight* right : internal) {
    if (!has_value(*right)) continue;
    std::vector<ICounterItem*> limits;
    if (!items_of(right->get_limits(), limits)) return -3;
    w.start("AuthorizedRightForInternal");
    bool set = false;
    long service = right->get_service(&set);
    // Needs the flag and a known number: a set service of 2 writes "scan", a set 9 writes no
    // Service element.
    if (const char* name = set ? service_name(service) : nullptr) w.text("Service", name);
    long restriction = right->get_color_mode_restriction(&set);
    if (const char* name = set ? color_mode_restriction_name(restriction) : nullptr)
      w.text("ColorModeRestriction", name);
    for (ICounterItem* limit : limits) {
      // A limit with only a mode or only a count is still written; only one with neither is passed
      // over.
      if (!has_value(*limit)) continue;
      bool mode_set = false, count_set = false;
      long mode = limit->get_color_mode(&mode_set);
      long count = limit->get_count(&count_set);
      w.counted("ImpressionsLimit", "colorMode", mode_set, color_mode_name(mode), count_set, count);
    }
    w.end();
  }
  for (IAuthorizedRightExternal* right : external) {
    if (!has_value(*right)) continue;
    w.start("AuthorizedRightForExternal");
    bool set = false;
    long service = right->get_service(&set);
    if (const char* name = set ? service_name(service) : nullptr) w.text("Service", name);
    // A right may lack an authority and then states just its service.
    if (IAuthority* authority = right->get_authority()) {
      // Pairs the wire name of a mode with the getter for it, so the loop writes the three in this
      // order with one piece of code.
      struct {
        const char* mode;
        bool (IAuthority::*get)(bool*) const;
      } const modes[] = {{"color", &IAuthority::get_color},
                         {"monochrome", &IAuthority::get_monochrome},
                         {"limitedColor", &IAuthority::get_limited_color}};
      for (const auto& m : modes) {
        bool on_set = false;
        bool on = (authority->*m.get)(&on_set);
        // An unset mode is left out, which is not the same as sending "false".
        if (!on_set) continue;
        w.start("Authority");
        w.attribute("colorMode", m.mode);
        out.WriteString(on ? "true" : "false");
        w.end();
      }
    }
    w.end();
  }
  // Tested here because write_account_record starts its element unconditionally.
  if (IAccountRecord* account = user.get_account_record(); account && has_value(*account)) {
    if (long r = write_account_record(w, *account); r != 0) return r;
  }
  if (has_text(user.get_pool_service_user_name())) w.text("UserNameForPoolService", user.get_pool_service_user_name());
  if (has_text(user.get_mail_address())) w.text("MailAddress", user.get_mail_address());
  // Tests the pointer, so an empty plain password writes an empty element, in line with has_value.
  // At most one of the two password elements is written.
  if (password) {
    w.text("PasswordForPoolService", password);
  } else if (encrypted) {
    w.start("EncryptedPasswordForPoolService");
    // Goes in as markup, not as text; the decoding above has to have succeeded by now.
    out.WriteXml(encrypted_xml.c_str());
    w.end();
  }
  w.end();
  return 0;
}

// Builds one user from a UserInformation element. Children may come in any order and unknown ones
// are ignored. OUT is written only on success, so a caller has nothing to free after an error.
long read_user_information(const fd::xml::Node& element, IUserInformation** out) {
  auto* user = make_plain<CUserInformation>();
  if (!user) return -3;
  CAutoRelease<IUserInformation> held(user);
  // Made whether or not rights follow, so a user without rights ends up with empty lists, not null
  // ones.
  CAutoRelease<IPmcPtrList<IAuthorizedRight>> internal(create_release_list<IAuthorizedRight>());
  CAutoRelease<IPmcPtrList<IAuthorizedRightExternal>> external(create_release_list<IAuthorizedRightExternal>());
  auto* item = make_plain<CStringItem>();
  CAutoRelease<IStringItem> item_held(item);
  // One test after all three are made: the holders free whichever of them exist.
  if (!internal || !external || !item) return -3;
  CAutoRelease<IPmcStringBuffer<char>> work(create_string_buffer());
  if (!work) return -3;
  for (const fd::xml::Node& child : element_children(element)) {
    std::string name = child.baseName();
    if (name == "UserID" || name == "SpecialUserID") {
      // Key and kind are set together, because the writer uses the key only when its kind is
      // known. If both elements occur, the later one wins.
      user->set_key(child.text().c_str());
      user->set_key_kind(name == "UserID" ? NUserInformation::kUserId : NUserInformation::kSpecialUserId);
    } else if (name == "AuthorizedRightForInternal") {
      IAuthorizedRight* right = nullptr;
      if (long r = read_internal_right(child, &right); r != 0) return r;
      // append releases the right if the list refuses it, so it needs no holder here.
      if (long r = append(internal.get(), right); r != 0) return r;
    } else if (name == "AuthorizedRightForExternal") {
      IAuthorizedRightExternal* right = nullptr;
      if (long r = read_external_right(child, &right); r != 0) return r;
      if (long r = append(external.get(), right); r != 0) return r;
    } else if (name == "AuthorizedRight") {
      // Kept as the XML of the whole element and not taken apart. A second such element replaces
      // the first.
      item->set_text(child.xml().c_str());
    } else if (name == "AccountRecord") {
      IAccountRecord* account = nullptr;
      if (long r = read_account_record(child, &account); r != 0) return r;
      user->set_account_record(account);
    } else if (name == "UserNameForPoolService") {
      user->set_pool_service_user_name(child.text().c_str());
    } else if (name == "MailAddress") {
      user->set_mail_address(child.text().c_str());
    } else if (name == "EncryptedPasswordForPoolService") {
      // Emptied before each use, so the length test below cannot be passed by what an earlier
      // element left behind.
      work->assign(nullptr, 0);
      // An unreadable password does not fail the whole user: it just stays unset and reading goes
      // on.
      if (extract_encrypted_data(child.xml().c_str(), work.get()) == 0 && work->length() > 0)
        user->set_encrypted_pool_service_password(work->c_str());
    }
  }
  // The lists change owner only now, after the last step that can fail; until here their holders
  // were responsible.
  user->set_internal_rights(internal.detach());
  user->set_external_rights(external.detach());
  // A text is present only if an AuthorizedRight element was seen. Otherwise the item stays with
  // its holder and is freed on return.
  if (item->get_text()) user->set_authorized_right(item_held.detach());
  *out = held.detach();
  return 0;
}

}  // namespace NVxmi::detail
