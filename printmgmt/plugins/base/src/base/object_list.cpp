// The lists of objects, printer errors, system faults and console lines
// the base classes hand out.  Each list keeps the pointers it is given and
// ends what it drops: objects, errors and faults through their destroy(),
// a console line by releasing its text and freeing the record.
#include "CPmdPrinterError.h"
#include "CPmdSystemFault.h"
#include "PmcAsnDatum.h"
#include "pmdBase.h"

namespace {
struct ReleaseLine {
  void operator()(IPmdPrinterStatus::CPmdPrtConsoleDisplayBuffer* line) const {
    if (line->text) line->text->release();
    delete line;
  }
};
}  // namespace

IPmcPtrList<IPmdObject>* pmd_create_object_list() {
  return pmc_create_ptr_list<IPmdObject>(CPmcAdoptPolicy<IPmdObject, PmcDestroyElement>::instance());
}

IPmcPtrList<IPmdPrinterError>* pmd_create_printer_error_list() {
  return pmc_create_ptr_list<IPmdPrinterError>(CPmcAdoptPolicy<IPmdPrinterError, PmcDestroyElement>::instance());
}

IPmcPtrList<IPmdSystemFault>* pmd_create_system_fault_list() {
  return pmc_create_ptr_list<IPmdSystemFault>(CPmcAdoptPolicy<IPmdSystemFault, PmcDestroyElement>::instance());
}

IPmcPtrList<IPmdPrinterStatus::CPmdPrtConsoleDisplayBuffer>* pmd_create_console_display_buffer_list() {
  using Line = IPmdPrinterStatus::CPmdPrtConsoleDisplayBuffer;
  return pmc_create_ptr_list<Line>(CPmcAdoptPolicy<Line, ReleaseLine>::instance());
}
