// A self-signed certificate made with OpenSSL: key and certificate written
// to temporary files and renamed into place, the key with mode 0600.
#include "web/certificate.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <ifaddrs.h>
#include <netinet/in.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <stdexcept>
#include <vector>

#include "web/pairing.h"

namespace gw::web {
namespace {

// Adapts an OpenSSL free function to unique_ptr, so keys, certificates and extensions are released
// on every path, including when a later Check throws.
template <typename T, void (*Free)(T*)>
struct Deleter {
  void operator()(T* p) const { Free(p); }
};
using KeyPtr = std::unique_ptr<EVP_PKEY, Deleter<EVP_PKEY, EVP_PKEY_free>>;
using CertPtr = std::unique_ptr<X509, Deleter<X509, X509_free>>;
using ExtPtr = std::unique_ptr<X509_EXTENSION, Deleter<X509_EXTENSION, X509_EXTENSION_free>>;

// Every failed step in this file surfaces as a runtime_error with the same prefix and the name of
// the step.
void Check(bool ok, const char* what) {
  if (!ok) throw std::runtime_error(std::string("certificato: ") + what);
}

// True when `host` is a literal IPv4 or IPv6 address; the 16-byte buffer holds either form. It
// decides between an IP: and a DNS: alternative name.
bool IsAddress(const std::string& host) {
  unsigned char buffer[16];
  return inet_pton(AF_INET, host.c_str(), buffer) == 1 ||
         inet_pton(AF_INET6, host.c_str(), buffer) == 1;
}

// Writes PEM text through `writer` to `path` with `mode`, by way of a
// temporary file renamed into place.
template <typename Writer>
void WritePem(const std::filesystem::path& path, mode_t mode, Writer writer) {
  // The `mode` passed to open applies when the temporary file is created, and O_TRUNC drops
  // anything a failed earlier run left in it.
  std::filesystem::path temporary = path;
  temporary += ".tmp";
  int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, mode);
  Check(fd >= 0, "impossibile scrivere il file");
  FILE* file = ::fdopen(fd, "w");
  // When fdopen fails the descriptor is still open, so it is closed here before Check throws.
  if (!file) ::close(fd);
  Check(file != nullptr, "impossibile scrivere il file");
  // The PEM writers return 1 on success. fclose runs even when the writer failed, so the file is
  // always closed, and either failure makes `ok` false.
  bool ok = writer(file) == 1;
  ok = std::fclose(file) == 0 && ok;
  Check(ok, "impossibile scrivere il file");
  // The rename replaces the target in one step, so a reader finds the old file or the complete new
  // one, never a partial one.
  std::filesystem::rename(temporary, path);
}

void Create(const CertificateFiles& files, const std::string& host) {
  KeyPtr key(EVP_EC_gen("P-256"));
  Check(key != nullptr, "chiave non generata");
  CertPtr cert(X509_new());
  Check(cert != nullptr, "memoria");
  // Version field 2 is X.509 v3, which the extensions added below require.
  X509_set_version(cert.get(), 2);
  // A random positive serial: browsers refuse two certificates of one
  // issuer with the same serial.
  std::string serial = RandomHex(16);
  // 16 random bytes give 32 hex digits. Forcing the first digit to '1' keeps the top bit clear and
  // the number nonzero; for example "f3…" becomes "13…", so the serial is positive.
  serial[0] = '1';
  BIGNUM* number = nullptr;
  Check(BN_hex2bn(&number, serial.c_str()) > 0, "numero di serie");
  BN_to_ASN1_INTEGER(number, X509_get_serialNumber(cert.get()));
  BN_free(number);
  // Valid from one day back, so a terminal whose clock lags by up to a day still accepts it. It
  // lasts 10×365 days, with leap days not counted.
  X509_gmtime_adj(X509_getm_notBefore(cert.get()), -24 * 3600);
  X509_gmtime_adj(X509_getm_notAfter(cert.get()), 10L * 365 * 24 * 3600);
  X509_set_pubkey(cert.get(), key.get());
  X509_NAME* name = X509_get_subject_name(cert.get());
  X509_NAME_add_entry_by_txt(name, "O", MBSTRING_ASC,
                             reinterpret_cast<const unsigned char*>("gestione-wifi"), -1, -1, 0);
  X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                             reinterpret_cast<const unsigned char*>("gestione-wifi"), -1, -1, 0);
  // The issuer is the subject itself, which makes the certificate self-signed.
  X509_set_issuer_name(cert.get(), name);

