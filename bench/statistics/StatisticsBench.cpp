// One sample of the statistics readout (three counter reads through the registry functions from the
// live store over this machine's /proc and /sys, and the four box updates) against one plain read of
// /proc/net/dev, measured in the same run. Prints the ratio; the aim is below 3.

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "common/Median.h"
#include "mainwindow/OnlineStatistics.h"
#include "platform/forms/Application.h"
#include "platform/forms/Form.h"
#include "platform/forms/ManualLoop.h"
#include "platform/forms/TextBox.h"
#include "platform/registry/Registry.h"

namespace {

using velmora::bench::median;

using Clock = std::chrono::steady_clock;

class ReadoutForm : public velmora::forms::Form {
 public:
  explicit ReadoutForm(velmora::forms::Application& app) : Form(app, "Velmora") {}
  velmora::forms::TextBox Text2{*this, "Text2"}, Text3{*this, "Text3"}, Text4{*this, "Text4"}, Text5{*this, "Text5"};
};

char sink[65536];
long sinkBytes = 0;

void plainRead() {
  const int fd = ::open("/proc/net/dev", O_RDONLY | O_CLOEXEC);
  if (fd < 0) return;
  ssize_t n;
  while ((n = ::read(fd, sink, sizeof sink)) > 0) sinkBytes += n;
  ::close(fd);
}

// Nanoseconds per call of f, over `count` calls.
template <class F>
double perCall(F&& f, int count) {
  const auto start = Clock::now();
  for (int i = 0; i < count; ++i) f();
  return std::chrono::duration<double, std::nano>(Clock::now() - start).count() / count;
}

}  // namespace

int main() {
  velmora::forms::ManualLoop loop;
  velmora::forms::Application app(loop, nullptr);
  ReadoutForm form(app);
  auto registry = velmora::registry::Registry::live();
  velmora::mainwindow::OnlineStatistics stats(form.Text2, form.Text3, form.Text4, form.Text5, *registry);

  constexpr int kRounds = 21;
  constexpr int kPerRound = 2000;
  std::vector<double> samples, reads;
  for (int i = 0; i < 200; ++i) {  // warm the caches
    stats.Timer3_Timer();
    plainRead();
  }
  // Alternating rounds, so that a change in the machine's load affects both alike.
  for (int round = 0; round < kRounds; ++round) {
    reads.push_back(perCall(plainRead, kPerRound));
    samples.push_back(perCall([&] { stats.Timer3_Timer(); }, kPerRound));
  }
  const double sample = median(samples), read = median(reads);
  std::printf("one plain read of /proc/net/dev: %8.0f ns\n", read);
  std::printf("one statistics sample:           %8.0f ns\n", sample);
  std::printf("ratio sample / plain read:       %8.2f  (aim: below 3)\n", sample / read);
  std::printf("readout: %s | %s | %s | %s\n", form.Text2.Text().c_str(), form.Text3.Text().c_str(),
              form.Text4.Text().c_str(), form.Text5.Text().c_str());
  return sinkBytes > 0 ? 0 : 1;
}
