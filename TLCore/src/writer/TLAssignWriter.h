// The jt:Assign links of a written document: the normal form of an XPath
// pair, one jt:Duplicate, and the registry that ties a fax or file-transfer
// step's result to the notification mail the writer makes for it.
#pragma once

#include "TLLog.h"

#include <memory>
#include <string>
#include <vector>

namespace TLCore {

class TLServiceItem;

// Brings a link's source and destination XPaths and its type into the form
// the devices apply: an empty type becomes "jt:Replace"; an append copies the
// source's content (source ends in /node(), destination does not); a replace
// between equally named elements copies the element, between differently
// named ones the content.  A source that ends in a service element cuts the
// destination after the same service element.  False when either path has no
// step.
TLCORE_INTERNAL bool NormalizeXPaths(std::string& source, std::string& destination,
                                     std::string& type);

// The steps of XPATH split at the slashes that stand outside predicates and
// quoted texts; empty steps (of "//") are left out.
TLCORE_INTERNAL std::vector<std::string> SplitXPathSteps(const std::string& xpath);

// Normalises the pair and writes one jt:Duplicate with its jt:Source and
// jt:Destination; traces the pair and writes nothing when it is unusable.
// True when written.
TLCORE_INTERNAL bool WriteDuplicate(std::string& stream, std::string source,
                                    std::string destination, std::string type);

class TLCORE_INTERNAL TLNotificationRegistry {
 public:
  TLNotificationRegistry();
  virtual ~TLNotificationRegistry();
  // False when KEY is 0 or ITEM has an entry already.
  virtual bool Register(TLServiceItem* item, const char* source, int key);
  // Sets the target of the entry with KEY while it is still empty.
  virtual bool SetTarget(int key, const char* xpath);
  // False when ITEM has no entry; otherwise both texts, and true when the
  // target is set.
  virtual bool Get(TLServiceItem* item, std::string& source, std::string& target);

 private:
  struct Entry {
    TLServiceItem* item;
    std::string source;
    int key;
    std::string target;
  };
  std::vector<std::unique_ptr<Entry>> m_entries;
};

}  // namespace TLCore
