// The instruction file of a stand-alone session: a small XML document that
// names the job-template file and the models it targets, e.g.
//   <Instruction>
//     <InstructionFile>/path/job.xml</InstructionFile>
//     <MachineOID>1.3.6...</MachineOID>
//     <TargetModelList><MachineOID>...</MachineOID></TargetModelList>
//     <ModelList><ModelInfo tle:seriesName="..."><MachineOID>...</MachineOID></ModelInfo></ModelList>
//     <EffectiveNumberOfTrees>14</EffectiveNumberOfTrees>
//   </Instruction>
// Element paths below the root are compared ignoring case; blank text between
// elements is dropped.
#pragma once

#include <tlui_export.h>

#include "TLEDefs.h"

#include <string>

// 0 read; 30 the file cannot be read or parsed; 111 out of memory.  Never
// throws.
TLUI_EXPORT int ReadInstructionFile(const char* path, TLEInstructionInfo& info);
// The same from the document's text (the reader behind ReadInstructionFile).
TLUI_EXPORT int ReadInstructionText(const std::string& xml, TLEInstructionInfo& info);

// The first sysObjectID of ENTRY equal to OID, else (FIGURES not 0) the first
// that agrees with it over FIGURES components; null when none.
TLUI_EXPORT const std::string* FindMachineOid(const TLEModelEntry& entry, const char* oid,
                                              int figures);
