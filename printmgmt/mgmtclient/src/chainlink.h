// The chain-link interface: values, records, the type selection and the
// object that reads and writes a device's chain links.
#pragma once

#include "NVxmiChainLink.h"
#include "management_base.h"

#include <string>

namespace NVxmi::detail {

// The kind, target and phase tables: the name of NUMBER (null when it has
// none), and the number of NAME compared exactly (0 when it has none).
const char* chainlink_kind_name(long kind);
long chainlink_kind_value(const char* name);
const char* chainlink_target_name(long target);
const char* chainlink_phase_name(long phase);

// Lives on the heap and is ended through release(), because the constructor and destructor are
// private and make() is the way to get one. There is no reference count: the first release()
// destroys the value.
class CChainLinkValue final : public IChainLinkValue {
 public:
  // A new empty value; null when out of memory.
  static CChainLinkValue* make();
  long get_kind() const override { return kind_; }
  // The buffer still belongs to the value. The pointer is dead once the value is released, so a
  // caller that needs the bytes longer has to copy them.
  IPmcStringBuffer<char>* get_data() override { return data_; }
  long set_data(const unsigned char* bytes, unsigned long length, long kind) override;
  void release() override { delete this; }

 private:
  // Takes over DATA without a test, and the destructor calls release() on it unconditionally, so
  // DATA must not be null. make() therefore has to have a buffer before it constructs the value.
  explicit CChainLinkValue(IPmcStringBuffer<char>* data) : data_(data) {}
  ~CChainLinkValue() override { data_->release(); }
  long kind_ = 0;
  IPmcStringBuffer<char>* data_;
};

// One chain link: an identifier and up to four values kept in one array, so that a single hold()
// serves all the setters. Like the value class it is deleted by release() and cannot be destroyed
// in any other way from outside.
class CChainLink final : public IChainLink {
 public:
  const char* get_identifier() const override { return identifier_.c_str(); }
  // A null identifier is stored as the empty string, which clears an earlier one and makes
  // is_valid() false again.
  void set_identifier(const char* identifier) override { identifier_ = identifier ? identifier : ""; }
  // Null until a current value has been set, because the slots start out null. The same holds for
  // the default, minimum and maximum getters below.
  IChainLinkValue* get_current_value() const override { return values_[0]; }
  void set_current_value(IChainLinkValue* value) override { hold(0, value); }
  IChainLinkValue* get_default_value() const override { return values_[1]; }
  IChainLinkValue* get_minimum_value() const override { return values_[2]; }
  IChainLinkValue* get_maximum_value() const override { return values_[3]; }
  // Needs an identifier and a current value; the other three slots are not looked at. A link with
  // identifier "A" and just a default value in slot 1 is therefore not valid.
  bool is_valid() const override { return !identifier_.empty() && values_[0]; }
  void release() override { delete this; }
  // Filled by the reader of answers only.
  void set_default_value(IChainLinkValue* value) { hold(1, value); }
  void set_minimum_value(IChainLinkValue* value) { hold(2, value); }
  void set_maximum_value(IChainLinkValue* value) { hold(3, value); }
  // Value INDEX in the order current, default, minimum, maximum.
  void hold(int index, IChainLinkValue* value);

 private:
  ~CChainLink() override;
  std::string identifier_;
  // Slot numbers are fixed by the getters above: 0 current, 1 default, 2 minimum, 3 maximum.
  // Reordering them means changing each getter and setter together, and an index passed to hold()
  // must lie in 0 to 3.
  IChainLinkValue* values_[4] = {};
};

// Target and phase each have a flag beside the number, because 0 is both the starting value and a
// number a caller may set. Without the flags set_target(0) would look the same as no target at
// all.
class CChainLinkTypeElement final : public IChainLinkTypeElement {
 public:
  void set_name(const char* name) override { name_ = name ? name : ""; }
  void set_phase(long phase) override {
    phase_ = phase;
    has_phase_ = true;
  }
  void set_target(long target) override {
    target_ = target;
    has_target_ = true;
  }
  const char* get_name() const override { return name_.c_str(); }
  // PRESENT may be null when the caller does not care, but a returned 0 then does not tell an
  // unset target from one set to 0.
  long get_target(bool* present) const override {
    if (present) *present = has_target_;
    return target_;
  }
  long get_phase(bool* present) const override {
    if (present) *present = has_phase_;
    return phase_;
  }
  // The phase is optional: a name plus set_target(0) is valid, while a name plus a phase without a
  // target is not.
  bool is_valid() const override { return !name_.empty() && has_target_; }
  void release() override { delete this; }

 private:
  ~CChainLinkTypeElement() override = default;
  std::string name_;
  long target_ = 0;
  long phase_ = 0;
  bool has_target_ = false;
  bool has_phase_ = false;
};

// Selects chain links either by a plain name or by an element with name, target and phase. When
// both are given, the element alone decides whether the type is valid.
class CChainLinkType final : public IChainLinkType {
 public:
  void set_name(const char* name) override;
  void set_element(IChainLinkTypeElement* element) override;
  const char* get_name() const override { return name_.c_str(); }
  IChainLinkTypeElement* get_element() const override { return element_; }
  // With an element the type's own name is not consulted: a named type holding an element without
  // a target is invalid, and an unnamed type holding a complete element is valid.
  bool is_valid() const override { return element_ ? element_->is_valid() : !name_.empty(); }
  void release() override { delete this; }

 private:
  // The type owns its element and releases it here, so a pointer from get_element() must not be
  // used, or released by the caller, once the type is gone.
  ~CChainLinkType() override {
    if (element_) element_->release();
  }
  std::string name_;
  IChainLinkTypeElement* element_ = nullptr;
};

// The object callers use to read and write chain links. Its constructor is protected, so outside
// code obtains one from create() and gives it up with release().
class CChainLinkManagement : public IChainLinkManagement, public CManagementBase {
 public:
  static IChainLinkManagement* create(const ISoapParameter* parameter, long* result);

  long query_interface(const char* id, void** out) override { return query_settings(id, out); }
  // query_settings() is called on a non-const object, hence the cast; both overloads give the same
  // answer for the same ID.
  long query_interface(const char* id, void** out) const override {
    return const_cast<CChainLinkManagement*>(this)->query_settings(id, out);
  }
  // Refuses whatever is asked with -4 and leaves the caller's out pointer untouched, so it must
  // not be read after the call.
  long query_interface_ex(const char*, void**) override { return -4; }
  void release() override { delete this; }
  IChainLinkValue* create_chainlink_value(long* result) override;
  IChainLinkTypeElement* create_chainlink_type_element(long* result) override;
  IChainLinkType* create_chainlink_type(long* result) override;
  IChainLink* create_chainlink(long* result) override;
  IPmcPtrList<IChainLink>* create_chainlink_list(long* result) override;
  long get_chainlink(IPmcPtrList<const char>* identifiers, IScope* scope, IChainLinkType* type,
                     IPmcPtrList<IChainLink>** chainlinks, IFault** fault) override;
  long set_chainlink(IPmcPtrList<IChainLink>* chainlinks, IPmcPtrList<const char>** identifiers, IFault** fault,
                     IPmcPtrList<IFaultDetail>** fault_details) override;

  // The slash is part of the name. Used as an endpoint's service name it yields two path segments,
  // as in /vxm/Management/CustomerEngineer/ChainLink.
  static constexpr const char kServiceName[] = "CustomerEngineer/ChainLink";

 protected:
  CChainLinkManagement() = default;
  ~CChainLinkManagement() override = default;
};

}  // namespace NVxmi::detail
