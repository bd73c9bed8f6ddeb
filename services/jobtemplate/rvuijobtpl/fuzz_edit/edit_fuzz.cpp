// The input is a job template's "JTInstructionFile" (the Base64 text of its
// document) as a stored entry holds it.  Editing it decodes the text, opens
// the document header-only and checks its language before any editor runs;
// the editor here always fails.  Every input must end in -9999 (not a
// usable document, or the editor's failure) or -78 (language not editable),
// never anything else and never a crash.
#include <rvuijobtpl/CRVDSJTServiceTarget.h>

#include <rvfnjobtpl/JobTemplateKeys.h>

#include <rvcommon/CRVPropertyMap.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace K = NRVJobTemplateKey;

namespace {

class StubbedEditor : public CRVDSJTServiceTarget {
 public:
  NRVResult::ECode RunEditor(JobTemplateAttr&, qvstd::CQVString&, qvstd::CQVString&) override {
    return NRVResult::kFailed;
  }
  int RunSaveDialog(JobTemplateAttr&) override { std::abort(); }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static bool once = [] {
    ::setenv("LC_ALL", "C", 1);
    return true;
  }();
  (void)once;
  auto* root = new CRVPropertyMapListOrStruct(CRVPropertyMap::Structure, "Root");
  auto* list = new CRVPropertyMapListOrStruct(CRVPropertyMap::List, K::kJobTemplateList);
  root->append(list);
  auto* entry = new CRVPropertyMapListOrStruct(CRVPropertyMap::Structure, K::kJobTemplate);
  entry->append(new CRVPropertyMapString(K::kInstructionFile, std::string(reinterpret_cast<const char*>(data), size).c_str()));
  list->append(entry);
  StubbedEditor target;
  target.SetPropertyMap(root);
  CRVPropertyMap* node = entry;
  const NRVResult::ECode code = target.SetJobTemplate(node);
  if (code != static_cast<NRVResult::ECode>(-9999) && code != static_cast<NRVResult::ECode>(-78)) std::abort();
  return 0;
}
