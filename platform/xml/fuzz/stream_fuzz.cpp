// The tree-less reader against the loader on arbitrary files: both accept
// or both refuse a file, and what the reader reports is what the loaded
// tree holds (elements with their names, namespaces and attributes, texts,
// other nodes).  A difference aborts the run.
#include <fd/xml.h>
#include <fd/xml/stream.h>

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

using namespace fd::xml;

namespace {

std::string g_path;

std::string qualified(std::string_view prefix, std::string_view local) {
  return prefix.empty() ? std::string(local) : std::string(prefix) + ":" + std::string(local);
}

class Recorder : public StreamHandler {
 public:
  void startElement(std::string_view local, std::string_view prefix, std::string_view uri,
                    const StreamAttribute* attributes, std::size_t count) override {
    out += "<" + qualified(prefix, local) + "{" + std::string(uri) + "}";
    for (std::size_t i = 0; i < count; ++i)
      out += " " + qualified(attributes[i].prefix, attributes[i].localName) + "=" + std::string(attributes[i].value);
    out += ">";
  }
  void endElement() override { out += "</>"; }
  void text(std::string_view content) override { out += "T(" + std::string(content) + ")"; }
  void otherNode() override { out += "O"; }
  std::string out;
};

void describe(const Node& node, std::string& out) {
  switch (node.nodeType()) {
    case NODE_ELEMENT:
      out += "<" + node.nodeName() + "{" + node.namespaceURI() + "}";
      for (Node a : node.attributes()) {
        // Namespace declarations are not attributes for the reader.
        const std::string name = a.nodeName();
        bool declaration = false;
        for (const auto& d : node.namespaceDeclarations()) declaration = declaration || d.first == name;
        if (!declaration) out += " " + name + "=" + a.nodeValue();
      }
      out += ">";
      for (Node c = node.firstChild(); c; c = c.nextSibling()) describe(c, out);
      out += "</>";
      break;
    case NODE_TEXT:
      out += "T(" + node.nodeValue() + ")";
      break;
    default:
      out += "O";
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  const std::string base = std::filesystem::is_directory("/dev/shm") ? "/dev/shm" : "/tmp";
  g_path = base + "/fd-xml-streamfuzz-" + std::to_string(::getpid()) + ".xml";
  std::atexit([] { std::remove(g_path.c_str()); });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (FILE* f = std::fopen(g_path.c_str(), "wb")) {
    std::fwrite(data, 1, size, f);
    std::fclose(f);
  } else {
    return 0;
  }
  try {
    Document doc;
    const bool loaded = doc.load(g_path);
    std::string expected;
    if (loaded) describe(doc.documentElement(), expected);
    Recorder events;
    StreamReader reader;
    const bool read = reader.read(g_path, events);
    if (read != loaded || (read && events.out != expected)) {
      std::fprintf(stderr, "reader and loader differ: loaded=%d read=%d (%s)\nloader: %s\nreader: %s\n", loaded, read,
                   reader.parseError().reason.c_str(), expected.c_str(), events.out.c_str());
      std::abort();
    }
  } catch (const ComError&) {
    // Out of memory, say: both sides raise rather than answer.
  }
  return 0;
}
