#pragma once

// The certificates of the HTTPS tests, made by make_certs.py as the tests run.

#include <gio/gio.h>
#include <gtest/gtest.h>
#include <webkit2/webkit2.h>

#include <string>

#include "support/ScratchFolder.h"

namespace velmora::testing {

// The certificates of the tests, made fresh as they run: nothing that expires is kept with the
// sources.
class Certificates {
 public:
  Certificates() {
    const std::string target = folder_.path().string();
    const char* argv[] = {"/usr/bin/python3", VELMORA_MAKE_CERTS, target.c_str(), nullptr};
    gint status = -1;
    made_ = g_spawn_sync(nullptr, const_cast<char**>(argv), nullptr, G_SPAWN_DEFAULT, nullptr, nullptr, nullptr,
                         nullptr, &status, nullptr) &&
            g_spawn_check_wait_status(status, nullptr);
  }
  bool made() const { return made_; }
  std::string pem(const std::string& name) const { return (folder_ / (name + ".pem")).string(); }
  std::string key(const std::string& name) const { return (folder_ / (name + ".key")).string(); }

  // Has the web context trust a certificate for both of this machine's names, as it trusts one that
  // an authority the system knows has signed.
  void trustIn(WebKitWebContext* context, const std::string& name) const {
    GTlsCertificate* certificate = g_tls_certificate_new_from_file(pem(name).c_str(), nullptr);
    ASSERT_NE(certificate, nullptr);
    for (const char* host : {"127.0.0.1", "localhost"})
      webkit_web_context_allow_tls_certificate_for_host(context, certificate, host);
    g_object_unref(certificate);
  }

  // The SHA-256 fingerprint of a certificate file, as the user is shown it.
  std::string fingerprint(const std::string& name) const {
    GTlsCertificate* certificate = g_tls_certificate_new_from_file(pem(name).c_str(), nullptr);
    if (!certificate) return "";
    GByteArray* der = nullptr;
    g_object_get(certificate, "certificate", &der, nullptr);
    gchar* hex = g_compute_checksum_for_data(G_CHECKSUM_SHA256, der->data, der->len);
    std::string text;
    for (const gchar* c = hex; *c; c += 2) {
      if (!text.empty()) text += ':';
      text += static_cast<char>(g_ascii_toupper(c[0]));
      text += static_cast<char>(g_ascii_toupper(c[1]));
    }
    g_free(hex);
    g_byte_array_unref(der);
    g_object_unref(certificate);
    return text;
  }

 private:
  ScratchFolder folder_;
  bool made_ = false;
};

}  // namespace velmora::testing
