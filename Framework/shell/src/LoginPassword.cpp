/*
 * Turns login passwords into salted PBKDF2 hashes with HMAC-SHA256 and checks entries against
 * them. Hash writes a prefix, the iteration count, the salt and the hash as one text with "$"
 * between the parts; Verify takes that text apart and derives again with the values it finds
 * there. DecodeOlderForm reads the other, reversible form.
 */
#include "shell/LoginPassword.h"

#include <fd/secret_setting.h>

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <cstdlib>
#include <vector>

namespace tleframe::password {

namespace {

constexpr char kPrefix[] = "$p2$";
constexpr int kIterations = 100000;
// A stored value asking for more rounds than this is malformed (and would
// hold the login for seconds).
constexpr long kMaxIterations = 1000000;
// Both sizes are multiples of three, so their Base64 text needs no padding: 16 and 32 characters.
constexpr size_t kSaltBytes = 12;
constexpr size_t kHashBytes = 24;
constexpr char kDefaultSetting[] = "Shell.LoginPassword";
constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

std::string Base64(const unsigned char* bytes, size_t size) {
  // EVP_EncodeBlock also writes a terminating zero, hence the extra byte: 12 bytes need 17. Its
  // result leaves that zero out.
  std::string text(4 * ((size + 2) / 3) + 1, '\0');
  const int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(text.data()), bytes, static_cast<int>(size));
  text.resize(static_cast<size_t>(n));
  while (!text.empty() && text.back() == '=') text.pop_back();
  return text;
}

// Standard Base64 decoding in groups of four; the first "=" ends it.
bool FromBase64(std::string_view text, std::vector<unsigned char>& out) {
  out.clear();
  // Collects six bits per character and emits a byte once eight are there. "QUI" brings 18 bits,
  // giving "AB"; the last two are dropped.
  unsigned value = 0;
  int bits = 0;
  for (char c : text) {
    if (c == '=') break;
    const char* at = std::char_traits<char>::find(kAlphabet, 64, c);
    if (!at) return false;
    value = (value << 6) | static_cast<unsigned>(at - kAlphabet);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      out.push_back(static_cast<unsigned char>((value >> bits) & 0xFF));
    }
  }
  return true;
}

bool Derive(std::string_view password, const std::vector<unsigned char>& salt, int iterations,
            unsigned char* out, size_t size) {
  return PKCS5_PBKDF2_HMAC(password.data(), static_cast<int>(password.size()), salt.data(),
                           static_cast<int>(salt.size()), iterations, EVP_sha256(), static_cast<int>(size),
                           out) == 1;
}

}  // namespace

bool HasNonPrintable(std::string_view password) {
  for (char c : password) {
    const auto u = static_cast<unsigned char>(c);
    if (u < 0x20 || u > 0x7E) return true;
  }
  return false;
}

bool IsValid(std::string_view password) {
  return password.size() >= 4 && password.size() <= 16 && !HasNonPrintable(password);
}

// An empty result means that the random source or the derivation failed, and must not be stored.
std::string Hash(std::string_view password) {
  std::vector<unsigned char> salt(kSaltBytes);
  unsigned char hash[kHashBytes];
  if (RAND_bytes(salt.data(), static_cast<int>(salt.size())) != 1) return {};
  if (!Derive(password, salt, kIterations, hash, sizeof hash)) return {};
  return std::string(kPrefix) + std::to_string(kIterations) + "$" + Base64(salt.data(), salt.size()) + "$" +
         Base64(hash, sizeof hash);
}

bool IsHashForm(std::string_view stored) { return stored.substr(0, sizeof kPrefix - 1) == kPrefix; }

bool Verify(std::string_view entry, std::string_view hash) {
  if (!IsHashForm(hash)) return false;
  std::string_view rest = hash.substr(sizeof kPrefix - 1);
  const size_t first = rest.find('$');
  // A missing first "$" is passed on as npos, so one test covers both separators.
  const size_t second = first == std::string_view::npos ? first : rest.find('$', first + 1);
  if (second == std::string_view::npos) return false;
  const std::string count(rest.substr(0, first));
  char* end = nullptr;
  const long iterations = std::strtol(count.c_str(), &end, 10);
  // The whole field has to be a number, so "100000x" is refused; a value too large for long is
  // clamped by strtol and fails the upper limit.
  if (count.empty() || *end || iterations < 1 || iterations > kMaxIterations) return false;
  std::vector<unsigned char> salt, expected;
  if (!FromBase64(rest.substr(first + 1, second - first - 1), salt) || salt.empty() ||
      !FromBase64(rest.substr(second + 1), expected) || expected.empty())
    return false;
  // The stored hash sets the length to derive.
  std::vector<unsigned char> actual(expected.size());
  if (!Derive(entry, salt, static_cast<int>(iterations), actual.data(), actual.size())) return false;
  // Takes the same time wherever the first difference lies.
  return CRYPTO_memcmp(actual.data(), expected.data(), actual.size()) == 0;
}

// Moves each letter 13 places round the alphabet, leaves other characters alone and decodes the
// result as Base64. PASSWORD is unchanged on failure.
bool DecodeOlderForm(std::string_view stored, std::string& password) {
  std::string text(stored);
  for (char& c : text) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>('a' + (c - 'a' + 13) % 26);
    else if (c >= 'A' && c <= 'Z') c = static_cast<char>('A' + (c - 'A' + 13) % 26);
  }
  std::vector<unsigned char> bytes;
  if (!FromBase64(text, bytes) || bytes.empty()) return false;
  password.assign(bytes.begin(), bytes.end());
  return true;
}

std::string DefaultPassword() { return fd::secret_setting::value(kDefaultSetting); }

}  // namespace tleframe::password
