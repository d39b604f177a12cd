/*
 * Uses OpenSSL to produce the files a local TLS server needs and the pin that matches them. The
 * constructor generates the key, fills in and signs the certificate, writes both files into the
 * folder, which must already exist, and then computes the pin with pinOf. For the mismatch case,
 * otherPin hashes an unrelated new key the same way.
 */
#pragma once

#include <cstdio>
#include <string>

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>

namespace testsupport {

// A throwaway P-256 key and self-signed certificate for "localhost", written as PEM files into a folder,
// with the base64 SHA-256 of its public key (what a client pins).
struct SelfSignedCertificate {
  std::string certificateFile, keyFile, pin;

  static std::string pinOf(EVP_PKEY* key) {
    unsigned char* der = nullptr;
    // With `der` null, i2d_PUBKEY allocates the buffer itself, hence the OPENSSL_free below. The
    // bytes hold the public key and its algorithm, so the pin does not depend on the certificate
    // around it.
    const int size = i2d_PUBKEY(key, &der);
    unsigned char hash[32];
    unsigned int hashSize = 0;
    EVP_Digest(der, static_cast<size_t>(size), hash, &hashSize, EVP_sha256(), nullptr);
    OPENSSL_free(der);
    unsigned char text[64];
    // 32 bytes become 44 base64 characters plus a terminating zero, which fits in 64 and lets the
    // string be built from the bare pointer.
    EVP_EncodeBlock(text, hash, 32);
    return reinterpret_cast<char*>(text);
  }

  static std::string otherPin() {
    EVP_PKEY* key = EVP_EC_gen("P-256");
    std::string pin = pinOf(key);
    EVP_PKEY_free(key);
    return pin;
  }

  explicit SelfSignedCertificate(const std::string& folder) {
    EVP_PKEY* key = EVP_EC_gen("P-256");
    X509* cert = X509_new();
    ASN1_INTEGER_set(X509_get_serialNumber(cert), 1);
    // Offsets are in seconds from now: valid since a minute ago and for one more hour.
    X509_gmtime_adj(X509_getm_notBefore(cert), -60);
    X509_gmtime_adj(X509_getm_notAfter(cert), 3600);
    X509_set_pubkey(cert, key);
    X509_NAME* name = X509_get_subject_name(cert);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("localhost"), -1, -1, 0);
    // Issuer equals subject, which makes it self-signed; both must be set before X509_sign,
    // because the signature covers them.
    X509_set_issuer_name(cert, name);
    X509_sign(cert, key, EVP_sha256());
    certificateFile = folder + "/server.crt";
    keyFile = folder + "/server.key";
    FILE* c = std::fopen(certificateFile.c_str(), "w");
    PEM_write_X509(c, cert);
    std::fclose(c);
    FILE* k = std::fopen(keyFile.c_str(), "w");
    PEM_write_PrivateKey(k, key, nullptr, nullptr, 0, nullptr, nullptr);
    std::fclose(k);
    pin = pinOf(key);
    X509_free(cert);
    EVP_PKEY_free(key);
  }
};

}  // namespace testsupport
