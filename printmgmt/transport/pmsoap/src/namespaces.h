// The namespaces declared on the elements a serializer has open.
#pragma once

#include <string>
#include <vector>

namespace NSoapToolKit::detail {

struct CNameSpace {
  std::string element;  // qualified name of the declaring element
  std::string prefix;
  std::string uri;
};

class CNameSpaceList {
 public:
  void AddNameSpace(const std::string& element, const std::string& prefix, const std::string& uri) {
    entries_.push_back({element, prefix, uri});
  }
  // The first entry matching PREFIX (when not empty) and URI (when not
  // empty), exactly; -1 when none.
  int SrchNameSpace(const std::string& prefix, const std::string& uri) const {
    for (std::size_t i = 0; i < entries_.size(); ++i) {
      if (!prefix.empty() && entries_[i].prefix != prefix) continue;
      if (!uri.empty() && entries_[i].uri != uri) continue;
      return static_cast<int>(i);
    }
    return -1;
  }
  // Drops every entry declared under ELEMENT (entries are keyed by name).
  void DelNameSpace(const std::string& element) {
    std::erase_if(entries_, [&](const CNameSpace& e) { return e.element == element; });
  }
  const CNameSpace* GetNameSpace(int index) const {
    return index >= 0 && static_cast<std::size_t>(index) < entries_.size() ? &entries_[index] : nullptr;
  }

 private:
  std::vector<CNameSpace> entries_;
};

}  // namespace NSoapToolKit::detail
