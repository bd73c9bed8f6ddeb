// Checking arbitrary text as a job template: the four checks, the contents
// list, the device-type OIDs and the value setters.  Every failure must be an
// error code or the XML layer's error, never a crash or a leak.
#include <rvcommon/jt_xml.h>

#include <fd/xml/error.h>

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  jt_xml checker;
  try {
    if (!checker.load_xml(text.c_str())) return 0;
    checker.jt_validate();
    checker.set_keyword("keyword");
    taskline_struct contents;
    checker.read_jt_contents(contents);
    csv_row_col oids;
    checker.get_device_oid(oids);
    checker.update_oid("1.3.6.1.4.1.1");
    checker.set_address_subjectcomment("jt:Subject", "subject");
    checker.set_smb_node_value("smb://host/share");
    checker.get_jtnode_value("jt:DocumentProcess", "jt:Smtp", "jt:Address");
  } catch (const fd::xml::ComError&) {
  }
  return 0;
}
