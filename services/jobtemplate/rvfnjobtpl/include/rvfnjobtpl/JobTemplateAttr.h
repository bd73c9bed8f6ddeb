// JobTemplateAttr: the attributes of one job template as the job-template
// service and the function module hand them to each other.
#pragma once

#include <qvstd/CQVString.h>

struct JobTemplateAttr {
  qvstd::CQVString strAddress;           // address of the managed target
  qvstd::CQVString strDeviceType;        // sysObjectID of the managed target
  qvstd::CQVString strIdentifier;        // the device's identifier of the template
  qvstd::CQVString strName;              // header name
  qvstd::CQVString strDescription;       // header description
  qvstd::CQVString strOwnerType;         // "UserId" or the mailbox owner type text
  qvstd::CQVString strOwner;             // user ID or mailbox number
  qvstd::CQVString strCreationTime;      // "%Y/%m/%d %H:%M:%S", local time
  qvstd::CQVString strModificationTime;  // same form
  qvstd::CQVString strSpare;             // always left empty by the module
  qvstd::CQVString strInstructionFile;   // the whole document as Base64 text
  bool bMailboxIn = false;               // the template takes its input from a mailbox
  qvstd::CQVString strRelationID;        // text after "_ID4R_" in the header's relation keyword
};