  // The buffer is zeroed and one byte is held back, so the name stays terminated even if
  // gethostname truncates it.
  char machine[256] = {};
  ::gethostname(machine, sizeof machine - 1);
  std::vector<std::string> names = {"DNS:localhost", "IP:127.0.0.1", "IP:::1"};
  if (machine[0]) {
    names.push_back(std::string("DNS:") + machine);
    names.push_back(std::string("DNS:") + machine + ".local");
  }
  // A wildcard listen address is not an address a terminal can connect to, so each interface
  // address is listed in its place.
  if (host == "0.0.0.0" || host == "::") {
    for (const std::string& address : InterfaceAddresses()) names.push_back("IP:" + address);
  } else if (!host.empty() && host != "localhost") {
    names.push_back((IsAddress(host) ? "IP:" : "DNS:") + host);
  }
  std::string alt;
  for (const std::string& n : names) alt += (alt.empty() ? "" : ",") + n;
  X509V3_CTX context;
  X509V3_set_ctx_nodb(&context);
  X509V3_set_ctx(&context, cert.get(), cert.get(), nullptr, nullptr, 0);
  // The extensions mark the certificate as not a CA, allow only digital signatures, and limit it
  // to server authentication.
  const std::pair<int, std::string> extensions[] = {
      {NID_subject_alt_name, alt},
      {NID_basic_constraints, "critical,CA:FALSE"},
      {NID_key_usage, "critical,digitalSignature"},
      {NID_ext_key_usage, "serverAuth"},
  };
  for (const auto& [nid, value] : extensions) {
    ExtPtr ext(X509V3_EXT_conf_nid(nullptr, &context, nid, value.c_str()));
    Check(ext != nullptr && X509_add_ext(cert.get(), ext.get(), -1) == 1, "estensione");
  }
  Check(X509_sign(cert.get(), key.get(), EVP_sha256()) > 0, "firma");

  // The key and the certificate share one folder, so creating the key's parent creates it for
  // both.
  std::filesystem::create_directories(files.key.parent_path());
  // The key is written first, with owner-only mode. If the certificate write then fails, the next
  // EnsureSelfSignedCertificate finds a file missing and makes both anew.
  WritePem(files.key, 0600, [&](FILE* f) {
    return PEM_write_PrivateKey(f, key.get(), nullptr, nullptr, 0, nullptr, nullptr);
  });
  WritePem(files.cert, 0644, [&](FILE* f) { return PEM_write_X509(f, cert.get()); });
}

}  // namespace

std::vector<std::string> InterfaceAddresses() {
  std::vector<std::string> out;
  ifaddrs* list = nullptr;
  // If getifaddrs fails, the result is an empty list rather than an error.
  if (::getifaddrs(&list) != 0) return out;
  for (ifaddrs* entry = list; entry; entry = entry->ifa_next) {
    if (!entry->ifa_addr) continue;
    char text[INET6_ADDRSTRLEN] = {};
    const int family = entry->ifa_addr->sa_family;
    if (family == AF_INET) {
      auto* address = reinterpret_cast<sockaddr_in*>(entry->ifa_addr);
      // Every 127.x.x.x address is skipped; the test reads the top byte of the address in host
      // order.
      if ((ntohl(address->sin_addr.s_addr) >> 24) == 127) continue;
      inet_ntop(AF_INET, &address->sin_addr, text, sizeof text);
    } else if (family == AF_INET6) {
      auto* address = reinterpret_cast<sockaddr_in6*>(entry->ifa_addr);
      if (IN6_IS_ADDR_LOOPBACK(&address->sin6_addr) || IN6_IS_ADDR_LINKLOCAL(&address->sin6_addr))
        continue;
      inet_ntop(AF_INET6, &address->sin6_addr, text, sizeof text);
    } else {
      continue;
    }
    // An address reported by more than one entry is listed once, in the order first seen.
    if (std::find(out.begin(), out.end(), text) == out.end()) out.push_back(text);
  }
  ::freeifaddrs(list);
  return out;
}

CertificateFiles EnsureSelfSignedCertificate(const std::filesystem::path& data_dir,
                                             const std::string& host) {
  std::filesystem::path folder = data_dir / "gestione-wifi";
  CertificateFiles files{folder / "certificato.pem", folder / "chiave.pem"};
  // An existing pair is kept whatever `host` is now. Only a missing file, either of the two, makes
  // both anew with the current names.
  if (!std::filesystem::exists(files.cert) || !std::filesystem::exists(files.key))
    Create(files, host);
  return files;
}

std::string CertificateFingerprint(const std::filesystem::path& cert_file) {
  FILE* file = std::fopen(cert_file.c_str(), "r");
  Check(file != nullptr, "file del certificato illeggibile");
  CertPtr cert(PEM_read_X509(file, nullptr, nullptr, nullptr));
  // The file is closed before the result is checked, so it is released even when parsing failed.
  std::fclose(file);
  Check(cert != nullptr, "il file non contiene un certificato");
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned size = 0;
  Check(X509_digest(cert.get(), EVP_sha256(), digest, &size) == 1, "impronta");
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  // Each byte becomes two uppercase hex digits, with a colon between bytes: 32 bytes of SHA-256
  // give 95 characters.
  for (unsigned i = 0; i < size; ++i) {
    if (i) out += ':';
    out += kHex[digest[i] >> 4];
    out += kHex[digest[i] & 0xF];
  }
  return out;
}

}  // namespace gw::web
