// The XML layer: documents (fd/xml/dom.h), errors (fd/xml/error.h), event
// reading (fd/xml/sax.h) and the streaming writer (fd/xml/writer.h).
#pragma once

#include <fd/xml/dom.h>
#include <fd/xml/error.h>
#include <fd/xml/sax.h>
#include <fd/xml/text.h>
#include <fd/xml/writer.h>
