// Synthesises the program's two sounds into one folder: "online1.wav", a rising two-tone chime
// played when the splash window goes online, and "end.wav", a falling one for the close button.
// Usage: velmora_sound_generator OUTPUT_FOLDER

#include <algorithm>
#include <cmath>
#include <exception>
#include <filesystem>
#include <iostream>
#include <vector>

#include "WavWriter.h"

using velmora::assets::soundgen::writeWav;

namespace {

constexpr int kRate = 44100;
constexpr double kPi = 3.141592653589793;

struct Note {
  double frequency;
  double startSeconds;
  double loudness;
};

// A soft bell: a few partials, the higher ones dying away sooner, with a short rounded attack so
// the note starts without a click.
double bell(double f, double t) {
  if (t < 0) return 0;
  const double attack = t < 0.004 ? 0.5 - 0.5 * std::cos(kPi * t / 0.004) : 1.0;
  const double partials[][3] = {{1.0, 1.0, 0.22}, {2.0, 0.32, 0.10}, {3.0, 0.10, 0.06}, {4.16, 0.05, 0.04}};
  double v = 0;
  for (const auto& p : partials) v += p[1] * std::exp(-t / p[2]) * std::sin(2 * kPi * f * p[0] * t);
  return attack * v;
}

std::vector<std::int16_t> chime(const std::vector<Note>& notes, double seconds) {
  const int n = static_cast<int>(seconds * kRate);
  std::vector<double> mix(n);
  for (int i = 0; i < n; ++i) {
    const double t = static_cast<double>(i) / kRate;
    for (const Note& note : notes) mix[i] += note.loudness * bell(note.frequency, t - note.startSeconds);
  }
  // The last 60 ms fade out, so the file ends in silence whatever is still ringing.
  const int fade = static_cast<int>(0.06 * kRate);
  for (int i = 0; i < fade; ++i) mix[n - 1 - i] *= static_cast<double>(i) / fade;
  double peak = 0;
  for (double v : mix) peak = std::max(peak, std::fabs(v));
  const double gain = peak > 0 ? 0.5 / peak : 0;  // about 6 dB below full scale
  std::vector<std::int16_t> samples(n);
  for (int i = 0; i < n; ++i) samples[i] = static_cast<std::int16_t>(std::lround(mix[i] * gain * 32767.0));
  return samples;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: " << argv[0] << " OUTPUT_FOLDER\n";
    return 2;
  }
  try {
    const std::filesystem::path out = argv[1];
    std::filesystem::create_directories(out);
    // E5 then B5, a rising fifth; then G5 falling to C5.
    writeWav((out / "online1.wav").string(), kRate, chime({{659.26, 0.0, 1.0}, {987.77, 0.13, 0.9}}, 0.6));
    writeWav((out / "end.wav").string(), kRate, chime({{783.99, 0.0, 1.0}, {523.25, 0.13, 1.0}}, 0.6));
  } catch (const std::exception& e) {
    std::cerr << argv[0] << ": " << e.what() << "\n";
    return 1;
  }
  return 0;
}
