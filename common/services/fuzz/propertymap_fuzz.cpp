// Reading a property map from arbitrary XML (attrInfo and the older form,
// nested Lists and Structures), then writing what was read.  Every failure
// must be an error code, never a crash or a leak; and whatever is saved
// loads again, and saved and loaded once more reads as the same map.
#include <rvcommon/CRVPropertyMapReader.h>
#include <rvcommon/CRVPropertyMapService.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <unistd.h>

namespace {

// A reader that loads a document from memory.
class MemoryReader : public CRVXMLReader {
 public:
  bool load(const std::string& text) {
    if (!CreateDocument()) return false;
    try {
      return GetDocument()->loadXML(text);
    } catch (const fd::xml::ComError&) {
      return false;
    }
  }
};

std::string g_saved;  // where a written map is saved and loaded again

void check(bool condition) {
  if (!condition) std::abort();
}

// MAP saved as the one PropertyMap under a root, in the file PATH; the
// result of the writing (0 or an error code).
int save(CRVPropertyMap* map, const std::string& path) {
  CRVXMLReader out;
  IXMLDOMElement root;
  IXMLDOMNode target;
  if (!out.CreateDocument() || !out.GetRootNode(&root) ||
      !out.AddNewNode(&target, &root, CRVPropertyMapReader::m_strPathPropertyMap, ""))
    return -1;
  if (int rc = CRVPropertyMapReader::SetPropertyMap(&out, &target, map, nullptr); rc != 0) return rc;
  check(out.SaveFile(path.c_str()) == 0);
  return 0;
}

// The map saved in PATH: it must load and read.
std::unique_ptr<CRVPropertyMap> load(const std::string& path) {
  CRVXMLReader in;
  check(in.LoadFile(path.c_str()) == 1);
  IXMLDOMElement root;
  IXMLDOMNode saved;
  check(in.GetRootNode(&root) == 1 && in.GetChildNode(&root, CRVPropertyMapReader::m_strPathPropertyMap, &saved) == 1);
  CRVPropertyMap* map = nullptr;
  check(CRVPropertyMapReader::GetPropertyMap(&in, &saved, &map, nullptr) == 0);
  return std::unique_ptr<CRVPropertyMap>(map);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // The library's error lines go to a log folder of the run's own.
  std::string folder = "/tmp/rvcommon-fuzz-" + std::to_string(::getpid());
  ::setenv("FLEETDESK_LOG", folder.c_str(), 1);
  g_saved = folder + "-saved.xml";
  std::atexit([] { std::remove(g_saved.c_str()); });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  MemoryReader reader;
  if (!reader.load(std::string(reinterpret_cast<const char*>(data), size))) return 0;
  IXMLDOMElement root;
  if (!reader.GetRootNode(&root) || !root) return 0;
  IXMLDOMNodeList elements;
  long count = 0;
  if (!reader.GetListByPath(&root, "//PropertyMap", &elements) || !reader.GetListLength(&elements, &count)) return 0;
  // The first few PropertyMap elements anywhere, as roots of their own.
  for (long i = 0; i < count && i < 4; ++i) {
    IXMLDOMNode element;
    if (!reader.GetNodeAt(&elements, static_cast<int>(i), &element)) continue;
    CRVPropertyMap* map = nullptr;
    if (CRVPropertyMapReader::GetPropertyMap(&reader, &element, &map, nullptr) != 0) continue;
    if (save(map, g_saved) == 0) {
      // What was saved loads again; saved and loaded once more, it is the
      // same map (protected values are encrypted anew, so the files differ).
      std::unique_ptr<CRVPropertyMap> again = load(g_saved);
      check(save(again.get(), g_saved) == 0);
      std::unique_ptr<CRVPropertyMap> third = load(g_saved);
      check(CRVPropertyMapService::comparePropertyMapValue(again.get(), third.get()) &&
            CRVPropertyMapService::comparePropertyMapValueOrigin(again.get(), third.get()));
    }
    delete map;
  }
  return 0;
}
