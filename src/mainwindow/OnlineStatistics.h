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

  std::int32_t sentBase = 0;
  std::int32_t receivedBase = 0;
  std::int32_t lastReceived = 0;
  std::int32_t sampleCount = 0;
  std::int32_t currentRate = 0;
  std::int32_t averageRate = 0;
  std::int32_t rateSum = 0;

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
  forms::TextBox& text2_;
  forms::TextBox& text3_;
  forms::TextBox& text4_;
  forms::TextBox& text5_;
  registry::Registry& registry_;
};

}  // namespace velmora::mainwindow
