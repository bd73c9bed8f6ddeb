// The job templates stored on a device: list (with progress when paged),
// fetch, add, change and delete.  Made by
// NVxmi::NCommon::create_jobtemplate_management (or its paging form); ended
// with release().
//
// A job template travels as its document: an XML envelope whose header
// (soapENV:Header) holds the template's header element.  On a store the
// client sends that header element as JobTemplateHeader and the whole
// document Base64-encoded; on a read it hands back the decoded document and
// the answered header.
//
// Results are the client's codes (NVxmiCommon.h).  On -601 *FAULT receives
// a fault object the caller releases; on any other result it is not
// written, nor is any other output.  Records and lists handed out are the
// caller's to release; what the caller passes in stays the caller's.
#pragma once

#include "NVxmiFault.h"
#include "NVxmiJobTemplateOwner.h"
#include "NVxmiParameter.h"
#include "NVxmiValues.h"

#include <IPmcPtrList.h>
#include <IPmcStringBuffer.h>

namespace NVxmi {

// A job template to store.
class IJobTemplate {
 public:
  enum ECategory : long { kGeneral = 1, kReadyMade = 2 };  // other values are sent as "general"

  virtual void set_identifier(const char* identifier) = 0;             // 1: null: a new template
  virtual void set_category(long category) = 0;                        // 2: marks it present
  // 3: a copy of COUNT bytes (0 empties it); 0 or -3.
  virtual long set_document(const char* data, unsigned long count) = 0;
  // 4: a file holding the document, used instead of the document bytes.
  virtual void set_document_file(const char* path) = 0;
  // 5: takes OWNER over (the one held before is released).
  virtual void set_owner(IJobTemplateOwner* owner) = 0;
  virtual const char* get_identifier() const = 0;                      // 6
  virtual long get_category(bool* present) const = 0;                  // 7
  // 8: the document bytes (null when empty) and their count; -2 for a null
  // pointer.
  virtual long get_document(const char** data, unsigned long* count) const = 0;
  virtual const char* get_document_file() const = 0;                   // 9
  virtual IJobTemplateOwner* get_owner() const = 0;                    // 10: still the template's
  virtual void release() = 0;                                          // 11

 protected:
  virtual ~IJobTemplate() = default;
};

// A job template as read from a device.
class IJobTemplateInfo {
 public:
  enum EPermission : long { kRead = 1, kWrite = 2 };

  virtual const char* get_identifier() const = 0;       // 1
  virtual const char* get_digest_value() const = 0;     // 2
  virtual long get_permissions(bool* present) const = 0;  // 3: EPermission bits
  virtual long get_category(bool* present) const = 0;   // 4
  virtual const char* get_header() const = 0;           // 5: the answered JobTemplateHeader element
  virtual const wchar_t* get_header_wide() const = 0;   // 6
  // 7: writes the document to PATH as a whole (an empty file when there is
  // none): 0; -2 for a null path or a file that cannot be made; -52 when the
  // write fails, -54 when the disk is full (no partial file is left).
  virtual long write_document(const char* path) = 0;
  // 8: the document bytes (null when none) and their count; -2 for a null
  // pointer.
  virtual long get_document(const char** data, unsigned long* count) const = 0;
  virtual void release() = 0;                           // 9

 protected:
  virtual ~IJobTemplateInfo() = default;
};

// The device's answer for one stored template.
class IJobTemplateResult {
 public:
  virtual const char* get_identifier() const = 0;       // 1
  virtual const char* get_header() const = 0;           // 2
  virtual const wchar_t* get_header_wide() const = 0;   // 3
  virtual void release() = 0;                           // 4

 protected:
  virtual ~IJobTemplateResult() = default;
};

class IJobTemplateManagement {
 public:
  // Parts of each template get_jobtemplate may ask the device for.
  enum ERespond : unsigned long {
    kRespondIdentifier = 1,
    kRespondDigestValue = 2,
    kRespondPermissions = 4,
    kRespondCategory = 8,
    kRespondHeader = 16,
    kRespondDocument = 32,
  };

  // 1, 2: *OUT receives the object's IManagementSettings for
  // kManagementSettingsId, and on the paging form its ISplitProgress for
  // kSplitProgressId; any other id answers -4 and leaves *OUT.
  virtual long query_interface(const char* id, void** out) = 0;
  virtual long query_interface(const char* id, void** out) const = 0;
  virtual long query_interface_ex(const char* id, void** out) = 0;  // 3: always -4
  virtual void release() = 0;                                        // 4
  // 5 to 9: new empty records and lists; null with -3 when out of memory.
  virtual IJobTemplate* create_jobtemplate(long* result) = 0;
  virtual IPmcPtrList<IJobTemplate>* create_jobtemplate_list(long* result) = 0;
  virtual IJobTemplateResult* create_jobtemplate_result(long* result) = 0;
  virtual IJobTemplateInfo* create_jobtemplate_info(long* result) = 0;
  virtual IJobTemplateOwner* create_jobtemplate_owner(long* result) = 0;
  // 10: stores TEMPLATES as new templates (those holding nothing are left
  // out; every other needs a document: -2).  On 0 *RESULTS receives the
  // device's answers, *FAULT_DETAILS (may be null) the faults of single
  // templates.  A document that cannot be read gives -600, nothing sent.
  virtual long add_jobtemplate(IPmcPtrList<IJobTemplate>* templates, IPmcPtrList<IJobTemplateResult>** results,
                               IFault** fault, IPmcPtrList<IFaultDetail>** fault_details) = 0;
  // 11: deletes the templates IDENTIFIERS names; *DELETED receives the
  // identifiers the device deleted.
  virtual long delete_jobtemplate(IPmcPtrList<const char>* identifiers, IPmcPtrList<const char>** deleted,
                                  IFault** fault, IPmcPtrList<IFaultDetail>** fault_details) = 0;
  // 12: the device's templates: for the machines MACHINE_OIDS (may be null),
  // the one IDENTIFIER or the window SCOPE (not both: -2), of CATEGORY (0
  // any), with CONTEXT sent and replaced by the answered one, the parts
  // RESPOND asks for (0: the device's choice; above 63: -2), FILTERS, SORT
  // KEYS and SCOPE_AFTER_SORT (with sort keys only).  On 0 *TEMPLATES
  // receives the list.  The paging form sends no filters, sort keys or
  // scope after sort.
  virtual long get_jobtemplate(IPmcPtrList<const char>* machine_oids, const char* identifier, IScope* scope,
                               long category, IPmcStringBuffer<char>* context, unsigned long respond,
                               IPmcPtrList<IJobTemplateInfo>** templates, IFault** fault,
                               IPmcPtrList<IFilter>* filters, IPmcPtrList<ISortKey>* sort_keys,
                               IScope* scope_after_sort) = 0;
  // 13: replaces the templates the identifiers inside TEMPLATES name; as 10.
  virtual long set_jobtemplate(IPmcPtrList<IJobTemplate>* templates, IPmcPtrList<IJobTemplateResult>** results,
                               IFault** fault, IPmcPtrList<IFaultDetail>** fault_details) = 0;

 protected:
  virtual ~IJobTemplateManagement() = default;
};

}  // namespace NVxmi
