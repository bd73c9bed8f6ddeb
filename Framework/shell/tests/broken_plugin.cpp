// A service plug-in module that cannot give a service: built once without
// the factory and once with a factory answering null.
#include <rvcommon/IRVService.h>

#ifdef BROKEN_PLUGIN_nullfactory
RV_SERVICE_FACTORY IRVService* CreateRVService() { return nullptr; }
#else
RV_SERVICE_FACTORY int NotAFactory() { return 0; }
#endif
