#pragma once

#include <optional>
#include <string>
#include <vector>

namespace pack {

// Packs SRC into OUT and reports on the terminal: every error with its file on standard error, a summary
// on standard output. With `signKeyFile` (an Ed25519 private key in PEM) the server tree is signed.
// Returns the process exit status (0 packed, 1 errors; OUT is then left unchanged).
int packAndReport(const std::string& src, const std::string& out,
                  const std::optional<std::string>& signKeyFile = std::nullopt);

// Writes a new signing key pair: the private key to `out` (readable by its owner only) and the public
// key to `out`.pub, and prints the public key in the form the trusted-keys build setting takes. Refuses
// to overwrite either file. Returns the process exit status.
int keygenAndReport(const std::string& out);

// Signs served files that the pack does not write (a Lua gateway chunk "version.gw"): writes FILE.sig
// beside each, signed under its file name. Returns the process exit status.
int signAndReport(const std::string& keyFile, const std::vector<std::string>& files);

}  // namespace pack
