// The plug-in module loaded through dynlib as the main program loads it,
// its service made by the module's CreateRVService and initialised over a
// data folder; the service is destroyed with the object.  The module stays
// loaded, as it does in the program: objects the module keeps for the whole
// process (its log) would be lost with an unloaded module.
#pragma once

#include <rvcommon/CRVCommonServiceTarget.h>
#include <rvcommon/IRVEventObserver.h>
#include <rvcommon/IRVService.h>
#include <rvcommon/IRVServiceMgrProvider.h>

#include <fd/dynlib.h>

#include <gtest/gtest.h>

#include <string>

namespace jt_test {

class LoadedPlugin {
 public:
  LoadedPlugin(const std::string& data_folder, IRVEventObserver* observer, IRVServiceMgrProvider* provider) {
    module_ = fd::dynlib::open_in(FD_BUILD_LIBDIR, "rvuijobtpl.dll");
    EXPECT_TRUE(module_);
    if (!module_) return;
    auto create = fd::dynlib::function<PFN_CreateRVService>(module_, kCreateRVServiceName);
    EXPECT_TRUE(create);
    service_ = create ? create() : nullptr;
    EXPECT_TRUE(service_);
    if (!service_) return;
    qvstd::CQVString data = data_folder.c_str();
    EXPECT_EQ(service_->Initialize(data, observer), NRVResult::kSuccess);
    service_->SetServiceMgrProvider(provider);
  }
  ~LoadedPlugin() {
    if (service_) service_->destroy();
  }
  IRVService* service() { return service_; }
  CRVCommonServiceTarget* Add(const std::string& id) {
    IRVServiceTarget* target = nullptr;
    EXPECT_EQ(service_->AddServiceTarget(id.c_str(), IRVServiceTarget::Other, false, target), NRVResult::kSuccess);
    return dynamic_cast<CRVCommonServiceTarget*>(target);
  }

 private:
  fd::dynlib::Handle module_ = nullptr;
  IRVService* service_ = nullptr;
};

}  // namespace jt_test
