// Base64 (the standard alphabet, "=" padding, no line breaks) of documents
// and binary values, and the encrypted values a device answers
// (EncryptedData elements), handed to the caller Base64-encoded.
#pragma once

#include <IPmcStringBuffer.h>

#include <cstddef>

namespace NVxmi::detail {

class CBase64 {
 public:
  // The buffer size encode needs for N bytes: the text and its zero.
  static std::size_t encoded_size(std::size_t n) { return 4 * (n / 3) + (n % 3 == 0 ? 1 : 5); }
  // Encodes N bytes of DATA into OUT (encoded_size(N) bytes) followed by a
  // zero; answers the characters written.
  static std::size_t encode(const unsigned char* data, std::size_t n, char* out);
  // Decodes up to LENGTH characters of TEXT into OUT (LENGTH bytes are
  // always enough), stopping at the first "=" or zero; characters outside
  // the alphabet are skipped.  Answers the bytes produced.
  static std::size_t decode(const char* text, std::size_t length, unsigned char* out);
};

// SINK's text becomes the Base64 text of the COUNT bytes at DATA.  0; -2
// for a null sink or data or a count of 0; -3 out of memory (SINK kept).
long encode_base64(IPmcStringBuffer<char>* sink, const char* data, std::size_t count);
// SINK's contents become the bytes LENGTH characters of TEXT decode to.  0;
// -2 for a null sink or text or a length of 0; -3 out of memory.
long decode_base64(IPmcStringBuffer<char>* sink, const char* text, std::size_t length);
// The same for a zero-terminated TEXT: an empty text empties SINK (0); a
// text that decodes to nothing answers -2.
long decode_base64_text(const char* text, IPmcStringBuffer<char>* sink);

// For tests: the next COUNT calls of encode_base64 and decode_base64
// answer -3 without work, as they do when memory runs out (the only way
// they fail on a real input).
void fail_next_base64_calls(int count);

// True when NAME begins with "Encrypted" (case-sensitive).
bool is_encrypted_name(const char* name);
// SINK receives the Base64 text of the whole first xenc:EncryptedData
// element of the XML TEXT, as it stands.  0; -2 for no text, text that does
// not load, no such element or any failure; -3 out of memory.
long extract_encrypted_data(const char* text, IPmcStringBuffer<char>* sink);

}  // namespace NVxmi::detail
