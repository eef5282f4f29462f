#include "mainwindow/OnlineStatistics.h"

#include "platform/basic/Numbers.h"
#include "platform/basic/RuntimeError.h"
#include "platform/forms/Handler.h"

namespace velmora::mainwindow {

namespace {

constexpr const char* kReceived = "Dial-Up Adapter\\BytesRecvd";
constexpr const char* kSent = "Dial-Up Adapter\\BytesXmit";
constexpr const char* kSpeed = "Dial-Up Adapter\\ConnectSpeed";

// Query value, enumerate sub-keys, notify.
constexpr registry::DWORD kStatDataAccess = 0x19;

// Results that leave the signed 32-bit range stop at its ends, so a sample never fails on them.
std::int32_t difference(std::int32_t a, std::int32_t b) {
  return basic::saturate32(static_cast<long long>(a) - static_cast<long long>(b));
}

}  // namespace

OnlineStatistics::OnlineStatistics(forms::TextBox& text2, forms::TextBox& text3, forms::TextBox& text4,
                                   forms::TextBox& text5, registry::Registry& registry)
    : text2_(text2), text3_(text3), text4_(text4), text5_(text5), registry_(registry) {}

std::int32_t OnlineStatistics::ReadDialUpCounter(const std::string& name) {
  using namespace registry;
  HKEY key = 0;
  if (registry_.RegOpenKeyExA(HKEY_DYN_DATA, "PerfStats\\StatData", 0, kStatDataAccess, &key) != ERROR_SUCCESS)
    return 0;
  DWORD size = 0;
  if (registry_.RegQueryValueExA(key, name.c_str(), nullptr, nullptr, nullptr, &size) != ERROR_SUCCESS) {
    registry_.RegCloseKey(key);
    return 0;
  }
  // The buffer holds four bytes. Offering the registry more than that for a longer value would let
  // it write past the buffer, so the offer stops at four and a longer value fails the read.
  BYTE buffer[4] = {0, 0, 0, 0};
  DWORD length = size < sizeof buffer ? size : static_cast<DWORD>(sizeof buffer);
  if (registry_.RegQueryValueExA(key, name.c_str(), nullptr, nullptr, buffer, &length) != ERROR_SUCCESS) {
    registry_.RegCloseKey(key);
    return 0;
  }
  registry_.RegCloseKey(key);
  const auto bits = static_cast<std::uint32_t>(buffer[0]) | static_cast<std::uint32_t>(buffer[1]) << 8 |
                    static_cast<std::uint32_t>(buffer[2]) << 16 | static_cast<std::uint32_t>(buffer[3]) << 24;
  return static_cast<std::int32_t>(bits);
}

void OnlineStatistics::Timer3_Timer() {
  const std::int32_t r = ReadDialUpCounter(kReceived);
  const std::int32_t x = ReadDialUpCounter(kSent);
  const std::int32_t s = ReadDialUpCounter(kSpeed);
  if (r >= 0) text2_.setText("eB: " + basic::decimalText(difference(r, receivedBase)));
  if (x >= 0) text3_.setText("gB: " + basic::decimalText(difference(x, sentBase)));
  if (x >= 0 && r != receivedBase) text4_.setText(basic::decimalText(s) + " bps");
  if (lastReceived < r) {
    const double increase = static_cast<double>(r) - static_cast<double>(lastReceived);
    currentRate = basic::saturate32(basic::roundHalfEven(increase / (kSamplePeriodMs / 1000.0)));
    sampleCount = basic::saturate32(static_cast<long long>(sampleCount) + 1);
  } else {
    currentRate = 0;
  }
  rateSum = basic::saturate32(static_cast<long long>(rateSum) + currentRate);
  forms::runEveryStep({
      [&] {
        if (sampleCount == 0) throw basic::RuntimeError("division by zero");
        averageRate = basic::saturate32(basic::roundHalfEven(static_cast<double>(rateSum) / sampleCount));
      },
      [&] {
        text5_.setText("[ " + basic::decimalText(averageRate) + " ] " + basic::decimalText(currentRate));
      },
      [&] { lastReceived = r; },
  });
}

void OnlineStatistics::ResetStatistics() {
  receivedBase = ReadDialUpCounter(kReceived);
  sentBase = ReadDialUpCounter(kSent);
  rateSum = 0;
  sampleCount = 1;
}

void OnlineStatistics::loadStep() { lastReceived = receivedBase; }

}  // namespace velmora::mainwindow
