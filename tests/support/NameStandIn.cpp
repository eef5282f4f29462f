/*
 * Runs a minimal SOCKS5 proxy on a loopback port that records which host each connection asks for
 * and refuses every one. The constructor opens the listening socket and starts a background
 * thread, whose serve() loop accepts one connection at a time and passes it to answer(). answer()
 * reads the greeting and the request, adds the host to asked_ under the mutex and replies that the
 * host is unreachable. asked() copies the list under the same mutex, because the serving thread
 * may append to it at any moment. The destructor shuts the listening socket down, which ends the
 * thread's loop, and then joins it.
 */
#include "support/NameStandIn.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <cstdint>
#include <stdexcept>

namespace velmora::testing {

namespace {

// Reads exactly n bytes; false when the peer closed or failed first.
bool readAll(int fd, std::uint8_t* into, std::size_t n) {
  // read may return fewer bytes than asked, so the loop continues until n bytes have arrived. Zero
  // means the peer closed.
  while (n > 0) {
    const ssize_t got = ::read(fd, into, n);
    if (got <= 0) return false;
    into += got;
    n -= static_cast<std::size_t>(got);
  }
  return true;
}

void writeAll(int fd, const std::uint8_t* from, std::size_t n) {
  while (n > 0) {
    const ssize_t put = ::write(fd, from, n);
    // On an error or a write of nothing it stops without reporting it. A short write continues
    // from where it stopped.
    if (put <= 0) return;
    from += put;
    n -= static_cast<std::size_t>(put);
  }
}

constexpr std::uint8_t kVersion = 5, kNoAuthentication = 0, kHostUnreachable = 4;
constexpr std::uint8_t kIpv4 = 1, kDomainName = 3, kIpv6 = 4;

}  // namespace

NameStandIn::NameStandIn() {
  listening_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  // sin_port is left at zero, so bind lets the kernel choose a free port, which getsockname then
  // reads back.
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  if (listening_ < 0 || ::bind(listening_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      ::listen(listening_, 16) != 0 || ::getsockname(listening_, reinterpret_cast<sockaddr*>(&address), &length) != 0)
    throw std::runtime_error("the name stand-in cannot listen on 127.0.0.1");
  port_ = ntohs(address.sin_port);
  // The thread starts last, after port_ is set and the socket listens.
  thread_ = std::thread([this] { serve(); });
}

NameStandIn::~NameStandIn() {
  // Wakes the accept() of the serving thread, which then ends.
  ::shutdown(listening_, SHUT_RDWR);
  thread_.join();
  ::close(listening_);
}

std::string NameStandIn::uri() const { return "socks5://127.0.0.1:" + std::to_string(port_); }

std::vector<std::string> NameStandIn::asked() const {
  std::lock_guard lock(mutex_);
  return asked_;
}

void NameStandIn::serve() {
  for (;;) {
    // Fails once the destructor has shut the socket down, which ends the thread. Connections are
    // served one after another.
    const int connection = ::accept4(listening_, nullptr, nullptr, SOCK_CLOEXEC);
    if (connection < 0) return;
    answer(connection);
    ::close(connection);
  }
}

// One SOCKS5 exchange: no authentication, then every CONNECT is answered "host unreachable".
void NameStandIn::answer(int connection) {
  std::array<std::uint8_t, 256> buffer{};
  // Greeting: version, then the number of methods. The method list (at most 255 bytes, which fits
  // the buffer) is read and ignored, and no authentication is always chosen.
  if (!readAll(connection, buffer.data(), 2) || buffer[0] != kVersion) return;
  if (!readAll(connection, buffer.data(), buffer[1])) return;
  const std::uint8_t chosen[] = {kVersion, kNoAuthentication};
  writeAll(connection, chosen, sizeof chosen);

  // Request header: version, command, a reserved byte and the address type. The command is not
  // looked at.
  if (!readAll(connection, buffer.data(), 4) || buffer[0] != kVersion) return;
  std::string host;
  switch (buffer[3]) {
    case kIpv4:
    case kIpv6: {
      const int family = buffer[3] == kIpv4 ? AF_INET : AF_INET6;
      const std::size_t size = buffer[3] == kIpv4 ? 4 : 16;
      std::array<char, INET6_ADDRSTRLEN> text{};
      if (!readAll(connection, buffer.data(), size) || !::inet_ntop(family, buffer.data(), text.data(), text.size()))
        return;
      host = text.data();
      break;
    }
    case kDomainName:
      // A domain name comes as a length byte followed by that many bytes.
      if (!readAll(connection, buffer.data(), 1)) return;
      host.resize(buffer[0]);
      if (!readAll(connection, reinterpret_cast<std::uint8_t*>(host.data()), host.size())) return;
      break;
    default:
      return;
  }
  if (!readAll(connection, buffer.data(), 2)) return;  // the port
  {
    std::lock_guard lock(mutex_);
    asked_.push_back(host);
  }
  // Reply: version, host unreachable, reserved byte, then an IPv4 bound address and port of all
  // zeros.
  const std::uint8_t refused[] = {kVersion, kHostUnreachable, 0, kIpv4, 0, 0, 0, 0, 0, 0};
  writeAll(connection, refused, sizeof refused);
}

}  // namespace velmora::testing
