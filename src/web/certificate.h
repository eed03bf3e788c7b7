// The store's TLS certificate: the one given with --tls-cert/--tls-key, or a
// self-signed one that `serve` creates under the data folder on its first
// start beyond loopback and uses from then on, so that a terminal trusts it
// once.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace gw::web {

struct CertificateFiles {
  std::filesystem::path cert;  // PEM
  std::filesystem::path key;   // PEM, readable by the owner only
};

// DIR/gestione-wifi/certificato.pem and chiave.pem, created when missing:
// an EC P-256 key and a certificate for `host` (for the wildcard address,
// every address of this machine's interfaces), this machine's name,
// localhost and the loopback addresses, valid for ten years.
CertificateFiles EnsureSelfSignedCertificate(const std::filesystem::path& data_dir,
                                             const std::string& host);

// The addresses of this machine's network interfaces other than loopback
// (IPv6 link-local ones left out): the ones terminals reach a server
// listening on every interface by.
std::vector<std::string> InterfaceAddresses();

// The SHA-256 fingerprint of a PEM certificate file as browsers show it
// ("AB:CD:..."). Throws when the file holds no certificate.
std::string CertificateFingerprint(const std::filesystem::path& cert);

}  // namespace gw::web
