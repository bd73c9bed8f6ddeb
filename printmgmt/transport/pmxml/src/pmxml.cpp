// Parser factories with the process-wide selection policy, and indent_xml.
#include "pmxml.h"
#include "pmxmlTesting.h"

#include <pmcJournal.h>

#include <atomic>
#include <cstring>
#include <mutex>
#include <new>
#include <string>

using fd::xml::ComError;
using fd::xml::HResult;

namespace {

// The policy and whether it is fixed; guarded by one lock for the process.
std::mutex g_policyLock;
bool g_policyFixed = false;
std::int32_t g_policy = 0;

// The policy the factories follow: fixed to 0 here when nothing fixed it yet.
std::int32_t policy_for_creation() {
  std::lock_guard<std::mutex> lock(g_policyLock);
  if (!g_policyFixed) {
    g_policy = 0;
    g_policyFixed = true;
  }
  return g_policy;
}

struct ParserClass {
  const char* label;
  const char* classId;  // the class identifier this class is known by
  std::atomic<bool> registered{true};
};

// Each table in its stored order: the 4.0 class first, the 6.0 class second.
ParserClass g_documents[2] = {{"DOMDocument40", "{88D969C0-F192-11D4-A65F-0040963251E5}"},
                              {"DOMDocument60", "{88D96A05-F192-11D4-A65F-0040963251E5}"}};
ParserClass g_writers[2] = {{"MXXMLWriter40", "{88D969C8-F192-11D4-A65F-0040963251E5}"},
                            {"MXXMLWriter60", "{88D96A0F-F192-11D4-A65F-0040963251E5}"}};
ParserClass g_readers[2] = {{"SAXXMLReader40", "{7C6E29BC-8B8B-4C3D-859E-AF6CD158BE0F}"},
                            {"SAXXMLReader60", "{88D96A0C-F192-11D4-A65F-0040963251E5}"}};

// Set until the first successful creation of their kind has been logged.
std::atomic<bool> g_documentNotLogged{true};
std::atomic<bool> g_writerNotLogged{true};
std::atomic<bool> g_readerNotLogged{true};

template <typename T, typename Make>
T create(ParserClass (&table)[2], std::atomic<bool>& notLogged, Make make) {
  const int order[2][2] = {{0, 1}, {1, 0}};
  const int* walk = order[policy_for_creation() == 0 ? 0 : 1];
  HResult last = fd::xml::kClassNotRegistered;
  for (int i = 0; i < 2; ++i) {
    ParserClass& entry = table[walk[i]];
    if (!entry.registered.load()) {
      last = fd::xml::kClassNotRegistered;
      continue;
    }
    try {
      T object = make();
      // Exactly one line per kind, even when threads race for the first one.
      if (notLogged.exchange(false))
        pmc_log_write("XMLUtility", NPmcJournal::LOG_INFO, "create %s instance.", entry.label);
      return object;
    } catch (const ComError& e) {
      last = e.Error();
    } catch (const std::bad_alloc&) {
      last = fd::xml::kOutOfMemory;
    }
  }
  throw ComError(last);
}

}  // namespace

bool set_parser_selection_policy(std::int32_t policy) {
  std::lock_guard<std::mutex> lock(g_policyLock);
  if (!g_policyFixed) {
    g_policy = policy;
    g_policyFixed = true;
    return true;
  }
  return g_policy == policy;
}

std::int32_t get_parser_selection_policy() {
  std::lock_guard<std::mutex> lock(g_policyLock);
  return g_policyFixed ? g_policy : 0;
}

bool pmxml_set_class_registered(const char* label, bool registered) {
  if (!label) return false;
  for (ParserClass* table : {g_documents, g_writers, g_readers}) {
    for (int i = 0; i < 2; ++i) {
      if (std::strcmp(table[i].label, label) == 0) {
        table[i].registered = registered;
        return true;
      }
    }
  }
  return false;
}

namespace NXMLUtility {

fd::xml::Document create_dom_document() {
  return create<fd::xml::Document>(g_documents, g_documentNotLogged, [] { return fd::xml::Document(); });
}

std::shared_ptr<fd::xml::MxWriter> create_mx_writer() {
  return create<std::shared_ptr<fd::xml::MxWriter>>(g_writers, g_writerNotLogged,
                                                    [] { return std::make_shared<fd::xml::MxWriter>(); });
}

std::shared_ptr<fd::xml::SaxReader> create_sax_reader() {
  return create<std::shared_ptr<fd::xml::SaxReader>>(g_readers, g_readerNotLogged,
                                                     [] { return std::make_shared<fd::xml::SaxReader>(); });
}

bool indent_xml(const char* xml, IPmcStringBuffer<char>& output) {
  try {
    if (!xml) return false;
    fd::xml::Document doc = create_dom_document();
    // Whether the text loaded is not asked: a text that is not well-formed
    // leaves the document without root, which the reader refuses below.
    doc.loadXML(xml);
    auto written = std::make_shared<std::string>();
    std::shared_ptr<fd::xml::MxWriter> writer = create_mx_writer();
    writer->putVersion("1.0");
    writer->putEncoding("UTF-8");
    writer->putIndent(true);
    writer->putOutput(written);
    std::shared_ptr<fd::xml::SaxReader> reader = create_sax_reader();
    reader->putContentHandler(writer);
    reader->parse(doc);
    // Exactly the bytes the writer wrote, not a whole growable block.
    if (written->size() > UINT32_MAX - 1) return false;
    return output.assign(written->data(), static_cast<std::uint32_t>(written->size())) == 0;
  } catch (...) {
    return false;
  }
}

}  // namespace NXMLUtility
