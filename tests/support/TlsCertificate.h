// A key and a self-signed certificate made at test time, for the tests' own TLS servers on
// 127.0.0.1: name and address both match, the one thing wrong with it is that no authority
// vouches for it unless a test trusts it by its PEM file.
#pragma once

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <cstdio>
#include <memory>
#include <string>

namespace sxtest {

template <auto Free>
struct OpensslFree {
    template <typename T>
    void operator()(T* object) const { Free(object); }
};
using KeyPtr = std::unique_ptr<EVP_PKEY, OpensslFree<EVP_PKEY_free>>;
using CertPtr = std::unique_ptr<X509, OpensslFree<X509_free>>;
using ExtPtr = std::unique_ptr<X509_EXTENSION, OpensslFree<X509_EXTENSION_free>>;

// A P-256 key and a certificate for 127.0.0.1, signed by itself.
inline bool makeSelfSignedCertificate(KeyPtr& key, CertPtr& cert) {
    key.reset(EVP_EC_gen("P-256"));
    cert.reset(X509_new());
    if (!key || !cert) return false;
    X509* x = cert.get();
    X509_set_version(x, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(x), 1);
    X509_gmtime_adj(X509_getm_notBefore(x), -3600);
    X509_gmtime_adj(X509_getm_notAfter(x), 3600);
    X509_set_pubkey(x, key.get());
    X509_NAME* name = X509_get_subject_name(x);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("127.0.0.1"), -1,
                               -1, 0);
    X509_set_issuer_name(x, name);
    X509V3_CTX extensionContext;
    X509V3_set_ctx(&extensionContext, x, x, nullptr, nullptr, 0);
    ExtPtr altName(X509V3_EXT_conf_nid(nullptr, &extensionContext, NID_subject_alt_name, "IP:127.0.0.1"));
    return altName && X509_add_ext(x, altName.get(), -1) == 1 && X509_sign(x, key.get(), EVP_sha256()) > 0;
}

// The certificate as a PEM file (to be trusted by path).
inline bool writeCertificatePem(X509* cert, const std::string& path) {
    std::FILE* file = std::fopen(path.c_str(), "w");
    if (file == nullptr) return false;
    const bool written = PEM_write_X509(file, cert) == 1;
    return std::fclose(file) == 0 && written;
}

}  // namespace sxtest
