// Protected text: Base64 of  version (1 byte, 1) | nonce (12) | ciphertext | tag (16).
// The version byte is authenticated with the ciphertext.
#include "fd/secret.h"

#include "fd/paths.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <array>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <memory>
#include <mutex>
#include <vector>

namespace fd::secret {
namespace {

constexpr unsigned char kVersion = 1;
constexpr std::size_t kKeySize = 32, kNonceSize = 12, kTagSize = 16;

using Key = std::array<unsigned char, kKeySize>;

struct CtxFree {
  void operator()(EVP_CIPHER_CTX* c) const { EVP_CIPHER_CTX_free(c); }
};
using Ctx = std::unique_ptr<EVP_CIPHER_CTX, CtxFree>;

bool read_key(const std::string& path, Key& key) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return false;
  struct stat st {};
  bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid() &&
            st.st_size == static_cast<off_t>(kKeySize);
  // A key readable by others is made private again before it is used.
  if (ok && (st.st_mode & 077)) ok = ::fchmod(fd, 0600) == 0;
  std::size_t got = 0;
  while (ok && got < kKeySize) {
    ssize_t n = ::read(fd, key.data() + got, kKeySize - got);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) ok = false;
    else got += static_cast<std::size_t>(n);
  }
  ::close(fd);
  return ok;
}

// Makes the key file unless another process has just made it: the new key
// is written to a private temporary file and linked into place, which fails
// when the name exists.
bool make_key(const std::string& path) {
  Key key;
  if (RAND_bytes(key.data(), kKeySize) != 1) return false;
  std::string folder = path.substr(0, path.rfind('/'));
  if (!fd::paths::ensure_dir(folder)) return false;
  std::string tmp = fd::paths::make_temp_file(folder, ".secret.key.", ".new");
  if (tmp.empty()) return false;
  int fd = ::open(tmp.c_str(), O_WRONLY | O_CLOEXEC | O_NOFOLLOW);
  bool ok = fd >= 0 && ::write(fd, key.data(), kKeySize) == static_cast<ssize_t>(kKeySize) &&
            ::fsync(fd) == 0;
  if (fd >= 0) ::close(fd);
  OPENSSL_cleanse(key.data(), kKeySize);
  if (ok && ::link(tmp.c_str(), path.c_str()) != 0 && errno != EEXIST) ok = false;
  ::unlink(tmp.c_str());
  return ok;
}

// The installation key, read once per key file.
bool installation_key(Key& key) {
  static std::mutex mutex;
  static std::string cached_path;
  static Key cached;
  std::lock_guard<std::mutex> guard(mutex);
  std::string path = key_file();
  if (path == cached_path) {
    key = cached;
    return true;
  }
  if (!read_key(path, key)) {
    if (errno != ENOENT || !make_key(path) || !read_key(path, key)) {
      std::fprintf(stderr, "secret: the installation key %s cannot be used\n", path.c_str());
      return false;
    }
  }
  cached_path = path;
  cached = key;
  return true;
}

std::string base64_encode(const std::vector<unsigned char>& bytes) {
  std::string out(4 * ((bytes.size() + 2) / 3) + 1, '\0');
  int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()), bytes.data(),
                          static_cast<int>(bytes.size()));
  out.resize(n);
  return out;
}

bool base64_decode(std::string_view text, std::vector<unsigned char>& out) {
  if (text.empty() || text.size() % 4 != 0) return false;
  for (char c : text)
    if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '+' || c == '/' || c == '='))
      return false;
  out.assign(text.size() / 4 * 3, 0);
  int n = EVP_DecodeBlock(out.data(), reinterpret_cast<const unsigned char*>(text.data()),
                          static_cast<int>(text.size()));
  if (n < 0) return false;
  std::size_t pad = 0;
  if (text.back() == '=') ++pad;
  if (text.size() > 1 && text[text.size() - 2] == '=') ++pad;
  out.resize(static_cast<std::size_t>(n) - pad);
  return true;
}

