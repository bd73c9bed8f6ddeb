// One file's turn of a job-template import, up to the new entry: the file is
// copied into a private temporary file, loaded through the XML layer's safe
// load, its header read, checked against the device's type, re-encoded with
// the device's type as its only machine OID.  Both temporary files of the
// turn are removed when it ends, on every path.
#pragma once

#include <rvfnjobtpl/JobTemplateAttr.h>

#include <rvcommon/NRVResult.h>

#include <qvstd/CQVString.h>

#include <vector>

namespace rvuijobtpl {

// What a turn needs of the service target.
class JTImportSteps {
 public:
  virtual ~JTImportSteps() = default;
  // A new, empty temporary file of the plug-in's own ("" when none is free).
  virtual qvstd::CQVString TempFile() = 0;
  // Whether the template in ATTR, whose header names MACHINE_OIDS (in header
  // order), is one the device supports; -1 when that cannot be told (no
  // default entry to check it with), else 0.
  virtual NRVResult::ECode Supported(const JobTemplateAttr& attr, const std::vector<qvstd::CQVString>& machine_oids,
                                     bool& supported) = 0;
  // Makes the device's type the only machine OID of the file PATH.
  virtual NRVResult::ECode AdjustMachineOID(const qvstd::CQVString& path) = 0;
};

// The turn of SOURCE: 0 with ATTR's header fields and instruction file set;
// -5 the file is not a readable job template or not one for this device
// (the import goes on with the next file); -9999 no temporary file, the copy,
// the encoding, decoding or machine-OID rewrite failed (the import ends); -1
// the support check could not be made.
NRVResult::ECode ImportOneFile(const qvstd::CQVString& source, JobTemplateAttr& attr, JTImportSteps& steps);

// Makes OID the only machine OID of the job-template file PATH; -1 when its
// header cannot be read or the file not written.
NRVResult::ECode SetFileMachineOID(const qvstd::CQVString& path, const qvstd::CQVString& oid);

}  // namespace rvuijobtpl
