/*
 * Turns separated lists of domains into a domain condition. addDomains normalises each entry to a
 * lowercase ASCII host name, encoding non-ASCII labels as "xn--" punycode. It files each entry as
 * included or, with a leading "~", excluded, drops duplicates and flags entries it cannot read.
 * resolveDomains folds the set into an if-domain or unless-domain list. It returns no condition
 * when the set cannot be expressed.
 */
#include "platform/contentfilter/Domains.h"

#include <algorithm>
#include <cstdint>

#include "platform/contentfilter/JsonText.h"

namespace velmora::contentfilter {

namespace {

// Validation comes first, so the sequence length taken from the lead byte needs no further checks.
// Example: C3 A9 gives (0x03 << 6) | 0x29 = U+00E9.
bool decodeUtf8(std::string_view text, std::u32string& out) {
  if (!isValidUtf8(text)) return false;
  for (std::size_t i = 0; i < text.size();) {
    const auto lead = static_cast<std::uint8_t>(text[i]);
    const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    char32_t c = length == 1 ? lead : length == 2 ? lead & 0x1F : length == 3 ? lead & 0x0F : lead & 0x07;
    for (std::size_t k = 1; k < length; ++k) c = (c << 6) | (static_cast<std::uint8_t>(text[i + k]) & 0x3F);
    out += c;
    i += length;
  }
  return true;
}

// Punycode as RFC 3492 defines it, for one label.
std::string punycode(const std::u32string& input) {
  constexpr std::uint32_t base = 36, tMin = 1, tMax = 26, skew = 38, damp = 700;
  const auto digit = [](std::uint32_t d) { return static_cast<char>(d < 26 ? 'a' + d : '0' + d - 26); };
  // Scales the bias for the next code point from the delta just written. The first adaptation
  // divides by damp, every later one by 2.
  const auto adapt = [&](std::uint32_t delta, std::uint32_t points, bool first) {
    delta = first ? delta / damp : delta / 2;
    delta += delta / points;
    std::uint32_t k = 0;
    while (delta > ((base - tMin) * tMax) / 2) {
      delta /= base - tMin;
      k += base;
    }
    return k + (base - tMin + 1) * delta / (delta + skew);
  };
  std::string out;
  // The ASCII code points are copied first, in order; the "-" separator follows them only when
  // there is at least one.
  for (char32_t c : input)
    if (c < 0x80) out += static_cast<char>(c);
  const std::uint32_t basic = static_cast<std::uint32_t>(out.size());
  if (basic > 0) out += '-';
  std::uint32_t n = 0x80, delta = 0, bias = 72, handled = basic;
  // Each round takes the smallest code point m ≥ n still to be encoded. The delta advances by (m -
  // n) times the number of points handled plus one.
  while (handled < input.size()) {
    std::uint32_t m = UINT32_MAX;
    for (char32_t c : input)
      if (c >= n && c < m) m = c;
    delta += (m - n) * (handled + 1);  // cannot overflow: code points end at U+10FFFF, labels are short
    n = m;
    for (char32_t c : input) {
      if (c < n) ++delta;
      if (c != n) continue;
      std::uint32_t q = delta;
      for (std::uint32_t k = base;; k += base) {
        // The digit threshold is clamped to the range tMin to tMax.
        const std::uint32_t t = k <= bias ? tMin : k >= bias + tMax ? tMax : k - bias;
        if (q < t) break;
        out += digit(t + (q - t) % (base - t));
        q = (q - t) / (base - t);
      }
      out += digit(q);
      bias = adapt(delta, handled + 1, handled == basic);
      delta = 0;
      ++handled;
    }
    ++delta;
    ++n;
  }
  return out;
}

bool isHostCharacter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
}

// The name must lie strictly below the parent, at a label boundary. So "a.example.com" is under
// "example.com", but "badexample.com" is not.
bool isUnder(const std::string& name, const std::string& parent) {
  return name.size() > parent.size() && name.ends_with(parent) && name[name.size() - parent.size() - 1] == '.';
}

}  // namespace

