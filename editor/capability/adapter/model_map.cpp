#include "model_map.h"

#include "tldevbase.h"

namespace tla {

const MapElement* MapElement::Child(const std::string& qname) const {
  for (const MapElement& child : children) {
    if (child.name == qname) return &child;
  }
  return nullptr;
}

const std::string* MapElement::Attribute(const std::string& qname) const {
  for (const auto& [key, value] : attributes) {
    if (key == qname) return &value;
  }
  return nullptr;
}

namespace {

enum class Read { kAccepted, kSkipped, kMalformed };

// Reads one tle:DeviceInfo.  With MATCH_FIGURES >= 0 only the sysObjectIDs
// that agree with DEVICE over that many components (0: whole text) count, and
// the model's version is the highest of theirs; otherwise every sysObjectID
// counts and the version is the lowest.
Read ReadDeviceInfo(const MapElement& info, const std::string& device, int match_figures,
                    TLAModelEntry& model) {
  const MapElement* interpreters = info.Child("tle:TargetInterpreters");
  const MapElement* plugin = info.Child("tle:Plugin");
  const MapElement* device_class = info.Child("tle:Model");
  if (interpreters == nullptr || plugin == nullptr || device_class == nullptr) {
    return Read::kMalformed;
  }
  const MapElement* pool = info.Child("tle:PoolService");
  const std::string* name = interpreters->Attribute("name");

  model = TLAModelEntry{};
  model.plugin = plugin->text;
  model.deviceClass = device_class->text;
  model.name = name != nullptr ? *name : std::string();
  model.poolService = (pool != nullptr && pool->text == "true") ? 1 : 0;

  bool have_version = false;
  for (const MapElement& oid : interpreters->children) {
    if (oid.name != "tle:MachineOID") continue;
    if (match_figures >= 0 &&
        !TLDevUtil::IsEqualSysOid(device.c_str(), oid.text.c_str(), match_figures)) {
      continue;
    }
    const std::string* version = oid.Attribute("tle:version");
    if (version == nullptr) return Read::kMalformed;
    model.oids[oid.text] = *version;
    const int order = TLDevUtil::CompVersion(version->c_str(), model.version.c_str());
    const bool better = match_figures >= 0 ? order > 0 : order < 0;
    if (!have_version || better) model.version = *version;
    have_version = true;
  }
  return have_version ? Read::kAccepted : Read::kSkipped;
}

// One pass over the map; appends the accepted models.  False when malformed.
bool ReadPass(const MapElement& root, const std::string& device, int match_figures,
              std::vector<TLAModelEntry>& models) {
  for (const MapElement& child : root.children) {
    if (child.name != "tle:DeviceInfo") continue;
    TLAModelEntry model;
    switch (ReadDeviceInfo(child, device, match_figures, model)) {
      case Read::kMalformed: return false;
      case Read::kSkipped: break;
      case Read::kAccepted: models.push_back(std::move(model)); break;
    }
  }
  return true;
}

}  // namespace

// With a device: a 15-component sysObjectID is matched whole first and, when
// no model has it, on its first 14 components; any other device text is
// matched on 14 components.  Of the matching models the one with the highest
// version wins (the earlier one on a tie).
bool ReadModelMap(const MapElement& root, const std::string& device,
                  std::vector<TLAModelEntry>& models) {
  models.clear();
  if (device.empty()) return ReadPass(root, device, -1, models) && !models.empty();

  std::vector<TLAModelEntry> candidates;
  const bool whole_first = TLDevUtil::GetSysOidFigures(device.c_str()) == 15;
  if (!ReadPass(root, device, whole_first ? 0 : 14, candidates)) return false;
  if (candidates.empty() && whole_first && !ReadPass(root, device, 14, candidates)) return false;
  if (candidates.empty()) return false;

  std::size_t best = 0;
  for (std::size_t i = 1; i < candidates.size(); ++i) {
    if (TLDevUtil::CompVersion(candidates[i].version.c_str(),
                               candidates[best].version.c_str()) > 0) {
      best = i;
    }
  }
  models.push_back(std::move(candidates[best]));
  return true;
}

}  // namespace tla
