#pragma once

#include <string>
#include <sys/types.h>
#include <vector>

namespace velmora::testing {

// One of the SMTP servers of tests/support/smtp, run by the system's Python (/usr/bin/python3,
// which has Debian's aiosmtpd) on 127.0.0.1. The constructor returns once the server listens.
class ServerProcess {
 public:
  ServerProcess(const std::string& script, const std::vector<std::string>& args);
  ~ServerProcess();
  ServerProcess(const ServerProcess&) = delete;
  ServerProcess& operator=(const ServerProcess&) = delete;

  int port() const { return port_; }
  // The next line the server prints, without its line end; empty at its end.
  std::string readLine();
  // Closes the server's standard input (the aiosmtpd server ends then) and waits for it.
  int finish();

  // The path of a script of tests/support/smtp.
  static std::string script(const std::string& name);

 private:
  pid_t pid_ = -1;
  int in_ = -1;
  int out_ = -1;
  std::string pending_;
  int port_ = 0;
};

// The value of a string member of a one-line JSON object as the servers print it; "" if absent.
std::string jsonString(const std::string& line, const std::string& key);
// Whether {"ok": true, ...}.
bool jsonOk(const std::string& line);
std::string base64Decode(const std::string& text);
// A text as a JSON string literal.
std::string jsonQuote(const std::string& text);

}  // namespace velmora::testing
