// qvstd::xml: one XML document of the XML layer (fd::xml) with a text buffer
// through which texts are handed to callers.
//
// A wrapper is with or without a document.  Node handles are the layer's
// value handles (IXMLDOMNode); a default handle is "none".  Failures inside
// the layer raise fd::xml::ComError (the error exception of this API); load,
// find_node_from_root and find_node catch exactly that and answer false,
// save catches everything; load_xml, clone, get_xml_str and create_node let
// it pass.  Texts are UTF-8 and pass unconverted.
//
// Texts handed out point into the wrapper's buffer and stay valid until the
// next write into it.  The buffer is allocated at the class-wide size
// XMLSTR_SIZE (10240 bytes at first), which grows when a text does not fit
// and never shrinks.  A wrapper belongs to one thread.  Nothing here logs.
#pragma once

#include <rvcommon_export.h>

#include <fd/xml/dom.h>

#include <memory>

using IXMLDOMNode = fd::xml::Node;

namespace qvstd {

class RVCOMMON_EXPORT xml {
 public:
  xml();
  virtual ~xml();
  // Not copied (clone copies the document).
  xml(const xml&) = delete;
  xml& operator=(const xml&) = delete;

  // Drops the document; the wrapper is without one from then on.
  void release_dom();
  bool is_valid() const { return m_dom != nullptr; }
  // Loads the file (creating a document when there is none).  False for a
  // null path (the document stays), and for a file that cannot be read or
  // is not well-formed (the wrapper is then without document).
  bool load(const char* path);
  // Parses TEXT into the document; false without document or for malformed
  // text.
  bool load_xml(const char* text);
  // Saves to PATH; an empty or null path means where the document was loaded
  // from.  False without document or when the save fails.
  bool save(const char* path);
  // A new wrapper (the caller deletes it) holding a copy of the document;
  // null without document.
  xml* clone() const;
  // The document's serialised bytes in the text buffer; null without document.
  const char* get_xml_str();
  // The first element named NAME (qualified name, exact) from the root
  // element: the root and, DEEP, its whole subtree in document order, else
  // its children.  OUT is untouched when nothing matches.
  bool find_node_from_root(const char* name, IXMLDOMNode& out, bool deep);
  // The same from START (START itself is tested first).
  static bool find_node(IXMLDOMNode start, const char* name, IXMLDOMNode& out, bool deep);
  // True when NODE holds a node.
  static bool is_text_value(IXMLDOMNode node) { return !node.isNull(); }
  // Creates the element NAME in namespace URI as the last child of PARENT;
  // false for a null text or a parent that is none.
  bool create_node(const char* uri, const char* name, IXMLDOMNode& out, IXMLDOMNode parent);

 protected:
  // Copies TEXT (with its nul) into the buffer, growing XMLSTR_SIZE when it
  // does not fit; false for null.
  bool copy_str(const char* text);
  void create_str();
  void release_str();
  void release_doc();
  // A copy of the document in a new layer document; null without document.
  std::unique_ptr<fd::xml::Document> clone_ptr() const;
  // The document (null without one).
  fd::xml::Document* dom() const { return m_dom.get(); }
  // Changes whenever the document is released or replaced, so that handles
  // into an earlier document can be told apart.
  unsigned document_generation() const { return m_generation; }

  static int XMLSTR_SIZE;

  std::unique_ptr<fd::xml::Document> m_dom;
  char* m_str = nullptr;

 private:
  static std::unique_ptr<fd::xml::Document> new_document();
  void ensure_buffer_size();

  int m_str_size = 0;  // bytes allocated for m_str
  unsigned m_generation = 0;
};

}  // namespace qvstd