// A cipher context of this thread set up with KEY for one direction.  The
// key schedule and the context itself are made once per key: for the short
// texts of a settings or target file they cost more than the encryption.
// Each use gives the context a fresh nonce, which starts a new message.
EVP_CIPHER_CTX* keyed_context(const Key& key, bool encrypt) {
  struct Keyed {
    Ctx ctx;
    Key key{};
    bool ready = false;
    ~Keyed() { OPENSSL_cleanse(key.data(), kKeySize); }
  };
  thread_local Keyed keyed[2];
  Keyed& k = keyed[encrypt ? 1 : 0];
  if (k.ready && CRYPTO_memcmp(k.key.data(), key.data(), kKeySize) == 0) return k.ctx.get();
  k.ready = false;
  k.ctx.reset(EVP_CIPHER_CTX_new());
  if (!k.ctx || EVP_CipherInit_ex(k.ctx.get(), EVP_aes_256_gcm(), nullptr, key.data(), nullptr,
                                  encrypt ? 1 : 0) != 1)
    return nullptr;
  k.key = key;
  k.ready = true;
  return k.ctx.get();
}

}  // namespace

std::string key_file() { return fd::paths::config_dir() + "/secret.key"; }

bool protect(std::string_view plain, std::string& text) {
  Key key;
  if (!installation_key(key) || plain.size() > 0x7FFFFFF0) return false;
  std::vector<unsigned char> out(1 + kNonceSize + plain.size() + kTagSize);
  out[0] = kVersion;
  unsigned char* nonce = out.data() + 1;
  unsigned char* body = nonce + kNonceSize;
  bool ok = RAND_bytes(nonce, kNonceSize) == 1;
  EVP_CIPHER_CTX* ctx = ok ? keyed_context(key, true) : nullptr;
  int len = 0;
  ok = ok && ctx && EVP_EncryptInit_ex(ctx, nullptr, nullptr, nullptr, nonce) == 1 &&
       EVP_EncryptUpdate(ctx, nullptr, &len, out.data(), 1) == 1 &&
       EVP_EncryptUpdate(ctx, body, &len, reinterpret_cast<const unsigned char*>(plain.data()),
                         static_cast<int>(plain.size())) == 1 &&
       EVP_EncryptFinal_ex(ctx, body + len, &len) == 1 &&
       EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_GCM_GET_TAG, kTagSize, body + plain.size()) == 1;
  OPENSSL_cleanse(key.data(), kKeySize);
  if (!ok) return false;
  text = base64_encode(out);
  return true;
}

bool unprotect(std::string_view text, std::string& plain) {
  std::vector<unsigned char> in;
  if (!base64_decode(text, in) || in.size() < 1 + kNonceSize + kTagSize || in[0] != kVersion)
    return false;
  Key key;
  if (!installation_key(key)) return false;
  const unsigned char* nonce = in.data() + 1;
  const unsigned char* body = nonce + kNonceSize;
  std::size_t body_size = in.size() - 1 - kNonceSize - kTagSize;
  std::vector<unsigned char> out(body_size + 1);
  unsigned char tag[kTagSize];
  std::copy(body + body_size, body + body_size + kTagSize, tag);
  EVP_CIPHER_CTX* ctx = keyed_context(key, false);
  int len = 0, total = 0;
  bool ok = ctx && EVP_DecryptInit_ex(ctx, nullptr, nullptr, nullptr, nonce) == 1 &&
            EVP_DecryptUpdate(ctx, nullptr, &len, in.data(), 1) == 1 &&
            EVP_DecryptUpdate(ctx, out.data(), &len, body, static_cast<int>(body_size)) == 1;
  total = len;
  ok = ok && EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_GCM_SET_TAG, kTagSize, tag) == 1 &&
       EVP_DecryptFinal_ex(ctx, out.data() + total, &len) == 1;
  OPENSSL_cleanse(key.data(), kKeySize);
  if (!ok) {
    OPENSSL_cleanse(out.data(), out.size());
    return false;
  }
  plain.assign(reinterpret_cast<const char*>(out.data()), body_size);
  OPENSSL_cleanse(out.data(), out.size());
  return true;
}

}  // namespace fd::secret
