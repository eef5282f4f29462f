#include "mail/HeaderText.h"

#include "mail/Base64.h"

#include <cstdint>
#include <optional>

namespace velmora::mail {

namespace {

constexpr std::size_t kFoldAt = 78;        // the recommended length of a header line
constexpr std::size_t kLineLimit = 998;    // the length no line may pass
constexpr std::size_t kMaxWordLength = 75;  // of one encoded-word, RFC 2047
constexpr std::string_view kWordStart = "=?UTF-8?B?";
constexpr std::string_view kWordEnd = "?=";
constexpr std::string_view kCrLf = "\r\n";

bool isBlank(char c) { return c == ' ' || c == '\t'; }
bool isContinuationByte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// Folds one unfolded line before blanks so that its pieces keep to 78 characters where a blank
// allows it. A break goes only before a blank that follows a non-blank, so that no piece is blank
// alone and the header's own "Name: " stays whole. Nothing when a piece would pass 998.
std::optional<std::string> foldAtBlanks(std::string_view line, std::size_t nameLength) {
  std::string out;
  std::size_t start = 0;
  auto breakable = [&](std::size_t p) { return p > nameLength + 1 && isBlank(line[p]) && !isBlank(line[p - 1]); };
  while (line.size() - start > kFoldAt) {
    std::size_t cut = std::string_view::npos;
    for (std::size_t p = start + kFoldAt; p > start; --p)
      if (breakable(p)) {
        cut = p;
        break;
      }
    if (cut == std::string_view::npos)
      for (std::size_t p = start + kFoldAt + 1; p < line.size(); ++p)
        if (breakable(p)) {
          cut = p;
          break;
        }
    if (cut == std::string_view::npos) break;
    if (cut - start > kLineLimit) return std::nullopt;
    out.append(line.substr(start, cut - start)).append(kCrLf);
    start = cut;
  }
  if (line.size() - start > kLineLimit) return std::nullopt;
  out.append(line.substr(start)).append(kCrLf);
  return out;
}

// Builds a field of encoded-words and plain tokens, each after one blank, starting a new line
// whenever the next one would not fit into 78 characters.
class FoldedField {
 public:
  explicit FoldedField(std::string_view name) : line_(std::string(name) + ":") {}

  // The text as encoded-words, each as long as the room on its line allows (75 at most), cut only
  // between whole UTF-8 sequences.
  void addEncoded(std::string_view text) {
    // The shortest word worth starting: one character of up to four bytes.
    constexpr std::size_t kSmallestWord = kWordStart.size() + 8 + kWordEnd.size();
    while (!text.empty()) {
      if (room() < kSmallestWord) newLine();
      const std::size_t wordLength = room() < kMaxWordLength ? room() : kMaxWordLength;
      const std::size_t budget = (wordLength - kWordStart.size() - kWordEnd.size()) / 4 * 3;
      std::size_t take = text.size() < budget ? text.size() : budget;
      std::size_t whole = take;
      while (whole > 0 && whole < text.size() && isContinuationByte(text[whole])) --whole;
      // Bytes that are not UTF-8 may have no boundary within reach; they are cut where they must be.
      if (whole > 0) take = whole;
      put(std::string(kWordStart) + base64Encode(text.substr(0, take)) + std::string(kWordEnd));
      text.remove_prefix(take);
    }
  }
  void addToken(std::string_view token) {
    if (room() < token.size() && lineHasToken_) newLine();
    put(token);
  }
  std::string finish() { return done_ + line_ + std::string(kCrLf); }

 private:
  // What is left of the current line for one more blank and token.
  std::size_t room() const { return line_.size() + 1 >= kFoldAt ? 0 : kFoldAt - line_.size() - 1; }
  void put(std::string_view token) {
    line_.append(" ").append(token);
    lineHasToken_ = true;
  }
  // A continuation line begins with the blank that put() writes before its first token.
  void newLine() {
    done_ += line_ + std::string(kCrLf);
    line_.clear();
    lineHasToken_ = false;
  }

  std::string done_;
  std::string line_;
  bool lineHasToken_ = false;
};

}  // namespace

bool isPlainHeaderText(std::string_view text) {
  for (char c : text) {
    const auto u = static_cast<unsigned char>(c);
    if ((u < 0x20 && c != '\t') || u >= 0x7F) return false;
  }
  return text.find("=?") == std::string_view::npos;
}

std::string unstructuredHeader(std::string_view name, std::string_view text) {
  if (isPlainHeaderText(text)) {
    if (auto folded = foldAtBlanks(std::string(name) + ": " + std::string(text), name.size())) return *folded;
  }
  FoldedField field(name);
  field.addEncoded(text);
  return field.finish();
}

std::string mailboxHeader(std::string_view name, std::string_view displayName, std::string_view address) {
  const std::string angleAddress = "<" + std::string(address) + ">";
  if (isPlainHeaderText(displayName)) {
    if (auto folded = foldAtBlanks(std::string(name) + ": " + std::string(displayName) + " " + angleAddress,
                                   name.size()))
      return *folded;
  }
  FoldedField field(name);
  field.addEncoded(displayName);
  field.addToken(angleAddress);
  return field.finish();
}

}  // namespace velmora::mail
