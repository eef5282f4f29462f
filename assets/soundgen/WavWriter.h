#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace velmora::assets::soundgen {

// Writes mono 16-bit PCM samples as a RIFF WAVE file. Throws when the file cannot be written.
void writeWav(const std::string& path, int sampleRate, const std::vector<std::int16_t>& samples);

}  // namespace velmora::assets::soundgen
