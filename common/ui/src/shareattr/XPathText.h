// Text from data placed in an XPath expression as a string literal.
#pragma once

#include <rvcommonui_export.h>

#include <string>

namespace rvcommonui::detail {

// TEXT as an XPath 1.0 string literal: in double quotes, in single quotes
// when it holds a double quote, or as concat() of both kinds when it holds
// both, so that no text can change what the expression selects.
RVCOMMONUI_EXPORT std::string XPathLiteral(const std::string& text);

}  // namespace rvcommonui::detail
