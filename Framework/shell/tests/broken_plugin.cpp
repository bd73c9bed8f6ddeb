// A service plug-in module that cannot give a working service: built once
// without the factory, once with a factory answering null and once with a
// service whose Initialize fails.
#include <rvcommon/CRVCommonService.h>
#include <rvcommon/IRVService.h>

#if defined(BROKEN_PLUGIN_nullfactory)
RV_SERVICE_FACTORY IRVService* CreateRVService() { return nullptr; }
#elif defined(BROKEN_PLUGIN_initfails)
namespace {
class FailingService : public CRVCommonService {
 public:
  NRVResult::ECode Initialize(qvstd::CQVString&, IRVEventObserver*) override { return NRVResult::kFailed; }
};
}  // namespace
RV_SERVICE_FACTORY IRVService* CreateRVService() { return new FailingService(); }
#else
RV_SERVICE_FACTORY int NotAFactory() { return 0; }
#endif
