// Job templates: the records, the JobTemplate element of a store request,
// the loading of a document into its header and bytes, and the job-template
// interface in its plain and paging forms.
#pragma once

#include "NVxmiJobTemplate.h"
#include "frame_types.h"
#include "management_base.h"
#include "split.h"
#include "string_buffer.h"

#include <IPmcStringBuffer.h>

#include <cstdio>

#include <string>

namespace NVxmi::detail {

// The wide text buffer that holds a header while a store is prepared.
using CWideStringBuffer = CPmcStringBuffer<wchar_t>;

// "general" for 1 and any unknown value, "readyMade" for 2; and back (1 for
// null and unknown texts, compared exactly).
const char* category_name(long value);
long category_value(const char* text);
// The permission bit of an element name ("Read" 1, "Write" 2), 0 otherwise.
long permission_value(const char* name);

class CJobTemplate final : public IJobTemplate {
 public:
  void set_identifier(const char* identifier) override { identifier_.assign(identifier); }
  void set_category(long category) override { category_.set(category); }
  long set_document(const char* data, unsigned long count) override;
  void set_document_file(const char* path) override { file_.assign(path); }
  void set_owner(IJobTemplateOwner* owner) override;
  const char* get_identifier() const override { return identifier_.narrow(); }
  long get_category(bool* present) const override {
    if (present) *present = category_.present();
    return category_.value();
  }
  long get_document(const char** data, unsigned long* count) const override;
  const char* get_document_file() const override { return file_.narrow(); }
  IJobTemplateOwner* get_owner() const override { return owner_; }
  void release() override { delete this; }

  // Document bytes, an identifier, a document file or a category is set.
  static bool has_content(const IJobTemplate& t);

 private:
  ~CJobTemplate() override;
  std::string document_;
  CDualString identifier_;
  CDualString file_;
  COptionalLong category_;
  IJobTemplateOwner* owner_ = nullptr;
};

class CJobTemplateInfo final : public IJobTemplateInfo {
 public:
  const char* get_identifier() const override { return identifier_.narrow(); }
  const char* get_digest_value() const override { return digest_.narrow(); }
  long get_permissions(bool* present) const override {
    if (present) *present = permissions_.present();
    return permissions_.value();
  }
  long get_category(bool* present) const override {
    if (present) *present = category_.present();
    return category_.value();
  }
  const char* get_header() const override { return header_.narrow(); }
  const wchar_t* get_header_wide() const override { return header_.wide(); }
  long write_document(const char* path) override;
  long get_document(const char** data, unsigned long* count) const override;
  void release() override { delete this; }

  void set_identifier(const char* v) { identifier_.assign(v); }
  void set_digest_value(const char* v) { digest_.assign(v); }
  void set_permissions(long v) { permissions_.set(v); }
  void set_category(long v) { category_.set(v); }
  void set_header(const char* xml) { header_.assign(xml); }
  long set_document(const char* data, unsigned long count);

 private:
  ~CJobTemplateInfo() override = default;
  CDualString identifier_;
  CDualString digest_;
  COptionalLong permissions_;
  COptionalLong category_;
  CDualString header_;
  std::string document_;
};

class CJobTemplateResult final : public IJobTemplateResult {
 public:
  const char* get_identifier() const override { return identifier_.narrow(); }
  const char* get_header() const override { return header_.narrow(); }
  const wchar_t* get_header_wide() const override { return header_.wide(); }
  void release() override { delete this; }
  void set_identifier(const char* v) { identifier_.assign(v); }
  void set_header(const char* xml) { header_.assign(xml); }

 private:
  ~CJobTemplateResult() override = default;
  CDualString identifier_;
  CDualString header_;
};

// Loads a job-template document from the file PATH (when not null) or from
// TEXT, and hands out the XML of the first child of its soapENV:Header
// (empty when it has none) and the document's bytes, both new buffers.
// 0; -2 with neither path nor text; -3; -600 when the document does not
// load, has no header or the file cannot be read; -9999 on other failures.
long split_jobtemplate_document(const char* text, const char* path, IPmcStringBuffer<wchar_t>** header,
                                IPmcStringBuffer<char>** bytes);

// Appends what remains of FILE to DATA in blocks.  0; -600 when a read
// fails (even part-way: no cut document is handed on); the buffer's code
// when it cannot grow.
long read_document_file(std::FILE* file, IPmcStringBuffer<char>* data);

// One template as the element "JobTemplate" in NS with PREFIX, its
// children in the job-template management namespace.  0; -2 for a null
// template, NS or PREFIX or a template without document; the document's
// failure (-600, -3, ...) or the encoder's code, with nothing more written.
long write_jobtemplate_element(CLoggedSerializer& out, const IJobTemplate* t, const char* ns, const char* prefix);

class CJobTemplateManagement : public IJobTemplateManagement, public CManagementBase {
 public:
  static IJobTemplateManagement* create(const ISoapParameter* parameter, long* result);

