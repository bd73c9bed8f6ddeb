// Protected text: Base64 of  version (1 byte, 1) | nonce (12) | ciphertext | tag (16).
// The version byte is authenticated with the ciphertext.
#include "fd/secret.h"

#include "fd/paths.h"

#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>

namespace fd::secret {
namespace {

constexpr unsigned char kVersion = 1;
constexpr std::size_t kKeySize = 32, kNonceSize = 12, kTagSize = 16;

using Key = std::array<unsigned char, kKeySize>;

struct CtxFree {
  void operator()(EVP_CIPHER_CTX* c) const { EVP_CIPHER_CTX_free(c); }
};
using Ctx = std::unique_ptr<EVP_CIPHER_CTX, CtxFree>;

// Where a key is kept.
struct KeyPlace {
  Scope scope;
  std::string folder;
  std::string path;
};

KeyPlace place_of(Scope scope) {
  std::string path = key_file(scope);
  std::string folder = path.substr(0, path.rfind('/'));
  return {scope, std::move(folder), std::move(path)};
}

// Why a key cannot be used, for whoever logs it; REFUSED when the key or
// its folder is there but is not fit for it (rather than missing or
// closed to this user).
struct Trouble {
  std::string why;
  bool refused = false;
  void refuse(std::string text) {
    why = std::move(text);
    refused = true;
  }
};

// The installation key's folder must be one that only its owner and the
// administrators of its group may write: anyone else could put a key of
// their own in place, or take the name the new key is linked to.
bool folder_fit(const KeyPlace& place, Trouble& trouble) {
  if (place.scope != Scope::Installation) return true;
  struct stat st {};
  if (::stat(place.folder.c_str(), &st) != 0) return errno == ENOENT;  // made later, for its owner
  if (S_ISDIR(st.st_mode) && (st.st_mode & S_IWOTH) == 0) return true;
  trouble.refuse("the folder " + place.folder + " (" + fd::paths::rights_text(st) +
                 ") may be written by every user, so no key is made or used in it; its owner or root closes it "
                 "to them (chmod o-w " + place.folder + ")");
  errno = EPERM;
  return false;
}

// Whether the key open as FD, found in PLACE, may be used.  The user's key
// must be the user's own.  The installation key may be another
// administrator's (whoever needed it first): read for the folder's group
// only where that group shares the folder, else its owner's alone
// (fd::paths::administrators_mode).  A key of ours with other rights is
// brought to them, unless it has a second name (its rights are then never
// changed: that would change the other file's too); another's with more
// rights than that or an access list of its own, or one of a user who may
// not write a folder that is no group's, is refused: others may read it or
// know it.
bool key_fit(int fd, const struct stat& st, const KeyPlace& place, Trouble& trouble) {
  const bool ours = st.st_uid == ::geteuid();
  const auto refuse = [&](const std::string& what) {
    trouble.refuse(place.path + " (" + fd::paths::rights_text(st) + ") " + what);
    return false;
  };
  if (!S_ISREG(st.st_mode) || st.st_size != static_cast<off_t>(kKeySize))
    return refuse("is not a key; an administrator moves it away (the next save makes a new key)");
  if (place.scope == Scope::User) {
    if (!ours) return refuse("belongs to another user");
    return (st.st_mode & 0077) == 0 || ::fchmod(fd, 0600) == 0;
  }
  if (ours) {
    if (fd::paths::give_administrators_mode(fd, place.folder) != 0) return true;
    if (errno == EMLINK)
      return refuse("has " + std::to_string(st.st_nlink) +
                    " names (hard links), so its rights are not changed and it is not used; its owner gives it a "
                    "name of its own (cp -p " + place.path + " " + place.path + ".new && mv -f " + place.path +
                    ".new " + place.path + "), and its next use brings it to the administrators' rights");
    return refuse("cannot be given its rights: " + std::string(std::strerror(errno)));
  }
  // Another administrator's key may have no more rights than the folder's
  // administrators have (the group's write right is left to its owner to
  // take back) and no access list of its own.
  if (!fd::paths::within_administrators_mode(fd, place.folder))
    return refuse(std::string("may be read by users who do not administer ") + place.folder +
                  "; its owner or root gives it the rights of the folder's administrators (setfacl -b " +
                  place.path + " where it has an access list; chmod 0600 " + place.path +
                  ", or chgrp to the folder's group and chmod 0640 where that group may write the folder)");
  struct stat above {};
  if (::stat(place.folder.c_str(), &above) != 0) return refuse("is in a folder that cannot be examined");
  if (!fd::paths::shared_by_group(place.folder) && st.st_uid != above.st_uid)
    return refuse("belongs to a user who may not write " + place.folder +
                  "; root gives it to the folder's owner (chown " + fd::paths::user_name(above.st_uid) + " " + place.path +
                  ") or, when that user is no administrator, moves it away");
  return true;
}

// Reads the key at PLACE.  False with errno ENOENT when there is none (it
// may be made), else false with errno EPERM or the reason it cannot be
// opened, and TROUBLE says why.
bool read_key(const KeyPlace& place, Key& key, Trouble& trouble) {
  if (!folder_fit(place, trouble)) return false;
  int fd = ::open(place.path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) {
    const int saved = errno;
    if (saved != ENOENT) trouble.why = place.path + " cannot be read by this user: " + std::strerror(saved);
    errno = saved;
    return false;
  }
  struct stat st {};
  bool ok = ::fstat(fd, &st) == 0 && key_fit(fd, st, place, trouble);
  if (!ok) errno = EPERM;  // the key is there: it must not be made again
  std::size_t got = 0;
  while (ok && got < kKeySize) {
    ssize_t n = ::read(fd, key.data() + got, kKeySize - got);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) ok = false;
    else got += static_cast<std::size_t>(n);
  }
  if (!ok && trouble.why.empty()) trouble.why = place.path + " cannot be read: " + std::strerror(errno);
  const int saved = errno;
  ::close(fd);
  errno = saved;
  return ok;
}

// Makes the key file at PLACE unless another process has just made it: the
// new key is written through the descriptor of a new temporary file in the
// same folder (never opened again by its name), given its rights (for the
// installation key fd::paths::give_administrators_mode: the folder's group
// where that group may write the folder, else its maker's alone), and
// linked into place, which fails when the name exists.  The umask plays no
// part.  A folder that is missing is made as the registry makes the
// installation's (mode 0755: never one others may write).
bool make_key(const KeyPlace& place, Trouble& trouble) {
  const auto fail = [&](const std::string& what) {
    trouble.why = "the key " + place.path + " cannot be made: " + what + ": " + std::strerror(errno);
    return false;
  };
  Key key;
  if (RAND_bytes(key.data(), kKeySize) != 1) return fail("no random bytes");
  if (!fd::paths::ensure_dir(place.folder, place.scope == Scope::Installation ? 0755 : 0700))
    return fail("its folder cannot be made");
  std::string tmp;
  const int fd = fd::paths::open_temp_file(place.folder, ".secret.key.", ".new", tmp);
  if (fd < 0) {
    OPENSSL_cleanse(key.data(), kKeySize);
    return fail("no file can be made in " + place.folder);
  }
  bool ok = ::write(fd, key.data(), kKeySize) == static_cast<ssize_t>(kKeySize);
  OPENSSL_cleanse(key.data(), kKeySize);
  if (ok && place.scope == Scope::Installation) ok = fd::paths::give_administrators_mode(fd, place.folder) != 0;
  ok = ok && ::fsync(fd) == 0;
  const int saved = errno;
  ::close(fd);
  errno = saved;
  if (ok && ::link(tmp.c_str(), place.path.c_str()) != 0 && errno != EEXIST) ok = false;
  const int failed = errno;
  ::unlink(tmp.c_str());
  errno = failed;
  return ok || fail("it cannot be written");
}

const char* name_of(Scope scope) { return scope == Scope::Installation ? "installation key" : "user's key"; }

// The key of SCOPE, read once per key file.  A missing key is made only
// when MAKE (a text is to be protected under it): reading never makes one.
// TROUBLE says why the key cannot be used.
bool scope_key(Scope scope, bool make, Key& key, Trouble& trouble) {
  struct Cached {
    std::string place;  // the folder of KEY's file
    Key key;
  };
  static std::mutex mutex;
  static Cached cached[2];
  std::lock_guard<std::mutex> guard(mutex);
  Cached& c = cached[scope == Scope::Installation ? 1 : 0];
  // The user's key is asked for once per protected text: its folder is
  // compared without building the key file's path.
  std::string machine_dir;
  const std::string& place_now =
      scope == Scope::User ? fd::paths::current_config_dir() : (machine_dir = fd::paths::machine_dir());
  if (!c.place.empty() && place_now == c.place) {
    key = c.key;
    return true;
  }
  const KeyPlace place = place_of(scope);
  if (!read_key(place, key, trouble)) {
    // A read only goes on to the other key; a protect says why it fails.
    if (!make) return false;
    if (errno != ENOENT || !make_key(place, trouble) || !read_key(place, key, trouble)) {
      if (trouble.why.empty()) trouble.why = place.path + " cannot be used";
      return false;
    }
  }
  c.place = place_now;
  c.key = key;
  return true;
}

// The value of each Base64 character, -1 for every other byte ('=' is
// handled apart).
struct Base64Table {
  signed char value[256];
  constexpr Base64Table() : value() {
    const char* alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    for (int i = 0; i < 256; ++i) value[i] = -1;
    for (int i = 0; i < 64; ++i) value[static_cast<unsigned char>(alphabet[i])] = static_cast<signed char>(i);
  }
};
constexpr Base64Table kBase64;

void base64_encode(const unsigned char* bytes, std::size_t size, std::string& out) {
  out.resize(4 * ((size + 2) / 3) + 1);
  int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()), bytes, static_cast<int>(size));
  out.resize(static_cast<std::size_t>(n));
}

