// The shape of a link path that may be evaluated as XPath.  Link paths come
// from the document, and a document may come from anywhere: an XPath with
// nested paths, functions or unions in its predicates can cost time of a
// high power of the document's size (a few kilobytes can keep the reader
// busy for hours).  Link paths as devices and the writer make them only
// walk down the tree and test attributes, so every other expression is
// refused unevaluated.
#pragma once

#include "TLLog.h"

#include <string_view>

namespace TLCore {

// True for "/" or "//" followed by steps separated by "/", each a name,
// "*" or an attribute ("@name", "@*") with predicates that are a position
// or compare attributes with literals ("@jt:name='to' and
// @jt:hidden='false'", concat() of literals), the last step optionally
// text() or node().
TLCORE_INTERNAL bool IsBoundedLinkPath(std::string_view path);

// True when TEXT is one XML name with at most one prefix ("jt:Group").
TLCORE_INTERNAL bool IsQualifiedName(std::string_view text);

}  // namespace TLCore
