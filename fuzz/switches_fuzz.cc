// Parses arbitrary bytes as the command text and checks the shape of every setting, and the
// words of the text against a plain model of how they are split.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "run/switches.h"
#include "support/command_words.h"

namespace {

// Names the broken rule before the abort, so that a finding says what it is.
#define Require(condition)                                                                     \
  ((condition) ? void()                                                                        \
               : (std::fprintf(stderr, "%s:%d: broken: %s\n", __FILE__, __LINE__, #condition), \
                  std::abort()))

bool IsSeparator(unsigned char c) { return c <= 32; }

std::string_view View(const text::ShortString& text) { return {text.Bytes(), text.Length()}; }

// Words joined by single blanks, and nothing else below 33.
void RequireWordsAndSingleBlanks(const text::ShortString& setting) {
  std::string_view text = View(setting);
  if (text.empty()) return;
  Require(text.front() != ' ' && text.back() != ' ');
  for (std::size_t i = 0; i < text.size(); ++i) {
    auto c = static_cast<unsigned char>(text[i]);
    if (!IsSeparator(c)) continue;
    Require(c == ' ');
    Require(text[i + 1] != ' ');
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const char* bytes = reinterpret_cast<const char*>(data);
  run::CommandText command(bytes, size);

  std::vector<std::string_view> words;
  for (std::size_t at = 0; at < size;) {
    while (at < size && IsSeparator(data[at])) ++at;
    std::size_t start = at;
    while (at < size && !IsSeparator(data[at])) ++at;
    if (at > start) words.push_back(std::string_view(bytes + start, at - start));
  }

  Require(support::ArgumentCount(command) == words.size());
  for (std::size_t n = 1; n <= words.size(); ++n) {
    std::string_view word = words[n - 1];
    Require(View(support::Argument(command, n)) == word.substr(0, text::ShortString::kCapacity));
  }
  Require(support::Argument(command, 0).Length() == 0);
  Require(support::Argument(command, words.size() + 1).Length() == 0);

  run::Settings settings;
  settings.BbsName = "VORTALUX Bulletin Board System";
  run::ParseSwitches(command, settings);

  for (const text::ShortString* name :
       {&settings.BbsName, &settings.SysopFirstName, &settings.SysopLastName}) {
    RequireWordsAndSingleBlanks(*name);
  }
  // The first name is one word: everything after its first blank is the last name.
  Require(View(settings.SysopFirstName).find(' ') == std::string_view::npos);

  // The node and the formats stay in their ranges, whatever the words; a bad word is one word
  // of the text, or none, and only /N or /F can leave one.
  Require(settings.Node >= 1 && settings.Node <= 35);
  Require(settings.Formats != 0 && (settings.Formats & ~(run::kFormatDorinfo | run::kFormatDoorSys |
                                                         run::kFormatChainTxt)) == 0);
  std::string_view bad = View(settings.Bad.word);
  if (settings.Bad.kind == run::BadWord::Kind::kNone) {
    Require(bad.empty());
  } else if (!bad.empty()) {
    bool found = false;
    for (std::string_view word : words) {
      found = found || word.substr(0, text::ShortString::kCapacity) == bad;
    }
    Require(found);
  }
  // Whether a word of the text begins with "/" and the letter in either case.
  auto seen = [&](char letter) {
    for (std::string_view word : words) {
      if (word.size() >= 2 && word[0] == '/' && (word[1] == letter || word[1] == letter + 32)) {
        return true;
      }
    }
    return false;
  };
  Require(settings.Bad.kind != run::BadWord::Kind::kNode || seen('N'));
  Require(settings.Bad.kind != run::BadWord::Kind::kFormat || seen('F'));
  Require(settings.LowerCaseNames == seen('L'));
  if (!seen('N')) Require(settings.Node == 1);
  if (!seen('F')) Require(settings.Formats == run::kFormatDorinfo);

  std::string_view directory = View(settings.DropDirectory);
  if (!directory.empty()) {
    // A /P word that fills all 255 bytes leaves no room for the backslash.
    Require(directory.back() == '\\' || directory.size() == text::ShortString::kCapacity);
    for (char c : directory) Require(!IsSeparator(static_cast<unsigned char>(c)));
    for (char c : directory) Require(c < 'a' || c > 'z');
  }
  return 0;
}
