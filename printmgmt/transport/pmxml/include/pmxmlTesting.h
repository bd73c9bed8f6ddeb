// Class registration of the parser classes behind the factories of pmxml.
// Every class is registered in a normal process; tests withdraw one to see
// how the factories behave on a system that lacks it.
#pragma once

#include <pmxml_export.h>

// LABEL: "DOMDocument40", "DOMDocument60", "MXXMLWriter40", "MXXMLWriter60",
// "SAXXMLReader40" or "SAXXMLReader60".  False for an unknown label.
PMXML_EXPORT bool pmxml_set_class_registered(const char* label, bool registered);
