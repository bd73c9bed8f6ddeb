// The tree-less reader against the loader on arbitrary files: both accept
// or both refuse a file, and what the reader reports is what the loaded
// tree holds (elements with their names, namespaces and attributes, texts,
// other nodes).  A difference aborts the run.
#include <fd/xml.h>
#include <fd/xml/stream.h>

#include "../tests/stream_events.h"

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

using namespace fd::xml;
using fd::xml::streamcheck::describe;
using fd::xml::streamcheck::Recorder;

namespace {

std::string g_path;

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
