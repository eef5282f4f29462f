/*
 * Writes a mono 16-bit PCM WAVE file: a RIFF header, a 16-byte format chunk, then a data chunk
 * that holds the samples as little-endian bytes.
 */
#include "WavWriter.h"

#include <fstream>
#include <stdexcept>

namespace velmora::assets::soundgen {

namespace {

// WAVE is little-endian whatever the machine; writing byte by byte keeps it so.
void put32(std::ofstream& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out.put(static_cast<char>((v >> (8 * i)) & 0xFF));
}
void put16(std::ofstream& out, std::uint16_t v) {
  out.put(static_cast<char>(v & 0xFF));
  out.put(static_cast<char>((v >> 8) & 0xFF));
}

}  // namespace

void writeWav(const std::string& path, int sampleRate, const std::vector<std::int16_t>& samples) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) throw std::runtime_error("cannot open " + path);
  const std::uint16_t channels = 1, bitsPerSample = 16;
  const std::uint16_t blockAlign = channels * bitsPerSample / 8;
  const std::uint32_t dataBytes = static_cast<std::uint32_t>(samples.size()) * blockAlign;

  out.write("RIFF", 4);
  // Counts everything after this field: 4 bytes for "WAVE", 24 for the format chunk and 8 for the
  // data chunk header make 36; 1000 samples give 36 + 2000 = 2036.
  put32(out, 36 + dataBytes);
  out.write("WAVE", 4);
  out.write("fmt ", 4);
  put32(out, 16);  // size of the PCM format block
  put16(out, 1);   // PCM
  put16(out, channels);
  put32(out, static_cast<std::uint32_t>(sampleRate));
  // Byte rate: at 44100 Hz with 2-byte blocks this is 88200.
  put32(out, static_cast<std::uint32_t>(sampleRate) * blockAlign);
  put16(out, blockAlign);
  put16(out, bitsPerSample);
  out.write("data", 4);
  put32(out, dataBytes);
  // The cast keeps the two's-complement bits, so −1 is written as FF FF.
  for (std::int16_t s : samples) put16(out, static_cast<std::uint16_t>(s));
  if (!out.flush()) throw std::runtime_error("cannot write " + path);
}

}  // namespace velmora::assets::soundgen
