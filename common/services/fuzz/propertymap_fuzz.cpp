// Reading a property map from arbitrary XML (attrInfo and the older form,
// nested Lists and Structures), then writing what was read.  Every failure
// must be an error code, never a crash or a leak; and whatever is saved
// loads again and reads as the same map (written again, the same file).
#include <rvcommon/CRVPropertyMapReader.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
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
// result of the writing (0 or an error code), the file's text in *TEXT.
int save(CRVPropertyMap* map, const std::string& path, std::string* text) {
  CRVXMLReader out;
  IXMLDOMElement root;
  IXMLDOMNode target;
  if (!out.CreateDocument() || !out.GetRootNode(&root) ||
      !out.AddNewNode(&target, &root, CRVPropertyMapReader::m_strPathPropertyMap, ""))
    return -1;
  if (int rc = CRVPropertyMapReader::SetPropertyMap(&out, &target, map, nullptr); rc != 0) return rc;
  check(out.SaveFile(path.c_str()) == 0);
  std::ifstream in(path, std::ios::binary);
  text->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return 0;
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
    std::string first;
    if (save(map, g_saved, &first) == 0) {
      // What was saved loads again, as the same map.
      CRVXMLReader in;
      check(in.LoadFile(g_saved.c_str()) == 1);
      IXMLDOMElement in_root;
      IXMLDOMNode saved;
      check(in.GetRootNode(&in_root) == 1 &&
            in.GetChildNode(&in_root, CRVPropertyMapReader::m_strPathPropertyMap, &saved) == 1);
      CRVPropertyMap* again = nullptr;
      check(CRVPropertyMapReader::GetPropertyMap(&in, &saved, &again, nullptr) == 0);
      std::string second;
      check(save(again, g_saved, &second) == 0 && second == first);
      delete again;
    }
    delete map;
  }
  return 0;
}
