/*
 * Keeps a small local certificate authority on disk and builds the server's TLS context from it.
 * ensure_tls_files loads the CA and the server certificate, replaces what is missing, mismatched
 * or near its expiry, and returns the four paths; make_server_context then loads the server pair
 * from those paths. The CA is settled first because the server certificate is signed with its key,
 * so a new CA forces a new server certificate. Renewal happens only when ensure_tls_files is
 * called, not while the server runs.
 */
#include "net/tls.h"

#include "storage/private_file.h"

#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>

namespace kelvora::net {

namespace {

// With these deleters the OpenSSL objects are released on every way out, including the exceptions
// thrown by fail().
struct PkeyFree {
    void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct X509Free {
    void operator()(X509* cert) const { X509_free(cert); }
};
// unique_ptr skips its deleter for null, so a failed fopen does not reach fclose.
struct FileClose {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using Pkey = std::unique_ptr<EVP_PKEY, PkeyFree>;
using Cert = std::unique_ptr<X509, X509Free>;
using File = std::unique_ptr<std::FILE, FileClose>;

[[noreturn]] void fail(const std::string& what) {
    throw std::runtime_error("TLS: " + what);
}

struct BioFree {
    void operator()(BIO* bio) const { BIO_free(bio); }
};
using Bio = std::unique_ptr<BIO, BioFree>;

// The PEM text a writer puts into a memory buffer.
template <typename Write>
std::string pem_text(Write&& write, const char* what) {
    Bio bio{BIO_new(BIO_s_mem())};
    if (!bio || !write(bio.get())) fail(what);
    char* data = nullptr;
    // The pointer refers to memory owned by the BIO, so the text is copied into a string before
    // the BIO is freed.
    auto size = BIO_get_mem_data(bio.get(), &data);
    if (size <= 0 || !data) fail(what);
    return std::string(data, static_cast<std::size_t>(size));
}

// Returns null both when the file cannot be opened and when it holds no readable key; the caller
// answers either with a new key.
Pkey read_key(const std::filesystem::path& path) {
    File file{std::fopen(path.c_str(), "r")};
    if (!file) return nullptr;
    return Pkey{PEM_read_PrivateKey(file.get(), nullptr, nullptr, nullptr)};
}

Cert read_cert(const std::filesystem::path& path) {
    File file{std::fopen(path.c_str(), "r")};
    if (!file) return nullptr;
    return Cert{PEM_read_X509(file.get(), nullptr, nullptr, nullptr)};
}

// The key is stored without a passphrase, since no cipher is passed; the 0600 mode is what
// restricts reading it.
void write_key(const std::filesystem::path& path, EVP_PKEY* key) {
    auto pem = pem_text(
        [key](BIO* bio) { return PEM_write_bio_PrivateKey(bio, key, nullptr, nullptr, 0, nullptr, nullptr); },
        "anahtar yazılamadı");
    storage::write_private_file(path, pem, {.mode = 0600});
}

void write_cert(const std::filesystem::path& path, X509* cert) {
    auto pem = pem_text([cert](BIO* bio) { return PEM_write_bio_X509(bio, cert); }, "sertifika yazılamadı");
    storage::write_private_file(path, pem, {.mode = 0644});
}

Pkey new_key() {
    Pkey key{EVP_EC_gen("P-256")};
    if (!key) fail("anahtar üretilemedi");
    return key;
}

// The context tells OpenSSL which certificates to take key identifiers from, so the subject's
// public key must be set before this is called. X509_add_ext stores a copy, which is why the
// extension is freed here.
void add_extension(X509* cert, X509* issuer, int nid, const char* value) {
    X509V3_CTX context;
    X509V3_set_ctx_nodb(&context);
    X509V3_set_ctx(&context, issuer, cert, nullptr, nullptr, 0);
    X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value);
    if (!extension || !X509_add_ext(cert, extension, -1)) fail("sertifika uzantısı eklenemedi");
    X509_EXTENSION_free(extension);
}

// Without an issuer this makes a self-signed CA, with one a server certificate signed by
// issuer_key.
Cert new_cert(EVP_PKEY* key, const char* common_name, long days, X509* issuer, EVP_PKEY* issuer_key) {
    Cert cert{X509_new()};
    // The field counts from zero, so 2 means X.509 version 3, which extensions require.
    X509_set_version(cert.get(), 2);
    unsigned char serial[16];
    RAND_bytes(serial, sizeof serial);
    // Clears the top bit, turning 0xff into 0x7f for instance, so the positive number fits into 16
    // bytes without an extra leading zero.
    serial[0] &= 0x7f;
    BIGNUM* number = BN_bin2bn(serial, sizeof serial, nullptr);
    BN_to_ASN1_INTEGER(number, X509_get_serialNumber(cert.get()));
    BN_free(number);
    // Starts an hour in the past, so a client whose clock runs slightly behind accepts a new
    // certificate.
    X509_gmtime_adj(X509_getm_notBefore(cert.get()), -3600);
    X509_gmtime_adj(X509_getm_notAfter(cert.get()), days * 24 * 3600);
    X509_set_pubkey(cert.get(), key);
    X509_NAME* name = X509_get_subject_name(cert.get());
    X509_NAME_add_entry_by_txt(name, "O", MBSTRING_UTF8,
                               reinterpret_cast<const unsigned char*>("Kelvora yerel servisleri"), -1, -1, 0);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_UTF8, reinterpret_cast<const unsigned char*>(common_name),
                               -1, -1, 0);
    X509* signer = issuer ? issuer : cert.get();
    X509_set_issuer_name(cert.get(), X509_get_subject_name(signer));
    add_extension(cert.get(), signer, NID_subject_key_identifier, "hash");
    if (!issuer) {
        // pathlen:0 lets this CA sign server certificates but no further CAs.
        add_extension(cert.get(), signer, NID_basic_constraints, "critical,CA:TRUE,pathlen:0");
        add_extension(cert.get(), signer, NID_key_usage, "critical,keyCertSign,cRLSign");
    } else {
        add_extension(cert.get(), signer, NID_authority_key_identifier, "keyid:always");
        add_extension(cert.get(), signer, NID_basic_constraints, "critical,CA:FALSE");
        add_extension(cert.get(), signer, NID_key_usage, "critical,digitalSignature,keyEncipherment");
        add_extension(cert.get(), signer, NID_ext_key_usage, "serverAuth");
        // Clients compare the address they connect to with these entries, so both the IP and
        // localhost have to be listed.
        add_extension(cert.get(), signer, NID_subject_alt_name, "IP:127.0.0.1,DNS:localhost");
    }
    // Signing comes last because the signature covers all the fields set above.
    if (!X509_sign(cert.get(), issuer_key ? issuer_key : key, EVP_sha256())) fail("sertifika imzalanamadı");
    return cert;
}

// Counts whole days from now: 29 days and 23 hours is within 30, exactly 30 days is not. An
// expired certificate gives a negative or zero count and an unreadable date returns true, so both
// lead to renewal.
bool expires_within(X509* cert, int days) {
    int remaining_days = 0, remaining_seconds = 0;
    if (!ASN1_TIME_diff(&remaining_days, &remaining_seconds, nullptr, X509_get0_notAfter(cert))) return true;
    return remaining_days < days;
}

}  // namespace

TlsFiles ensure_tls_files(const std::filesystem::path& dir) {
    std::filesystem::create_directories(dir);
    std::filesystem::permissions(dir, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::replace);
    TlsFiles files{dir / "ca.pem", dir / "ca-key.pem", dir / "cert.pem", dir / "key.pem"};

    Pkey ca_key = read_key(files.ca_key);
    Cert ca = read_cert(files.ca_cert);
    // The key and certificate are replaced as a pair. Clients that trusted the old ca.pem must
    // then be given the new one.
    bool new_ca =
        !ca_key || !ca || X509_check_private_key(ca.get(), ca_key.get()) != 1 || expires_within(ca.get(), 30);
    if (new_ca) {
        ca_key = new_key();
        ca = new_cert(ca_key.get(), "Kelvora yerel sertifika yetkilisi", 3650, nullptr, nullptr);
        write_key(files.ca_key, ca_key.get());
        write_cert(files.ca_cert, ca.get());
    }

    Pkey key = read_key(files.key);
    Cert cert = read_cert(files.cert);
    // The signature check catches a server certificate left over from a different CA, even if it
    // matches its key and is still current.
    bool renew = new_ca || !key || !cert || X509_check_private_key(cert.get(), key.get()) != 1 ||
                 expires_within(cert.get(), 30) || X509_verify(cert.get(), ca_key.get()) != 1;
    if (renew) {
        key = new_key();
        cert = new_cert(key.get(), "localhost", 397, ca.get(), ca_key.get());
        write_key(files.key, key.get());
        write_cert(files.cert, cert.get());
    }
    return files;
}

// With the older protocols switched off, TLS 1.2 and later remain. Loading throws if a file is
// missing or unusable, so ensure_tls_files has to run first.
boost::asio::ssl::context make_server_context(const TlsFiles& files) {
    boost::asio::ssl::context context{boost::asio::ssl::context::tls_server};
    context.set_options(boost::asio::ssl::context::default_workarounds | boost::asio::ssl::context::no_sslv2 |
                        boost::asio::ssl::context::no_sslv3 | boost::asio::ssl::context::no_tlsv1 |
                        boost::asio::ssl::context::no_tlsv1_1 | boost::asio::ssl::context::single_dh_use);
    context.use_certificate_chain_file(files.cert.string());
    context.use_private_key_file(files.key.string(), boost::asio::ssl::context::pem);
    return context;
}

}  // namespace kelvora::net
