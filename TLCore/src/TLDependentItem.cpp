#include "TLDependentItem.h"

#include "TLXPath.h"

#include <TLCore/TLServiceItem.h>

namespace TLCore {

// ---- TLPathReference

TLPathReference::TLPathReference() : m_data(nullptr) {}

TLPathReference::TLPathReference(const TLPathReference& other) : m_data(nullptr) { *this = other; }

TLPathReference& TLPathReference::operator=(const TLPathReference& other) {
  if (this == &other || m_data == other.m_data) return *this;
  Release();
  if (other.m_data) {
    TL_ASSERT(other.m_data->count.load() > 0);
    other.m_data->count.fetch_add(1);
    m_data = other.m_data;
  }
  return *this;
}

TLPathReference::~TLPathReference() { Release(); }

void TLPathReference::Release() {
  if (!m_data) return;
  TL_ASSERT(m_data->count.load() > 0);
  if (m_data->count.fetch_sub(1) - 1 <= 0) delete m_data;
  m_data = nullptr;
}

TLPathReference::Data* TLPathReference::Share() {
  if (!m_data) m_data = new Data;
  return m_data;
}

void TLPathReference::SetPath(const char* path) {
  TL_ASSERT(path != nullptr);
  Share()->path = path ? path : "";
}

void TLPathReference::SetBasePath(const char* path) {
  TL_ASSERT(path != nullptr);
  Data* data = Share();
  data->basePath = path ? path : "";
  if (data->path.empty()) data->path = data->basePath;
}

void TLPathReference::SetNewBasePath(const char* path) {
  TL_ASSERT(path != nullptr);
  Share()->newBasePath = path ? path : "";
}

bool TLPathReference::GetPath(std::string& out) const {
  if (!m_data) return false;
  const Data& d = *m_data;
  if (!d.basePath.empty() && !d.newBasePath.empty()) {
    // A path that does not lie below the base has no place after the move:
    // answer nothing rather than whatever OUT held before.
    if (StartsWithPathSteps(d.path, d.basePath))
      out = d.newBasePath + d.path.substr(d.basePath.size());
    else
      out.clear();
  } else if (!d.basePath.empty()) {
    out = d.basePath;
  } else if (!d.newBasePath.empty()) {
    out = d.newBasePath;
  } else {
    out = d.path;
  }
  return true;
}

bool TLPathReference::operator==(const TLPathReference& other) const {
  if (m_data == other.m_data) return true;
  if (!m_data || !other.m_data) return false;
  return m_data->basePath == other.m_data->basePath &&
         m_data->newBasePath == other.m_data->newBasePath && m_data->path == other.m_data->path;
}

// ---- TLDuplicateAssignment

TLDuplicateAssignment::TLDuplicateAssignment() : m_data(nullptr) {}

TLDuplicateAssignment::TLDuplicateAssignment(const TLDuplicateAssignment& other) : m_data(nullptr) {
  *this = other;
}

TLDuplicateAssignment& TLDuplicateAssignment::operator=(const TLDuplicateAssignment& other) {
  if (this == &other || m_data == other.m_data) return *this;
  Release();
  if (other.m_data) {
    TL_ASSERT(other.m_data->count.load() > 0);
    other.m_data->count.fetch_add(1);
    m_data = other.m_data;
  }
  return *this;
}

TLDuplicateAssignment::~TLDuplicateAssignment() { Release(); }

void TLDuplicateAssignment::Release() {
  if (!m_data) return;
  TL_ASSERT(m_data->count.load() > 0);
  if (m_data->count.fetch_sub(1) - 1 <= 0) delete m_data;  // releases both references
  m_data = nullptr;
}

TLDuplicateAssignment::Data* TLDuplicateAssignment::Share() {
  if (!m_data) m_data = new Data;
  return m_data;
}

void TLDuplicateAssignment::SetSourcePath(const char* path) {
  TL_ASSERT(path != nullptr);
  if (path) Share()->source.SetPath(path);
}

void TLDuplicateAssignment::SetDestinationPath(const char* path) {
  TL_ASSERT(path != nullptr);
  if (path) Share()->destination.SetPath(path);
}

void TLDuplicateAssignment::SetType(const char* type) {
  TL_ASSERT(type != nullptr);
  Share()->type = type ? type : "";
}

void TLDuplicateAssignment::GetSource(std::string& path, std::string& type) const {
  if (!m_data) return;
  m_data->source.GetPath(path);
  type = m_data->type;
}

void TLDuplicateAssignment::GetDestination(std::string& path, std::string& type) const {
  if (!m_data) return;
  m_data->destination.GetPath(path);
  type = m_data->type;
}

TLPathReference* TLDuplicateAssignment::GetSourceReference() {
  return m_data ? &m_data->source : nullptr;
}

TLPathReference* TLDuplicateAssignment::GetDestinationReference() {
  return m_data ? &m_data->destination : nullptr;
}

bool TLDuplicateAssignment::operator==(const TLDuplicateAssignment& other) const {
  if (m_data == other.m_data) return true;
  if (!m_data || !other.m_data) return false;
  if (m_data->type != other.m_data->type) return false;
  return m_data->source == other.m_data->source &&
         m_data->destination == other.m_data->destination;
}

// ---- TLDependentItem

TLDependentItem::TLDependentItem()
    : m_item(nullptr), m_kind(eRawText), m_count(new std::atomic<int>(1)) {}

TLDependentItem::TLDependentItem(const TLDependentItem& other)
    : m_item(nullptr), m_kind(eRawText), m_count(nullptr) {
  *this = other;
}

TLDependentItem& TLDependentItem::operator=(const TLDependentItem& other) {
  if (this == &other) return *this;
  if (m_count && m_count == other.m_count) return *this;
  Release();
  if (other.m_count) {
    TL_ASSERT(other.m_count->load() > 0);
    other.m_count->fetch_add(1);
    m_count = other.m_count;
  }
  m_kind = other.m_kind;
  m_text = other.m_text;
  m_item = other.m_item;
  m_attributes = other.m_attributes;
  m_duplicates = other.m_duplicates;
  return *this;
}

TLDependentItem::~TLDependentItem() { Release(); }

void TLDependentItem::Release() {
  if (m_count) {
    TL_ASSERT(m_count->load() > 0);
    if (m_count->fetch_sub(1) - 1 <= 0) {
      delete m_item;
      delete m_count;
    }
  }
  m_item = nullptr;
  m_count = nullptr;
}

void TLDependentItem::SetServiceItem(TLServiceItem* item) {
  TL_ASSERT(item != nullptr);
  m_item = item;
  m_kind = eServiceItem;
}

}  // namespace TLCore
