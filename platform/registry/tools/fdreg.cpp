// fdreg: reads and writes the settings hives from the command line.
//
//   fdreg [--machine|--user] set KEY NAME TYPE VALUE...   TYPE: dword qword string multi binary
//   fdreg [--machine|--user] get KEY NAME
//   fdreg [--machine|--user] delete KEY [NAME]
//   fdreg [--machine|--user] list KEY
//
// The machine hive is the default.  Exit status: 0 done, 1 failed or absent, 2 usage.
// What the registry finds wrong with the machine hive's lock without failing
// for it (fd::registry::set_notice_handler) goes to standard error.
#include "fd/registry.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using fd::registry::Key;
using fd::registry::Type;

int usage() {
  std::fprintf(stderr,
               "usage: fdreg [--machine|--user] set KEY NAME dword|qword|string|multi|binary VALUE...\n"
               "       fdreg [--machine|--user] get KEY NAME\n"
               "       fdreg [--machine|--user] delete KEY [NAME]\n"
               "       fdreg [--machine|--user] list KEY\n");
  return 2;
}

int fail(const char* what) {
  std::fprintf(stderr, "fdreg: %s: %s\n", what, fd::registry::last_error().c_str());
  return 1;
}

// Base 0 lets strtoull read the prefix: "16" and "0x10" both give 16, while "010" is octal and
// gives 8. OUT is written before the checks, so it counts only when the answer is true.
bool parse_number(const std::string& text, unsigned long long max, unsigned long long& out) {
  if (text.empty()) return false;
  char* end = nullptr;
  // strtoull sets errno on overflow but does not clear it on success, so a leftover value would
  // make a good number fail.
  errno = 0;
  out = std::strtoull(text.c_str(), &end, 0);
  // The end check refuses trailing text such as "12x". strtoull turns "-1" into the largest 64-bit
  // value without an error, which the qword limit would let through, hence the test for a leading
  // minus.
  return errno == 0 && *end == 0 && out <= max && text[0] != '-';
}

// Takes two digits per byte without separators: "0aff" gives 0x0a and 0xff, and an empty text
// succeeds with no bytes. Bytes are appended as they are read, so a failure leaves the earlier
// ones in OUT.
bool parse_hex(const std::string& text, std::vector<std::uint8_t>& out) {
  if (text.size() % 2) return false;
  for (std::size_t i = 0; i < text.size(); i += 2) {
    unsigned long long v;
    // The prefix forces base 16, so the pair "10" is 16 here, and "zz" fails because parsing stops
    // at the x.
    if (!parse_number("0x" + text.substr(i, 2), 255, v)) return false;
    out.push_back(static_cast<std::uint8_t>(v));
  }
  return true;
}

// With no default label, a compiler can warn when Type gains an enumerator this switch does not
// handle.
const char* type_name(Type t) {
  switch (t) {
    case Type::Dword: return "dword";
    case Type::Qword: return "qword";
    case Type::String: return "string";
    case Type::MultiString: return "multi";
    case Type::Binary: return "binary";
    case Type::None: break;
  }
  return "none";
}

// The stored type picks the getter. A value of type None prints nothing, so main rules it out
// first and reports it as a failure.
void print_value(const Key& key, const std::string& name) {
  switch (key.get_type(name)) {
    case Type::Dword: {
      std::uint32_t v = 0;
      key.get_dword(name, v);
      std::printf("%u\n", v);
      break;
    }
    case Type::Qword: {
      std::uint64_t v = 0;
      key.get_qword(name, v);
      std::printf("%llu\n", static_cast<unsigned long long>(v));
      break;
    }
    case Type::String: {
      std::string v;
      key.get_string(name, v);
      std::printf("%s\n", v.c_str());
      break;
    }
    case Type::MultiString: {
      std::vector<std::string> v;
      key.get_multi_string(name, v);
      for (const auto& s : v) std::printf("%s\n", s.c_str());
      break;
    }
    case Type::Binary: {
      std::vector<std::uint8_t> v;
      key.get_binary(name, v);
      // Zero-padded pairs are the form parse_hex reads back.
      for (auto b : v) std::printf("%02x", b);
      std::printf("\n");
      break;
    }
    case Type::None:
      break;
  }
}

int set(Key& key, const std::string& name, const std::string& type,
        const std::vector<std::string>& values) {
  bool ok = false;
  unsigned long long n = 0;
  // Only multi takes a list, so it is tested before the rule of exactly one value.
  if (type == "multi") {
    ok = key.set_multi_string(name, values);
  } else if (values.size() != 1) {
    return usage();
  } else if (type == "string") {
    ok = key.set_string(name, values[0]);
  } else if (type == "dword" || type == "qword") {
    // The limit applies before the narrowing cast: 4294967296 is refused as a dword instead of
    // being stored as 0.
    if (!parse_number(values[0], type == "dword" ? 0xFFFFFFFFull : ~0ull, n)) return usage();
    ok = type == "dword" ? key.set_dword(name, static_cast<std::uint32_t>(n))
                         : key.set_qword(name, n);
  } else if (type == "binary") {
    std::vector<std::uint8_t> bytes;
    if (!parse_hex(values[0], bytes)) return usage();
    ok = key.set_binary(name, bytes);
  } else {
    return usage();
  }
  return ok ? 0 : fail("cannot write the value");
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  // What the registry works around in the machine hive (a lock it may not
  // mend) is told to whoever runs the command.
  fd::registry::set_notice_handler(
      [](const std::string& text) { std::fprintf(stderr, "fdreg: %s\n", text.c_str()); });
  fd::registry::Hive hive = fd::registry::Hive::LocalMachine;
  if (!args.empty() && (args[0] == "--machine" || args[0] == "--user")) {
    if (args[0] == "--user") hive = fd::registry::Hive::CurrentUser;
    // The erase must come before cmd and path are bound, because it shifts the elements they refer
    // to.
    args.erase(args.begin());
  }
  if (args.size() < 2) return usage();
  const std::string& cmd = args[0];
  const std::string& path = args[1];
  Key key;
  // Five counts the command, KEY, NAME, TYPE and at least one VALUE.
  if (cmd == "set" && args.size() >= 5) {
    if (!key.create(hive, path)) return fail("cannot create the key");
    return set(key, args[2], args[3], std::vector<std::string>(args.begin() + 4, args.end()));
  }
  if (cmd == "get" && args.size() == 3) {
    if (!key.open(hive, path) || key.get_type(args[2]) == Type::None) return fail("not found");
    print_value(key, args[2]);
    return 0;
  }
  if (cmd == "delete" && args.size() == 2)
    return fd::registry::delete_key(hive, path) ? 0 : fail("cannot delete the key");
  if (cmd == "delete" && args.size() == 3) {
    if (!key.open(hive, path) || !key.delete_value(args[2])) return fail("cannot delete the value");
    return 0;
  }
  if (cmd == "list" && args.size() == 2) {
    if (!key.open(hive, path)) return fail("not found");
    // The trailing backslash tells a subkey from a value, whose line ends in its type.
    for (const auto& k : key.subkeys()) std::printf("%s\\\n", k.c_str());
    for (const auto& v : key.values()) std::printf("%s (%s)\n", v.name.c_str(), type_name(v.type));
    return 0;
  }
  return usage();
}