std::optional<std::string> normalizeHost(std::string_view name) {
  // Long enough for any host name; keeps the label arithmetic of punycode far from overflow.
  if (name.empty() || name.size() > 1024) return std::nullopt;
  std::string out;
  std::size_t start = 0;
  // The last label ends at name.size(), which sets start to size + 1 and stops the loop. A
  // leading, trailing or doubled dot yields an empty label and rejects the whole name.
  while (start <= name.size()) {
    const std::size_t dot = std::min(name.find('.', start), name.size());
    const std::string_view label = name.substr(start, dot - start);
    if (label.empty()) return std::nullopt;
    std::string ascii;
    if (std::all_of(label.begin(), label.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
      ascii = label;
    } else {
      std::u32string wide;
      if (!decodeUtf8(label, wide)) return std::nullopt;
      // Only ASCII capitals are lowered before encoding; other letters are encoded as they stand.
      for (char32_t& c : wide)
        if (c >= 'A' && c <= 'Z') c += 'a' - 'A';
      ascii = "xn--" + punycode(wide);
    }
    // After lowering, only a-z, digits, "-" and "_" are accepted. This means an "xn--" label
    // passes.
    for (char& c : ascii) {
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + ('a' - 'A'));
      if (!isHostCharacter(c)) return std::nullopt;
    }
    if (!out.empty()) out += '.';
    out += ascii;
    start = dot + 1;
  }
  return out;
}

void addDomains(DomainSet& set, std::string_view list, char separator) {
  while (!list.empty()) {
    const std::size_t end = std::min(list.find(separator), list.size());
    std::string_view entry = list.substr(0, end);
    // The min keeps the prefix removal inside the view when no separator is left.
    list.remove_prefix(std::min(end + 1, list.size()));
    const bool excluded = entry.starts_with('~');
    if (excluded) entry.remove_prefix(1);
    // Empty entries are skipped without a flag, for example those of "a,,b" or a lone "~".
    if (entry.empty()) continue;
    const auto host = normalizeHost(entry);
    if (!host) {
      (excluded ? set.droppedExcluded : set.droppedIncluded) = true;
      continue;
    }
    auto& names = excluded ? set.excluded : set.included;
    if (std::find(names.begin(), names.end(), *host) == names.end()) names.push_back(*host);
  }
}

// Any unreadable excluded entry makes the whole set unusable. An unreadable included entry matters
// only when no readable included entry remains.
std::optional<DomainCondition> resolveDomains(const DomainSet& set) {
  if (set.droppedExcluded) return std::nullopt;
  DomainCondition condition;
  if (set.included.empty()) {
    if (set.droppedIncluded) return std::nullopt;
    if (set.excluded.empty()) return condition;
    condition.kind = DomainCondition::Kind::UnlessDomain;
    for (const auto& name : set.excluded) condition.domains.push_back("*" + name);
    return condition;
  }
  condition.kind = DomainCondition::Kind::IfDomain;
  // An included name with an equal or parent exclusion is left out. One with an exclusion below it
  // keeps its bare name, without "*". For example, included example.com with excluded
  // ads.example.com gives "example.com", while the reverse gives nothing.
  for (const auto& name : set.included) {
    const auto covers = [&](const std::string& excluded) { return excluded == name || isUnder(name, excluded); };
    if (std::any_of(set.excluded.begin(), set.excluded.end(), covers)) continue;
    const auto below = [&](const std::string& excluded) { return isUnder(excluded, name); };
    const bool exact = std::any_of(set.excluded.begin(), set.excluded.end(), below);
    condition.domains.push_back(exact ? name : "*" + name);
  }
  // The set yields no condition when every included name was left out.
  if (condition.domains.empty()) return std::nullopt;
  return condition;
}

}  // namespace velmora::contentfilter
