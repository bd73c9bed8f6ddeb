// The one place where the printer-management line makes parser objects:
// DOM documents, streaming writers and event readers, and a text service
// that re-writes an XML text with indentation.
//
// Two parser generations ("4.0" and "6.0" classes) can stand behind each
// factory; the process-wide selection policy says which is tried first.
// Policy 0 (the default, fixed by the first creation when no setter came
// first) tries 4.0 first, any other value 6.0 first.  The first setter or
// the first creation fixes the policy for the rest of the process.
#pragma once

#include <pmxml_export.h>

#include <IPmcStringBuffer.h>
#include <fd/xml.h>

#include <cstdint>
#include <memory>

// True when this call fixed POLICY, or when the fixed policy equals it.
PMXML_EXPORT bool set_parser_selection_policy(std::int32_t policy);
// The fixed policy, or 0 while none is fixed (does not fix it).
PMXML_EXPORT std::int32_t get_parser_selection_policy();

namespace NXMLUtility {

// Each raises fd::xml::ComError with the code of the last failed attempt when
// neither class can be made.  The objects come without any property set.
PMXML_EXPORT fd::xml::Document create_dom_document();
PMXML_EXPORT std::shared_ptr<fd::xml::MxWriter> create_mx_writer();
PMXML_EXPORT std::shared_ptr<fd::xml::SaxReader> create_sax_reader();

// Re-writes the XML text XML (UTF-8) indented, with the declaration
// version="1.0" encoding="UTF-8", and puts exactly the written bytes into
// OUTPUT.  False on any failure (null or not well-formed text, no parser
// class, out of memory); OUTPUT is then left as it was.  Raises nothing.
PMXML_EXPORT bool indent_xml(const char* xml, IPmcStringBuffer<char>& output);

}  // namespace NXMLUtility