  long query_interface(const char* id, void** out) override { return query_settings(id, out); }
  long query_interface(const char* id, void** out) const override {
    return const_cast<CJobTemplateManagement*>(this)->query_settings(id, out);
  }
  long query_interface_ex(const char*, void**) override { return -4; }
  void release() override { delete this; }
  IJobTemplate* create_jobtemplate(long* result) override;
  IPmcPtrList<IJobTemplate>* create_jobtemplate_list(long* result) override;
  IJobTemplateResult* create_jobtemplate_result(long* result) override;
  IJobTemplateInfo* create_jobtemplate_info(long* result) override;
  IJobTemplateOwner* create_jobtemplate_owner(long* result) override;
  long add_jobtemplate(IPmcPtrList<IJobTemplate>* templates, IPmcPtrList<IJobTemplateResult>** results,
                       IFault** fault, IPmcPtrList<IFaultDetail>** fault_details) override;
  long delete_jobtemplate(IPmcPtrList<const char>* identifiers, IPmcPtrList<const char>** deleted, IFault** fault,
                          IPmcPtrList<IFaultDetail>** fault_details) override;
  long get_jobtemplate(IPmcPtrList<const char>* machine_oids, const char* identifier, IScope* scope, long category,
                       IPmcStringBuffer<char>* context, unsigned long respond,
                       IPmcPtrList<IJobTemplateInfo>** templates, IFault** fault, IPmcPtrList<IFilter>* filters,
                       IPmcPtrList<ISortKey>* sort_keys, IScope* scope_after_sort) override;
  long set_jobtemplate(IPmcPtrList<IJobTemplate>* templates, IPmcPtrList<IJobTemplateResult>** results,
                       IFault** fault, IPmcPtrList<IFaultDetail>** fault_details) override;

  static constexpr const char kServiceName[] = "JobTemplate";

 protected:
  CJobTemplateManagement() = default;
  ~CJobTemplateManagement() override = default;

 private:
  long store(const char* operation, IPmcPtrList<IJobTemplate>* templates, IPmcPtrList<IJobTemplateResult>** results,
             IFault** fault, IPmcPtrList<IFaultDetail>** fault_details);
};

// The paging form: get_jobtemplate in windows of CHUNK templates, with a
// progress observer.
class CJobTemplateManagementSplit final : public IJobTemplateManagement {
 public:
  static IJobTemplateManagement* create(const ISoapParameter* parameter, long* result, unsigned long chunk);
  CJobTemplateManagementSplit(IJobTemplateManagement* plain, unsigned long chunk) : plain_(plain), chunk_(chunk) {}

  long query_interface(const char* id, void** out) override {
    long result = 0;
    return holder_.answer(id, out, result) ? result : plain_->query_interface(id, out);
  }
  long query_interface(const char* id, void** out) const override {
    return const_cast<CJobTemplateManagementSplit*>(this)->query_interface(id, out);
  }
  long query_interface_ex(const char* id, void** out) override { return plain_->query_interface_ex(id, out); }
  void release() override { delete this; }
  IJobTemplate* create_jobtemplate(long* r) override { return plain_->create_jobtemplate(r); }
  IPmcPtrList<IJobTemplate>* create_jobtemplate_list(long* r) override { return plain_->create_jobtemplate_list(r); }
  IJobTemplateResult* create_jobtemplate_result(long* r) override { return plain_->create_jobtemplate_result(r); }
  IJobTemplateInfo* create_jobtemplate_info(long* r) override { return plain_->create_jobtemplate_info(r); }
  IJobTemplateOwner* create_jobtemplate_owner(long* r) override { return plain_->create_jobtemplate_owner(r); }
  long add_jobtemplate(IPmcPtrList<IJobTemplate>* templates, IPmcPtrList<IJobTemplateResult>** results,
                       IFault** fault, IPmcPtrList<IFaultDetail>** fault_details) override {
    return plain_->add_jobtemplate(templates, results, fault, fault_details);
  }
  long delete_jobtemplate(IPmcPtrList<const char>* identifiers, IPmcPtrList<const char>** deleted, IFault** fault,
                          IPmcPtrList<IFaultDetail>** fault_details) override {
    return plain_->delete_jobtemplate(identifiers, deleted, fault, fault_details);
  }
  long get_jobtemplate(IPmcPtrList<const char>* machine_oids, const char* identifier, IScope* scope, long category,
                       IPmcStringBuffer<char>* context, unsigned long respond,
                       IPmcPtrList<IJobTemplateInfo>** templates, IFault** fault, IPmcPtrList<IFilter>* filters,
                       IPmcPtrList<ISortKey>* sort_keys, IScope* scope_after_sort) override;
  long set_jobtemplate(IPmcPtrList<IJobTemplate>* templates, IPmcPtrList<IJobTemplateResult>** results,
                       IFault** fault, IPmcPtrList<IFaultDetail>** fault_details) override {
    return plain_->set_jobtemplate(templates, results, fault, fault_details);
  }

 private:
  ~CJobTemplateManagementSplit() override {
    // Waits for a run in progress before the plain object goes.
    holder_.set_observer(nullptr);
    if (plain_) plain_->release();
  }
  IJobTemplateManagement* plain_;
  unsigned long chunk_;
  CSplitProgressHolder holder_;
};

}  // namespace NVxmi::detail
