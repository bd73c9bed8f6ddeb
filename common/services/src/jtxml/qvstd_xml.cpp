/*
 * Holds one DOM document and one zero-filled char buffer per wrapper, and puts loading, saving,
 * cloning and node search on top of them. The document can be absent, after a failed load for
 * instance, and the methods that need one then return false or null. The buffer length is governed
 * by XMLSTR_SIZE, which all wrappers share and which the code here only raises, so a wrapper
 * compares its own buffer with it before each write.
 */
#include "rvcommon/qvstd_xml.h"

#include <fd/xml/error.h>

#include <cstring>
#include <string>

using fd::xml::ComError;

namespace qvstd {

// Counts the terminating zero too: a text of 10240 characters raises it to 10241.
int xml::XMLSTR_SIZE = 10240;

std::unique_ptr<fd::xml::Document> xml::new_document() {
  try {
    return std::make_unique<fd::xml::Document>();
  } catch (const ComError&) {
    return nullptr;
  }
}

xml::xml() : m_dom(new_document()) { create_str(); }

xml::~xml() {
  release_doc();
  release_str();
}

void xml::release_doc() {
  // The generation also advances when no document was held.
  m_dom.reset();
  ++m_generation;
}

void xml::release_dom() { release_doc(); }

void xml::create_str() {
  // Frees the old buffer first, so its text is lost; if the allocation then throws, the members
  // already say null and 0.
  release_str();
  m_str = new char[static_cast<size_t>(XMLSTR_SIZE)]();
  m_str_size = XMLSTR_SIZE;
}

void xml::release_str() {
  delete[] m_str;
  m_str = nullptr;
  m_str_size = 0;
}

void xml::ensure_buffer_size() {
  // Another wrapper may have raised the class-wide size since this buffer
  // was made.
  if (!m_str || m_str_size < XMLSTR_SIZE) create_str();
}

bool xml::copy_str(const char* text) {
  // TEXT must not point into this wrapper's own buffer, which is cleared or replaced before the
  // copy.
  if (!text) return false;
  const size_t length = std::strlen(text);
  if (length + 1 > static_cast<size_t>(XMLSTR_SIZE)) XMLSTR_SIZE = static_cast<int>(length + 1);
  ensure_buffer_size();
  std::memset(m_str, 0, static_cast<size_t>(m_str_size));
  std::memcpy(m_str, text, length + 1);
  return true;
}

bool xml::load(const char* path) {
  if (!path) return false;
  try {
    // An earlier failed load may have dropped the document, so a new one is made here.
    if (!m_dom) {
      m_dom = new_document();
      if (!m_dom) {
        release_doc();
        return false;
      }
    }
    ++m_generation;
    m_dom->setAsync(false);
    m_dom->setValidateOnParse(false);
    if (m_dom->load(path)) return true;
    // Dropping the document keeps later searches and saves from working on the result of a failed
    // load.
    release_doc();
    return false;
  } catch (const ComError&) {
    return false;
  }
}

bool xml::load_xml(const char* text) {
  if (!m_dom) return false;
  return m_dom->loadXML(text ? text : "");
}

bool xml::save(const char* path) {
  if (!m_dom) return false;
  try {
    std::string target = path ? path : "";
    // Without a path the document goes back to the URL it reports as its own.
    if (target.empty()) target = m_dom->url();
    m_dom->save(target);
    return true;
  } catch (...) {
    return false;
  }
}

std::unique_ptr<fd::xml::Document> xml::clone_ptr() const {
  if (!m_dom) return nullptr;
  std::unique_ptr<fd::xml::Document> copy = new_document();
  if (!copy) return nullptr;
  m_dom->save(*copy);
  return copy;
}

xml* xml::clone() const {
  auto wrapper = std::make_unique<xml>();
  // The constructor has already made an empty document, which is not needed since clone_ptr makes
  // its own. The caller owns the returned wrapper.
  wrapper->release_doc();
  wrapper->m_dom = clone_ptr();
  if (!wrapper->m_dom) return nullptr;
  return wrapper.release();
}

// The text belongs to this wrapper and is overwritten by the next call or by copy_str.
const char* xml::get_xml_str() {
  if (!m_dom) return nullptr;
  const std::string bytes = m_dom->saveToBytes();
  if (bytes.size() + 1 > static_cast<size_t>(XMLSTR_SIZE)) XMLSTR_SIZE = static_cast<int>(bytes.size() + 1);
  ensure_buffer_size();
  // Cleared over the whole buffer: no byte of a longer earlier text remains.
  std::memset(m_str, 0, static_cast<size_t>(m_str_size));
  std::memcpy(m_str, bytes.data(), bytes.size());
  return m_str;
}

bool xml::find_node_from_root(const char* name, IXMLDOMNode& out, bool deep) {
  if (!m_dom) return false;
  try {
    IXMLDOMNode root = m_dom->documentElement();
    if (root.isNull()) return false;
    return find_node(root, name, out, deep);
  } catch (const ComError&) {
    return false;
  }
}

namespace {

// Pre-order search below START (START itself already tested).
bool find_below(const IXMLDOMNode& start, const char* name, IXMLDOMNode& out, bool deep) {
  for (IXMLDOMNode child = start.firstChild(); !child.isNull(); child = child.nextSibling()) {
    if (child.hasName(name)) {
      out = child;
      return true;
    }
    // Descends before moving to the next sibling, so the first match in document order wins.
    if (deep && find_below(child, name, out, deep)) return true;
  }
  return false;
}

}  // namespace

bool xml::find_node(IXMLDOMNode start, const char* name, IXMLDOMNode& out, bool deep) {
  if (!name || start.isNull()) return false;
  try {
    if (start.hasName(name)) {
      out = start;
      return true;
    }
    return find_below(start, name, out, deep);
  } catch (const ComError&) {
    return false;
  }
}

bool xml::create_node(const char* uri, const char* name, IXMLDOMNode& out, IXMLDOMNode parent) {
  if (!uri || !name || parent.isNull()) return false;
  IXMLDOMNode element = parent.ownerDocument().createNode(fd::xml::NODE_ELEMENT, name, uri);
  out = parent.appendChild(element);
  return true;
}

}  // namespace qvstd
