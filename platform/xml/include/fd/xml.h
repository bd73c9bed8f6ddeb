// The XML layer: documents (fd/xml/dom.h), errors (fd/xml/error.h).
#pragma once

#include <fd/xml/dom.h>
#include <fd/xml/error.h>
