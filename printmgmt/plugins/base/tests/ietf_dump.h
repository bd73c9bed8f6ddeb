// A text dump of a standard-MIB device: the device, its printer and the
// printer's parts with every property, the status word, the alerts sorted
// by priority and the panel lines.  Used by the dump test and the benchmark.
#pragma once

#include "CPmdIETFPrinter.h"
#include "CPmdIETFPrinterParts.h"
#include "CPmdIETFPrinterStatus.h"
#include "PmcAsnDatum.h"
#include "pmdBase.h"
#include "pmmDevShared.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace pmdtest {

// Orders errors by their own priority.
class OwnPriority final : public IPmdPrioritySortStrategy {
 public:
  // Asks the error for its IETF interface and returns that interface's own priority. When the
  // query fails, its code goes back to the caller and *priority is not written.
  long get_priority(IPmdPrinterError* error, long* priority) override {
    void* fields = nullptr;
    long rc = error->query_interface(NPmdIETFMib::IID_IETF_PRINTER_ERROR, &fields);
    return rc != 0 ? rc : static_cast<IPmdIETFPrinterError*>(fields)->get_priority(priority);
  }
};

// Works from the given length instead of a terminator, so a zero byte inside the text prints as
// \x00 and does not cut it. The three bytes a, quote, line feed come out as "a\"\x0A", which keeps
// a property on one line of the dump.
inline std::string quoted(const char* bytes, unsigned long length) {
  std::string out = "\"";
  for (unsigned long i = 0; i < length; ++i) {
    // Where char is signed, a byte from 0x80 up would be negative, pass the c < 0x20 test below
    // and be escaped. As unsigned it is copied unchanged.
    const unsigned char c = static_cast<unsigned char>(bytes[i]);
    if (c == '"' || c == '\\') out += '\\';
    if (c < 0x20 || c == 0x7F) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", c);
      out += hex;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out + "\"";
}

// Reads the properties FIRST..LAST of OBJECT, one line each.
inline std::string dump_properties(const IPmdObject* object, unsigned long first, unsigned long last) {
  // The deleter calls release(), so the id list is given back on the early error return as well.
  std::unique_ptr<IPmcPtrList<unsigned long>, void (*)(IPmcPtrList<unsigned long>*)> ids(
      pmd_create_property_id_list(), [](IPmcPtrList<unsigned long>* l) { l->release(); });
  // Both bounds are included: 0x100 to 0x109 asks for ten properties. Passing the address of the
  // loop variable relies on the list storing the value, not the pointer.
  for (unsigned long id = first; id <= last; ++id) ids->add_tail(&id);
  IPmcPtrList<IPmdObject::CGetPropertyResult>* results = nullptr;
  long rc = object->get_property_list(ids.get(), &results);
  // A failure of the whole call becomes a line of the dump. Failures of single properties are
  // reported per entry in the loop below.
  if (rc != 0) return "  get_property_list " + std::to_string(rc) + "\n";
  std::string out;
  // Declared before the walker, so the walker is destroyed first and never outlives the list it
  // walks.
  std::unique_ptr<IPmcPtrList<IPmdObject::CGetPropertyResult>, void (*)(IPmcPtrList<IPmdObject::CGetPropertyResult>*)>
      owned(results, [](IPmcPtrList<IPmdObject::CGetPropertyResult>* l) { l->release(); });
  CPmdListWalker<IPmdObject::CGetPropertyResult> walk(results);
  while (const IPmdObject::CGetPropertyResult* e = walk.next()) {
    char head[48];
    std::snprintf(head, sizeof head, "  0x%lX t%d ", e->id, static_cast<int>(e->data.type));
    out += head;
    // The entry's own result is tested before its value is read, so a property that failed prints
    // its error next to its id and type.
    if (e->result != 0) {
      out += "error " + std::to_string(e->result);
    } else if (e->data.type == IPmdObject::CPropertyCommon::TYPE_TEXT) {
      out += quoted(e->data.text_bytes(), e->data.text_length());
    } else if (e->data.type == IPmdObject::CPropertyCommon::TYPE_DATE_TIME) {
      const NPmdTypes::CTime t = e->data.get_time();
      char when[40];
      std::snprintf(when, sizeof when, "%04d-%02d-%02d %02d:%02d:%02d", t.year, t.month, t.day, t.hour, t.minute,
                    t.second);
      out += when;
    } else {
      out += std::to_string(e->data.get_number());
    }
    out += "\n";
  }
  return out;
}

// The objects of FAMILY below OBJECT (empty with the error when none).
inline std::vector<IPmdObject*> objects(const IPmdObject* object, IPmdObject::EClassId family, long* rc,
                                        IPmcPtrList<IPmdObject>** keep) {
  // The vector borrows its pointers from the list left in *keep. The caller has to finish with
  // them before releasing *keep, and has to release it even when the vector is empty but *keep is
  // not null.
  std::vector<IPmdObject*> out;
  *keep = nullptr;
  *rc = object->create_object_list(family, keep);
  if (*rc != 0) return out;
  CPmdListWalker<IPmdObject> walk(*keep);
  while (IPmdObject* o = walk.next()) out.push_back(o);
  return out;
}

// Walks from the device to its printers, then for each printer to its parts, channels, status,
// alerts and panel lines. Return codes are written into the text instead of ending the dump, so a
// comparison also covers what the device refuses. Just a missing printer list ends it early.
inline std::string dump_device(IPmdDevice* device) {
  std::string out = "device\n" + dump_properties(device, 0x100, 0x109);
  IPmcPtrList<IPmdObject>* printers = nullptr;
  long rc = 0;
  auto list = objects(device, IPmdObject::CLASS_PRINTER, &rc, &printers);
  if (rc != 0) return out + "printers " + std::to_string(rc) + "\n";
  for (IPmdObject* p : list) {
    // get_instance() is called on the concrete class, so a printer of another class is shown as
    // "?" and its properties are still dumped.
    auto* printer = dynamic_cast<CPmdIETFPrinter*>(p);
    out += std::string("printer ") + (printer ? printer->get_instance() : "?") + "\n";
    out += dump_properties(p, 0x4200, 0x4207);
    // Each row gives the printed name, the family to list and the inclusive property range for its
    // objects. Another kind of part needs a new row and no new code.
    const struct {
      const char* name;
      IPmdObject::EClassId family;
      unsigned long first, last;
    } parts[] = {{"inputTray", IPmdObject::CLASS_INPUT_TRAY, 0x400, 0x40A},
                 {"outputTray", IPmdObject::CLASS_OUTPUT_TRAY, 0x500, 0x507},
                 {"supply", IPmdObject::CLASS_SUPPLY, 0x700, 0x705},
                 {"interpreter", IPmdObject::CLASS_INTERPRETER, 0xA00, 0xA02},
                 {"storage", IPmdObject::CLASS_STORAGE, 0xB00, 0xB01},
                 {"channel", IPmdObject::CLASS_CHANNEL, 0x900, 0x903}};
    for (const auto& part : parts) {
      IPmcPtrList<IPmdObject>* keep = nullptr;
      auto found = objects(p, part.family, &rc, &keep);
      // On failure the vector is empty, so the loop below does nothing and this line stands for
      // the family, for instance "supplys" and the code.
      if (rc != 0) out += std::string(part.name) + "s " + std::to_string(rc) + "\n";
      for (IPmdObject* o : found) {
        char head[64];
        std::snprintf(head, sizeof head, "%s 0x%X\n", part.name, static_cast<unsigned>(o->get_class_id()));
        out += head + dump_properties(o, part.first, part.last);
      }
      if (keep) keep->release();
    }
    void* made = nullptr;
    if ((rc = p->create_interface(NPmdIETFMib::IID_CHANNEL_LIST, &made)) == 0) {
      auto* channels = static_cast<IPmcPtrList<IPmdIETFChannelInfo>*>(made);
      {
      // The inner block ends the walker before channels->release() takes the list away. The alert
      // and panel walks below use the same arrangement.
      CPmdListWalker<IPmdIETFChannelInfo> walk(channels);
      while (IPmdIETFChannelInfo* c = walk.next()) {
        bool enabled = false;
        long e = c->is_enabled(&enabled);
        // The bool is promoted to int, so the text shows 1 or 0.
        out += "channelInfo type " + std::to_string(c->get_channel_type()) + " enabled " +
               (e == 0 ? std::to_string(enabled) : "error " + std::to_string(e)) + "\n";
      }
      }
      channels->release();
    } else {
      out += "channelInfo " + std::to_string(rc) + "\n";
    }
    if ((rc = p->create_interface(NPmdInterfaceId::PRINTER_STATUS, &made)) != 0) {
      out += "status interface " + std::to_string(rc) + "\n";
      // Nothing was created for the status, so there is nothing to destroy before going on to the
      // next printer.
      continue;
    }
    auto* status = static_cast<IPmdPrinterStatus*>(made);
    long word = 0;
    rc = status->get_general_status(&word);
    char line[256];
    std::snprintf(line, sizeof line, "status %ld 0x%lX\n", rc, word);
    out += line;
    // Lives on the stack until the end of this printer's pass, longer than the error list created
    // with it.
    OwnPriority strategy;
    IPmcPtrList<IPmdPrinterError>* errors = nullptr;
    if ((rc = status->create_printer_error_list(&errors, &strategy)) == 0) {
      {
      CPmdListWalker<IPmdPrinterError> walk(errors);
      while (IPmdPrinterError* e = walk.next()) {
        void* fields = nullptr;
        e->query_interface(NPmdIETFMib::IID_IETF_PRINTER_ERROR, &fields);
        auto* f = static_cast<IPmdIETFPrinterError*>(fields);
        // Starting from zero gives a defined value to print for a getter that fails without
        // writing its output.
        long event = 0, priority = 0, code = 0, severity = 0, training = 0, group = 0, index = 0, location = 0;
        const char* text = nullptr;
        e->get_event(&event);
        f->get_priority(&priority);
        f->get_prtAlertCode(&code);
        f->get_severitylevel(&severity);
        f->get_traininglevel(&training);
        f->get_prtAlertGroup(&group);
        f->get_prtAlertGroupIndex(&index);
        f->get_prtAlertLocation(&location);
        f->get_description(&text);
        std::snprintf(line, sizeof line,
                      "alert priority %ld event 0x%lX code %ld severity %ld training %ld group %ld.%ld location %ld ",
                      priority, event, code, severity, training, group, index, location);
        // The description is appended outside the fixed line buffer, so a long text is not cut at
        // 256 bytes. A null description prints as an empty pair of quotes.
        out += line + quoted(text ? text : "", text ? std::strlen(text) : 0) + "\n";
      }
      }
      errors->release();
    } else {
      out += "alerts " + std::to_string(rc) + "\n";
    }
    IPmcPtrList<IPmdPrinterStatus::CPmdPrtConsoleDisplayBuffer>* lines = nullptr;
    if ((rc = status->get_operationpanel_string(&lines)) == 0) {
      {
      CPmdListWalker<IPmdPrinterStatus::CPmdPrtConsoleDisplayBuffer> walk(lines);
      while (auto* l = walk.next()) {
        out += "panel " + std::to_string(l->line_index) + " " +
               quoted(reinterpret_cast<const char*>(l->text->get_bytes()), l->text->get_length()) + "\n";
      }
      }
      lines->release();
    } else {
      out += "panel " + std::to_string(rc) + "\n";
    }
    // Comes after the error and panel lists are released. The status interface is ended with
    // destroy(), the lists with release().
    status->destroy();
  }
  printers->release();
  return out;
}

}  // namespace pmdtest
