// Whether a model of one document version can handle a document of another.
#pragma once

namespace tla {

// True when VERSION is not newer than MODEL_VERSION, comparing the dotted
// numbers from the front; a VERSION longer than MODEL_VERSION with equal
// leading numbers counts as supported.  Null, empty or non-numeric texts
// (and fields longer than 259 characters) are never supported.
bool SupportsVersion(const char* model_version, const char* version);

}  // namespace tla
