// The object list the base classes hand out.
#include "pmdBase.h"

IPmcPtrList<IPmdObject>* pmd_create_object_list() {
  return pmc_create_ptr_list<IPmdObject>(CPmcAdoptPolicy<IPmdObject, PmcDestroyElement>::instance());
}