// Decodes padded Base64 TEXT into OUT (room for text.size() / 4 * 3 bytes)
// and gives the decoded size; false for any other text.
bool base64_decode(std::string_view text, unsigned char* out, std::size_t& size) {
  if (text.empty() || text.size() % 4 != 0) return false;
  std::size_t pad = text.back() == '=' ? (text[text.size() - 2] == '=' ? 2 : 1) : 0;
  std::size_t n = 0;
  for (std::size_t i = 0; i < text.size(); i += 4) {
    int v[4];
    for (int j = 0; j < 4; ++j) {
      v[j] = kBase64.value[static_cast<unsigned char>(text[i + j])];
      // '=' only as the padding at the very end.
      if (v[j] < 0) {
        if (text[i + j] != '=' || i + 4 != text.size() || static_cast<std::size_t>(j) < 4 - pad) return false;
        v[j] = 0;
      }
    }
    std::uint32_t word = static_cast<std::uint32_t>(v[0] << 18 | v[1] << 12 | v[2] << 6 | v[3]);
    out[n++] = static_cast<unsigned char>(word >> 16);
    out[n++] = static_cast<unsigned char>(word >> 8);
    out[n++] = static_cast<unsigned char>(word);
  }
  size = n - pad;
  return true;
}

// Nonces come from a per-thread block of random bytes, drawn from the
// generator once per 256 texts: one draw per text cost more than the
// encryption itself.  A forked child must never reuse its parent's block
// (the same nonce under the same key breaks GCM), so a fork bumps the
// generation and the child draws afresh.
std::atomic<unsigned> g_fork_generation{0};

