#include "mainwindow/OnlineStatistics.h"

#include "platform/basic/Numbers.h"
#include "platform/forms/Handler.h"
#include "platform/registry/OpenedKey.h"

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

// This system's byte counters wrap within 0 to 2^31 - 1, so that a reader that takes them as signed
// numbers never sees them negative. A step from the top quarter of that range into its bottom
// quarter is taken as such a wrap; any other step back is a new connection.
constexpr long long kCounterRange = 1LL << 31;
bool wrappedAround(std::int32_t last, std::int32_t now) {
  return last >= kCounterRange / 4 * 3 && now >= 0 && now < kCounterRange / 4;
}

// How much a received counter grew since the last sample, across a wrap; 0 when it did not grow.
long long increaseSince(std::int32_t last, std::int32_t now) {
  if (last < now) return static_cast<long long>(now) - last;
  if (wrappedAround(last, now)) return kCounterRange - last + now;
  return 0;
}

}  // namespace

OnlineStatistics::OnlineStatistics(forms::TextBox& text2, forms::TextBox& text3, forms::TextBox& text4,
                                   forms::TextBox& text5, registry::Registry& registry)
    : text2_(text2), text3_(text3), text4_(text4), text5_(text5), registry_(registry) {}

std::int32_t OnlineStatistics::ReadDialUpCounter(const std::string& name) {
  using namespace registry;
  OpenedKey key(registry_);
  if (key.open(HKEY_DYN_DATA, "PerfStats\\StatData", kStatDataAccess) != ERROR_SUCCESS) return 0;
  DWORD size = 0;
  if (registry_.RegQueryValueExA(key.handle(), name.c_str(), nullptr, nullptr, nullptr, &size) != ERROR_SUCCESS)
    return 0;
  // The buffer holds four bytes. Offering the registry more than that for a longer value would let
  // it write past the buffer, so the offer stops at four and a longer value fails the read.
  BYTE buffer[4] = {0, 0, 0, 0};
  DWORD length = size < sizeof buffer ? size : static_cast<DWORD>(sizeof buffer);
  if (registry_.RegQueryValueExA(key.handle(), name.c_str(), nullptr, nullptr, buffer, &length) != ERROR_SUCCESS)
    return 0;
  const auto bits = static_cast<std::uint32_t>(buffer[0]) | static_cast<std::uint32_t>(buffer[1]) << 8 |
                    static_cast<std::uint32_t>(buffer[2]) << 16 | static_cast<std::uint32_t>(buffer[3]) << 24;
  return static_cast<std::int32_t>(bits);
}

void OnlineStatistics::Timer3_Timer() {
  const std::int32_t r = ReadDialUpCounter(kReceived);
  const std::int32_t x = ReadDialUpCounter(kSent);
  const std::int32_t s = ReadDialUpCounter(kSpeed);
  if (r >= 0) text2_.setText("eB: " + basic::decimalText(difference(r, receivedBase_)));
  if (x >= 0) text3_.setText("gB: " + basic::decimalText(difference(x, sentBase_)));
  if (x >= 0 && r != receivedBase_) text4_.setText(basic::decimalText(s) + " bps");
  if (const long long increase = increaseSince(lastReceived_, r); increase > 0) {
    currentRate_ = basic::saturate32(basic::roundHalfEven(static_cast<double>(increase) / (kSamplePeriodMs / 1000.0)));
    sampleCount_ = basic::saturate32(static_cast<long long>(sampleCount_) + 1);
  } else {
    currentRate_ = 0;
  }
  rateSum_ = basic::saturate32(static_cast<long long>(rateSum_) + currentRate_);
  forms::runEveryStep({
      [&] {
        // Without a sample there is no average to take, and the last one stays. Checked rather
        // than failed: an idle readout has no samples ten times a second.
        if (sampleCount_ != 0)
          averageRate_ = basic::saturate32(basic::roundHalfEven(static_cast<double>(rateSum_) / sampleCount_));
      },
      [&] {
        text5_.setText("[ " + basic::decimalText(averageRate_) + " ] " + basic::decimalText(currentRate_));
      },
      [&] { lastReceived_ = r; },
  });
}

void OnlineStatistics::ResetStatistics() {
  receivedBase_ = ReadDialUpCounter(kReceived);
  sentBase_ = ReadDialUpCounter(kSent);
  rateSum_ = 0;
  sampleCount_ = 1;
}

void OnlineStatistics::loadStep() { lastReceived_ = receivedBase_; }

}  // namespace velmora::mainwindow
