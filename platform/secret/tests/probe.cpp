// Prints the secret stored protected in the user hive under KEY NAME.
#include "fd/registry.h"
#include "fd/secret.h"

#include <cstdio>
#include <string>

int main(int argc, char** argv) {
  if (argc != 3) return 2;
  fd::registry::Key key;
  std::string text, plain;
  if (!key.open(HKEY_CURRENT_USER, argv[1]) || !key.get_string(argv[2], text)) return 3;
  if (!fd::secret::unprotect(text, plain)) return 4;
  std::fwrite(plain.data(), 1, plain.size(), stdout);
  return 0;
}