void after_fork_in_child() { g_fork_generation.fetch_add(1, std::memory_order_relaxed); }

bool next_nonce(unsigned char* nonce) {
  static std::once_flag registered;
  std::call_once(registered, [] { ::pthread_atfork(nullptr, nullptr, after_fork_in_child); });
  struct Block {
    unsigned char bytes[kNonceSize * 256];
    std::size_t used = sizeof bytes;
    unsigned generation = 0;
  };
  thread_local Block block;
  unsigned generation = g_fork_generation.load(std::memory_order_relaxed);
  if (block.used + kNonceSize > sizeof block.bytes || block.generation != generation) {
    if (RAND_bytes(block.bytes, sizeof block.bytes) != 1) return false;
    block.used = 0;
    block.generation = generation;
  }
  std::memcpy(nonce, block.bytes + block.used, kNonceSize);
  block.used += kNonceSize;
  return true;
}

// A cipher context of this thread set up with KEY of SCOPE for one
// direction.  The key schedule and the context itself are made once per key:
// for the short texts of a settings or target file they cost more than the
// encryption.  Each scope has its own, so that texts of both keys read in
// turn do not set up a context for each.  Each use gives the context a fresh
// nonce, which starts a new message.
EVP_CIPHER_CTX* keyed_context(const Key& key, Scope scope, bool encrypt) {
  struct Keyed {
    Ctx ctx;
    Key key{};
    bool ready = false;
    ~Keyed() { OPENSSL_cleanse(key.data(), kKeySize); }
  };
  thread_local Keyed keyed[2][2];
  Keyed& k = keyed[scope == Scope::Installation ? 1 : 0][encrypt ? 1 : 0];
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

// Decrypts the decoded text IN (IN_SIZE bytes, version checked) under the
// key of SCOPE into OUT (room for the cipher text); false when the key is
// missing or is not the one the text was made with.
bool open_under(Scope scope, const unsigned char* in, std::size_t in_size, unsigned char* out, Trouble& trouble) {
  Key key;
  if (!scope_key(scope, false, key, trouble)) return false;
  const unsigned char* nonce = in + 1;
  const unsigned char* body = nonce + kNonceSize;
  const std::size_t body_size = in_size - 1 - kNonceSize - kTagSize;
  unsigned char tag[kTagSize];
  std::memcpy(tag, body + body_size, kTagSize);
  EVP_CIPHER_CTX* ctx = keyed_context(key, scope, false);
  int len = 0;
  bool ok = ctx && EVP_DecryptInit_ex(ctx, nullptr, nullptr, nullptr, nonce) == 1 &&
            EVP_DecryptUpdate(ctx, nullptr, &len, in, 1) == 1 &&
            EVP_DecryptUpdate(ctx, out, &len, body, static_cast<int>(body_size)) == 1;
  const int total = len;
  ok = ok && EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_GCM_SET_TAG, kTagSize, tag) == 1 &&
       EVP_DecryptFinal_ex(ctx, out + total, &len) == 1;
  OPENSSL_cleanse(key.data(), kKeySize);
  return ok;
}

}  // namespace

