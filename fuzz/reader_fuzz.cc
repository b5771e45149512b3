// Reads arbitrary bytes as VXDOORS.DAT the way the door reader does (ten text lines, then the
// number line), with the host handing the bytes over in blocks of varying size and one read
// possibly failing, and checks every line against a plain model of the line rules.
//
// Input: [n] [n block sizes] [fault occurrence] [fault code] [file bytes ...]

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "support/fake_host.h"
#include "text/text_file.h"

namespace {

constexpr std::size_t kMaxLine = 255;
constexpr host::IoCode kReadCodes[] = {host::kReadFault, host::kAccessDenied, host::kDriveNotReady,
                                       host::kGeneralFailure};

// Names the broken rule before the abort, so that a finding says what it is.
#define Require(condition)                                                                     \
  ((condition) ? void()                                                                        \
               : (std::fprintf(stderr, "%s:%d: broken: %s\n", __FILE__, __LINE__, #condition), \
                  std::abort()))

bool IsSeparator(unsigned char c) { return c <= 0x20; }

// What a reader of the file must see: the text before the first 0x1A, taken line by line.
struct Model {
  std::string_view data;
  std::size_t at = 0;

  std::string_view NextLine() {
    std::size_t end = at;
    while (end < data.size() && data[end] != '\r' && end - at < kMaxLine) ++end;
    std::string_view line = data.substr(at, end - at);
    at = end;
    SkipLine();
    return line;
  }

  void SkipLine() {
    std::size_t cr = data.find('\r', at);
    if (cr == std::string_view::npos) {
      at = data.size();
      return;
    }
    at = cr + 1;
    if (at < data.size() && data[at] == '\n') ++at;
  }

  // The word the number is taken from, empty at the end of the text.
  std::string_view NextWord() {
    while (at < data.size() && IsSeparator(static_cast<unsigned char>(data[at]))) ++at;
    std::size_t start = at;
    while (at < data.size() && !IsSeparator(static_cast<unsigned char>(data[at]))) ++at;
    return data.substr(start, at - start);
  }
};

// True for [+-] and at most nine decimal digits: a word no reading may refuse or misread.
bool IsPlainDecimal(std::string_view word) {
  std::size_t i = word.size() > 0 && (word[0] == '+' || word[0] == '-') ? 1 : 0;
  if (i == word.size() || word.size() - i > 9) return false;
  for (; i < word.size(); ++i) {
    if (word[i] < '0' || word[i] > '9') return false;
  }
  return true;
}

// A byte that can belong to no number, whichever base.
bool HasForeignByte(std::string_view word) {
  for (char c : word) {
    bool digit = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
    if (!digit && c != '+' && c != '-' && c != '$') return true;
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::size_t at = 0;
  auto take = [&]() -> std::uint8_t { return at < size ? data[at++] : 0; };

  support::FakeHost fake;
  std::size_t sizes = take() % 8;
  // A block of 0 bytes is the end of the file, so the sizes run from 1 to a whole buffer.
  for (std::size_t i = 0; i < sizes; ++i) {
    fake.read_sizes.push_back(take() % text::kTextFileBuffer + 1);
  }
  int occurrence = take() % 16;  // 0: no fault
  host::IoCode injected = kReadCodes[take() % std::size(kReadCodes)];
  if (occurrence > 0) fake.faults.push_back({support::Request::kRead, occurrence, injected});

  std::string bytes(reinterpret_cast<const char*>(data) + at, size - at);
  fake.files["VXDOORS.DAT"] = bytes;
  Model model{std::string_view(bytes).substr(0, bytes.find('\x1A'))};

  int status = fake.RunUntilEnd([&] {
    text::TakeIoResult();
    text::TextFile source;
    text::NameTextFile(source, "VXDOORS.DAT");
    text::OpenForReading(source);
    Require(text::TakeIoResult() == host::kIoOk);

    // A failed read fires only once the host was asked for it, and stops the reading there.
    auto check_code = [&](host::IoCode code, bool number) {
      if (code == injected && occurrence > 0) {
        Require(fake.Count(support::Request::kRead) >= occurrence);
        return false;
      }
      Require(code == host::kIoOk || (number && code == host::kInvalidNumericFormat));
      return true;
    };

    for (int line = 1; line <= 10; ++line) {
      text::ShortString text = text::ReadTextLine(source);
      std::string_view got(text.Bytes(), text.Length());
      std::string_view expected = model.NextLine();
      Require(got.find('\r') == std::string_view::npos);
      if (!check_code(text::TakeIoResult(), false)) {
        // Cut short where the block failed, never made up.
        Require(expected.substr(0, got.size()) == got);
        return;
      }
      Require(got == expected);
    }

    bool found = false;
    std::int32_t value = text::ReadNumberLine(source, found);
    host::IoCode code = text::TakeIoResult();
    std::string_view word = model.NextWord();
    model.SkipLine();
    if (!check_code(code, true)) return;
    // A read failing inside the word leaves the digits so far, which may make no number.
    bool cut = occurrence > 0 && fake.Count(support::Request::kRead) >= occurrence;
    if (cut) return;
    // Whether there was a number text at all, malformed or not.
    Require(found == !word.empty());
    if (code == host::kInvalidNumericFormat) {
      Require(value == 0);
      Require(!IsPlainDecimal(word));
    } else {
      Require(!HasForeignByte(word.substr(0, 32)));
      if (word.empty()) Require(value == 0);
      if (IsPlainDecimal(word))
        Require(value == std::strtol(std::string(word).c_str(), nullptr, 10));
    }

    // Whatever was read, closing a source gives no failure and every handle is back.
    text::CloseTextFile(source);
    Require(text::TakeIoResult() == host::kIoOk);
    Require(fake.OpenHandles() == 0);
  });
  Require(status == -1);
  return 0;
}
