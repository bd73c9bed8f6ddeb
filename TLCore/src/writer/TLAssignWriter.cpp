/*
 * Turns a pair of XPaths into the text of one link, and keeps the notification entries.
 * WriteDuplicate runs NormalizeXPaths on its own copies of the texts; this splits both paths into
 * steps, compares the elements they end at and adds or removes node() to match.
 * TLNotificationRegistry works apart from this: Register must come before SetTarget for a key, and
 * Get reads the pair back by item.
 */
#include "TLAssignWriter.h"

#include "TLElementWriter.h"

#include <cstring>
#include <string_view>

namespace TLCore {
namespace {

const char* const kServiceElements[] = {"jt:Scanner", "jt:Mailbox", "jt:Smtp",   "jt:Fax",
                                        "jt:IFax",    "jt:FileTransfer", "jt:Print",
                                        "jt:Invoke",  "jt:Message", "jt:Workspace"};

// A step without its predicate.
std::string_view StepName(std::string_view step) { return step.substr(0, step.find('[')); }

bool IsServiceElement(std::string_view step) {
  std::string_view name = StepName(step);
  for (const char* service : kServiceElements) {
    if (name == service) return true;
  }
  return false;
}

// The step that names the element a path ends at: a trailing node() or
// text() stands for the element before it.
std::string_view ElementStep(const std::vector<std::string_view>& steps) {
  // Needs at least one step, since size() - 1 would wrap around on an empty list; NormalizeXPaths
  // tests for that first.
  std::size_t last = steps.size() - 1;
  if (steps[last] == "node()" && last > 0) return steps[last - 1];
  return steps[last];
}

// Cuts XPATH from the slash before its first "node()".
void CutNode(std::string& xpath) {
  std::size_t at = xpath.find("node()");
  if (at == std::string::npos) return;
  xpath.erase(at > 0 ? at - 1 : at);
}

void AddNode(std::string& xpath) {
  if (xpath.find("node()") == std::string::npos) xpath += "/node()";
}

// Cuts DESTINATION after its first step whose element is SERVICE, so that a
// destination input replaces the whole service element.
void CutAfterService(std::string& destination, std::string_view service) {
  std::string_view name = StepName(service);
  int depth = 0;
  char quote = 0;
  std::size_t start = 0;
  for (std::size_t i = 0; i <= destination.size(); ++i) {
    // The made-up slash past the end closes the last step, so a path ending in the service element
    // is found too; erasing at size() then removes nothing.
    char c = i < destination.size() ? destination[i] : '/';
    if (quote) {
      if (c == quote) quote = 0;
      continue;
    }
    if (c == '\'' || c == '"') quote = c;
    else if (c == '[') ++depth;
    else if (c == ']') --depth;
    else if (c == '/' && depth == 0) {
      // For jt:Fax[2] and "/a/jt:Fax[1]/b", the step from 3 up to 12 matches by name alone and the
      // path becomes "/a/jt:Fax[1]".
      if (i > start && StepName(std::string_view(destination).substr(start, i - start)) == name) {
        destination.erase(i);
        return;
      }
      start = i + 1;
    }
  }
}

// The steps of XPATH as views into it (see SplitXPathSteps), into STEPS.
void SplitXPathStepViews(std::string_view xpath, std::vector<std::string_view>& steps) {
  steps.clear();
  int depth = 0;
  char quote = 0;
  std::size_t start = 0;
  for (std::size_t i = 0; i < xpath.size(); ++i) {
    char c = xpath[i];
    if (quote) {
      if (c == quote) quote = 0;
    } else if (c == '\'' || c == '"') {
      quote = c;
    } else if (c == '[') {
      ++depth;
    } else if (c == ']') {
      --depth;
    } else if (c == '/' && depth == 0) {
      // "/a[b/c]//d" gives "a[b/c]" and "d": the slash in the predicate is at depth 1, and the
      // second of the double slash finds i equal to start.
      if (i > start) steps.push_back(xpath.substr(start, i - start));
      start = i + 1;
    }
  }
  if (xpath.size() > start) steps.push_back(xpath.substr(start));
}

}  // namespace

std::vector<std::string> SplitXPathSteps(const std::string& xpath) {
  std::vector<std::string_view> views;
  SplitXPathStepViews(xpath, views);
  return std::vector<std::string>(views.begin(), views.end());
}

bool NormalizeXPaths(std::string& source, std::string& destination, std::string& type) {
  if (type.empty()) type = "jt:Replace";
  bool append = type == "jt:Append";
  // Views into both paths, compared before either path changes; the lists
  // keep their room from one link to the next.
  static thread_local std::vector<std::string_view> sourceSteps, destinationSteps;
  SplitXPathStepViews(source, sourceSteps);
  if (sourceSteps.empty()) return false;
  // Must precede the destination split, because the cut can erase text the destination's views
  // would point into.
  if (IsServiceElement(sourceSteps.back())) CutAfterService(destination, sourceSteps.back());
  SplitXPathStepViews(destination, destinationSteps);
  if (destinationSteps.empty()) return false;
  std::string_view a = ElementStep(sourceSteps);
  std::string_view b = ElementStep(destinationSteps);
  // Append turns "/x/a" and "/y/b/node()" into "/x/a/node()" and "/y/b". Any type other than
  // jt:Append takes the two branches below: "/x/a" to "/y/a" stays as it is, "/x/a" to "/y/b" gets
  // node() on both sides.
  if (append) {
    AddNode(source);
    CutNode(destination);
  } else if (a == b) {
    CutNode(source);
    CutNode(destination);
  } else {
    AddNode(source);
    AddNode(destination);
  }
  return true;
}

bool WriteDuplicate(std::string& stream, std::string source, std::string destination,
                    std::string type) {
  // Comes before the first element writer is made, so an unusable pair leaves the stream
  // untouched.
  if (!NormalizeXPaths(source, destination, type)) {
    TLCoreDebug::Trace("無効なXPath\n\tsrc=%s\n\tdst=%s\n", source.c_str(), destination.c_str());
    return false;
  }
  TLElementWriter duplicate(stream, "jt:Duplicate", false, false);
  duplicate.AddAttribute("xsi:type", type);
  duplicate.CloseStartTag(true);
  {
    TLElementWriter element(stream, "jt:Source", false, false);
    element.AddAttribute("jt:xpath", source);
  }
  {
    TLElementWriter element(stream, "jt:Destination", false, false);
    element.AddAttribute("jt:xpath", destination);
  }
  return true;
}

TLNotificationRegistry::TLNotificationRegistry() = default;
TLNotificationRegistry::~TLNotificationRegistry() = default;

// The item is held by pointer and compared by address; the registry does not own it.
bool TLNotificationRegistry::Register(TLServiceItem* item, const char* source, int key) {
  if (key == 0) return false;
  for (const auto& entry : m_entries) {
    if (entry->item == item) return false;
  }
  m_entries.push_back(std::make_unique<Entry>(Entry{item, source ? source : "", key, ""}));
  return true;
}

// The first entry with the key decides. A null or empty xpath leaves the target empty and returns
// false, so a later call can still set it.
bool TLNotificationRegistry::SetTarget(int key, const char* xpath) {
  for (const auto& entry : m_entries) {
    if (entry->key != key) continue;
    if (!entry->target.empty()) return false;
    entry->target = xpath ? xpath : "";
    return !entry->target.empty();
  }
  return false;
}

// Leaves both texts as they were when the item has no entry.
bool TLNotificationRegistry::Get(TLServiceItem* item, std::string& source, std::string& target) {
  for (const auto& entry : m_entries) {
    if (entry->item != item) continue;
    source = entry->source;
    target = entry->target;
    return !target.empty();
  }
  return false;
}

}  // namespace TLCore
