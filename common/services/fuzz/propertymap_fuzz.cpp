// Reading a property map from arbitrary XML (attrInfo and the older form,
// nested Lists and Structures), then writing what was read.  Every failure
// must be an error code, never a crash or a leak.
#include <rvcommon/CRVPropertyMapReader.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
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

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // The library's error lines go to a log folder of the run's own.
  std::string folder = "/tmp/rvcommon-fuzz-" + std::to_string(::getpid());
  ::setenv("FLEETDESK_LOG", folder.c_str(), 1);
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
    CRVXMLReader out;
    IXMLDOMElement out_root;
    IXMLDOMNode target;
    if (out.CreateDocument() && out.GetRootNode(&out_root) &&
        out.AddNewNode(&target, &out_root, CRVPropertyMapReader::m_strPathPropertyMap, "")) {
      CRVPropertyMapReader::SetPropertyMap(&out, &target, map, nullptr);
    }
    delete map;
  }
  return 0;
}
