// The list creators of the property engine.
#include "pmmDevShared.h"

#include <cstring>
#include <new>

namespace {

// Copies a plain record.
template <class T>
class CCopyPolicy final : public IPmcElementPolicy<T> {
 public:
  // A failed allocation comes back as null, not as an exception. The copy is memberwise, so a
  // pointer inside T would still point at the caller's data.
  T* duplicate(T* element) const override { return new (std::nothrow) T(*element); }
  void dispose(T* element) const override { delete element; }
  static const CCopyPolicy& instance() {
    // The policy has no state, so a single object serves the lists of one T. It is built on first
    // use, which the language makes thread-safe.
    static const CCopyPolicy policy;
    return policy;
  }
};

// Copies a record that carries a value, with the bytes of a text value in
// the same block, so that the caller may free its bytes right after the
// append.
template <class T>
class CValueCopyPolicy final : public IPmcElementPolicy<T> {
 public:
  T* duplicate(T* element) const override {
    const IPmdObject::CPropertyCommon::CData& d = element->data;
    const bool text = d.type == IPmdObject::CPropertyCommon::TYPE_TEXT && d.text_bytes() != nullptr;
    // The extra byte holds the terminator: a text of 5 bytes asks for sizeof(T) + 6, an empty but
    // non-null text for sizeof(T) + 1, and a number for sizeof(T) alone.
    const std::size_t extra = text ? d.text_length() + 1 : 0;
    void* block = ::operator new(sizeof(T) + extra, std::nothrow);
    if (!block) return nullptr;
    T* copy = new (block) T(*element);
    if (text) {
      // The text starts right behind the record; char has no alignment needs, so no padding is
      // required.
      char* bytes = static_cast<char*>(block) + sizeof(T);
      std::memcpy(bytes, d.text_bytes(), d.text_length());
      bytes[d.text_length()] = '\0';
      // The copy constructor left the value pointing at the caller's bytes; from here on it points
      // into the copy's own block.
      copy->data.second = reinterpret_cast<std::uintptr_t>(bytes);
    }
    return copy;
  }
  // The block came from a raw allocation larger than T, so the destructor and the raw delete run
  // separately, mirroring duplicate. The text goes with the block and needs no release of its own.
  void dispose(T* element) const override {
    element->~T();
    ::operator delete(element);
  }
  static const CValueCopyPolicy& instance() {
    static const CValueCopyPolicy policy;
    return policy;
  }
};

// Copies the record; releases the results list of a record it drops.
class CObjectPropertyPolicy final : public IPmcElementPolicy<CPmdObjectPropertyList> {
 public:
  CPmdObjectPropertyList* duplicate(CPmdObjectPropertyList* e) const override {
    return new (std::nothrow) CPmdObjectPropertyList(*e);
  }
  void dispose(CPmdObjectPropertyList* e) const override {
    // The list must be released before the delete, since the record holds the pointer to it; a
    // record without results has null here.
    if (e->results) e->results->release();
    delete e;
  }
  static const CObjectPropertyPolicy& instance() {
    static const CObjectPropertyPolicy policy;
    return policy;
  }
};

}  // namespace

IPmcPtrList<unsigned long>* pmd_create_property_id_list() {
  return pmc_create_ptr_list<unsigned long>(CCopyPolicy<unsigned long>::instance());
}

IPmcPtrList<IPmdObject::CSupportedProperty>* pmd_create_supported_property_list() {
  return pmc_create_ptr_list<IPmdObject::CSupportedProperty>(
      CCopyPolicy<IPmdObject::CSupportedProperty>::instance());
}

// Read results may carry text, so this list needs the policy that copies the bytes too.
IPmcPtrList<IPmdObject::CGetPropertyResult>* pmd_create_get_property_result_list() {
  return pmc_create_ptr_list<IPmdObject::CGetPropertyResult>(
      CValueCopyPolicy<IPmdObject::CGetPropertyResult>::instance());
}

IPmcPtrList<IPmdObject::CSetPropertyResult>* pmd_create_set_property_result_list() {
  return pmc_create_ptr_list<IPmdObject::CSetPropertyResult>(
      CCopyPolicy<IPmdObject::CSetPropertyResult>::instance());
}

IPmcPtrList<CPmdObjectPropertyList>* pmd_create_property_list() {
  return pmc_create_ptr_list<CPmdObjectPropertyList>(CObjectPropertyPolicy::instance());
}

IPmcPtrList<IPmdObject::CProperty>* pmd_create_set_property_list() {
  return pmc_create_ptr_list<IPmdObject::CProperty>(CValueCopyPolicy<IPmdObject::CProperty>::instance());
}