std::string key_file(Scope scope) {
  if (scope == Scope::Installation) return fd::paths::machine_dir() + "/secret.key";
  return fd::paths::config_dir() + "/secret.key";
}

bool protect(std::string_view plain, std::string& text, Scope scope, std::string* fallback) {
  if (plain.size() > 0x7FFFFFF0) return false;
  Key key;
  Trouble trouble;
  bool have = scope_key(scope, true, key, trouble);
  if (!have && scope == Scope::Installation) {
    // Whoever may not make or read the installation key (not one of its
    // administrators, or the key or its folder is refused) still saves:
    // under the user's key, which only this user reads back.  The caller
    // logs it: this library has no log of its own.
    if (fallback) *fallback = "the installation key " + key_file(Scope::Installation) + " could not be used (" +
                              trouble.why + "); protected under the user's key " + key_file(Scope::User) +
                              " instead, which only this user opens";
    scope = Scope::User;
    trouble = Trouble{};
    have = scope_key(scope, true, key, trouble);
  }
  if (!have) {
    std::fprintf(stderr, "secret: the %s cannot be used: %s\n", name_of(scope), trouble.why.c_str());
    return false;
  }
  // Short texts (every password and community) stay on the stack.
  const std::size_t size = 1 + kNonceSize + plain.size() + kTagSize;
  unsigned char small[512];
  std::unique_ptr<unsigned char[]> large;
  unsigned char* out = small;
  if (size > sizeof small) {
    large.reset(new unsigned char[size]);
    out = large.get();
  }
  out[0] = kVersion;
  unsigned char* nonce = out + 1;
  unsigned char* body = nonce + kNonceSize;
  bool ok = next_nonce(nonce);
  EVP_CIPHER_CTX* ctx = ok ? keyed_context(key, scope, true) : nullptr;
  int len = 0;
  ok = ok && ctx && EVP_EncryptInit_ex(ctx, nullptr, nullptr, nullptr, nonce) == 1 &&
       EVP_EncryptUpdate(ctx, nullptr, &len, out, 1) == 1 &&
       EVP_EncryptUpdate(ctx, body, &len, reinterpret_cast<const unsigned char*>(plain.data()),
                         static_cast<int>(plain.size())) == 1 &&
       EVP_EncryptFinal_ex(ctx, body + len, &len) == 1 &&
       EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_GCM_GET_TAG, kTagSize, body + plain.size()) == 1;
  OPENSSL_cleanse(key.data(), kKeySize);
  if (!ok) return false;
  base64_encode(out, size, text);
  return true;
}

bool unprotect(std::string_view text, std::string& plain, std::string* refused) {
  if (text.size() > 0x7FFFFFF0) return false;
  // IN holds the decoded text and, behind it, room for the plain text.
  const std::size_t room = text.size() / 4 * 3;
  unsigned char small[1024];
  std::unique_ptr<unsigned char[]> large;
  unsigned char* in = small;
  if (2 * room > sizeof small) {
    large.reset(new unsigned char[2 * room]);
    in = large.get();
  }
  std::size_t in_size = 0;
  if (!base64_decode(text, in, in_size) || in_size < 1 + kNonceSize + kTagSize || in[0] != kVersion)
    return false;
  unsigned char* out = in + room;
  const std::size_t out_size = in_size - 1 - kNonceSize - kTagSize;
  // The installation's key first (the shared data's texts), then the
  // user's own (the user's settings, and shared data written before the
  // installation had a key of its own).
  Trouble installation, user;
  const bool ok = open_under(Scope::Installation, in, in_size, out, installation) ||
                  open_under(Scope::User, in, in_size, out, user);
  // A key that is missing or closed to this user is no news; one that is
  // there and refused is, for whoever administers it.
  if (refused) *refused = installation.refused ? installation.why : user.refused ? user.why : std::string();
  if (ok) plain.assign(reinterpret_cast<const char*>(out), out_size);
  OPENSSL_cleanse(in, 2 * room);
  return ok;
}

}  // namespace fd::secret
