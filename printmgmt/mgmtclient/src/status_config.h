// The status-configuration interface: its records and the object that
// describes, reads and sets a device's status attributes.
#pragma once

#include "NVxmiStatusConfig.h"
#include "frame_types.h"
#include "management_base.h"

namespace NVxmi::detail {

class CStatusAttribute final : public IStatusAttribute {
 public:
  const char* get_name() const override { return name_.narrow(); }
  const char* get_type() const override { return type_.narrow(); }
  void set_name(const char* name) override { name_.assign(name); }
  void release() override { delete this; }
  const char* get_value() const override { return value_.narrow(); }
  void set_value(const char* value) override { value_.assign(value); }
  const wchar_t* get_value_wide() const override { return value_.wide(); }
  void set_value_wide(const wchar_t* value) override { value_.assign_wide(value); }

  // Set by the readers of answers; callers have no setter for the type.
  void set_type(const char* type) { type_.assign(type); }
  // A name, a type or a value is set.
  bool has_content() const { return name_.is_set() || type_.is_set() || value_.is_set(); }

 private:
  ~CStatusAttribute() override = default;
  CDualString name_;
  CDualString type_;
  CDualString value_;
};

class CStatusObject final : public IStatusObject {
 public:
  // A new record with an empty attribute list; null when out of memory.
  static CStatusObject* make();

  long add_head(IStatusAttribute* a) override { return attributes_->add_head(a); }
  long add_tail(IStatusAttribute* a) override { return attributes_->add_tail(a); }
  void remove_head() override { attributes_->remove_head(); }
  void remove_tail() override { attributes_->remove_tail(); }
  void remove_all() override { attributes_->remove_all(); }
  unsigned long get_count() const override { return attributes_->get_count(); }
  IPmcPosition* create_head_position(long* result) override { return attributes_->create_head_position(result); }
  void set_head_position(IPmcPosition* p) override { attributes_->set_head_position(p); }
  void destroy_position(IPmcPosition* p) override { attributes_->destroy_position(p); }
  IStatusAttribute* get_data(IPmcPosition* p) const override { return attributes_->get_data(p); }
  void get_next(IPmcPosition* p) const override { attributes_->get_next(p); }
  void remove_at(IPmcPosition* p) override { attributes_->remove_at(p); }
  const IPmcElementPolicy<IStatusAttribute>* get_duplicator() const override {
    return attributes_->get_duplicator();
  }
  void release() override { delete this; }

  const char* get_name() const override { return name_.narrow(); }
  const char* get_identifier() const override { return identifier_.narrow(); }
  const char* get_wsdl() const override { return wsdl_.narrow(); }
  void set_name(const char* name) override { name_.assign(name); }
  void set_identifier(const char* identifier) override { identifier_.assign(identifier); }
  void set_wsdl(const char* wsdl) override { wsdl_.assign(wsdl); }

  // A name, an identifier or a wsdl is set, or an attribute has content.
  // OBJECT may be any IStatusObject: the attributes are asked through the
  // list operations.
  static bool has_content(IStatusObject& object);

 private:
  explicit CStatusObject(IPmcPtrList<IStatusAttribute>* attributes) : attributes_(attributes) {}
  ~CStatusObject() override { attributes_->release(); }
  IPmcPtrList<IStatusAttribute>* attributes_;
  CDualString name_;
  CDualString identifier_;
  CDualString wsdl_;
};

// True when ATTRIBUTE has a name, a type or a value.
bool attribute_has_content(const IStatusAttribute& attribute);

// The text after the first ":" of TEXT, or TEXT when it holds none.
std::string after_first_colon(const std::string& text);

class CStatusConfigManagement : public IStatusConfigManagement, public CManagementBase {
 public:
  static IStatusConfigManagement* create(const ISoapParameter* parameter, long* result);

  long query_interface(const char* id, void** out) override { return query_settings(id, out); }
  long query_interface(const char* id, void** out) const override {
    return const_cast<CStatusConfigManagement*>(this)->query_settings(id, out);
  }
  long query_interface_ex(const char*, void**) override { return -4; }
  void release() override { delete this; }
  IStatusObject* create_object(long* result) override { return create_object_record(result); }
  IStatusObject* create_object_record(long* result) override;
  IPmcPtrList<IStatusObject>* create_object_list(long* result) override;
  IStatusAttribute* create_attribute(long* result) override;
  long get_description(IStatusObject* object, IPmcPtrList<IStatusAttribute>** attributes,
                       IPmcPtrList<IStatusObject>** objects, IFault** fault) override;
  long get_attribute(IPmcPtrList<IStatusObject>* request, IPmcPtrList<IStatusObject>** result,
                     IFault** fault) override;
  long set_attribute(IPmcPtrList<IStatusObject>* request, IPmcPtrList<IStatusObject>** result, long* status,
                     IFault** fault) override;
  IPmcPtrList<IStatusObject>* create_description_object_list(long* result) override {
    return create_object_list(result);
  }
  IPmcPtrList<IStatusAttribute>* create_attribute_list(long* result) override;

  static constexpr const char kServiceName[] = "StatusConfig";

 protected:
  CStatusConfigManagement() = default;
  ~CStatusConfigManagement() override = default;
};

}  // namespace NVxmi::detail
