#pragma once

#include <cstdint>
#include <string>

#include "platform/forms/TextBox.h"
#include "platform/registry/Registry.h"

namespace velmora::mainwindow {

// The main window's statistics readout: every sample reads the dial-up counters from the registry
// and writes the received and sent bytes since the baselines, the connect speed and the average and
// current transfer rate into the four boxes. The window owns it, and wires Timer3 and Command2 to it.
class OnlineStatistics {
 public:
  OnlineStatistics(forms::TextBox& text2, forms::TextBox& text3, forms::TextBox& text4, forms::TextBox& text5,
                   registry::Registry& registry);

  // The sampling period, which the window gives Timer3; the rates are per second.
  static constexpr int kSamplePeriodMs = 100;

  // The readout's state, for tests to read.
  std::int32_t sentBase() const { return sentBase_; }
  std::int32_t receivedBase() const { return receivedBase_; }
  std::int32_t lastReceived() const { return lastReceived_; }
  std::int32_t sampleCount() const { return sampleCount_; }
  std::int32_t currentRate() const { return currentRate_; }
  std::int32_t averageRate() const { return averageRate_; }
  std::int32_t rateSum() const { return rateSum_; }

  // One counter from HKEY_DYN_DATA\PerfStats\StatData, taken as a signed 32-bit number; 0 when
  // anything fails.
  std::int32_t ReadDialUpCounter(const std::string& name);
  // One sample (Timer3).
  void Timer3_Timer();
  // New baselines (Command2).
  void ResetStatistics();
  // The window's load step starts the rate from the received baseline.
  void loadStep();

 private:
  std::int32_t sentBase_ = 0;
  std::int32_t receivedBase_ = 0;
  std::int32_t lastReceived_ = 0;
  std::int32_t sampleCount_ = 0;
  std::int32_t currentRate_ = 0;
  std::int32_t averageRate_ = 0;
  std::int32_t rateSum_ = 0;

  forms::TextBox& text2_;
  forms::TextBox& text3_;
  forms::TextBox& text4_;
  forms::TextBox& text5_;
  registry::Registry& registry_;
};

}  // namespace velmora::mainwindow
