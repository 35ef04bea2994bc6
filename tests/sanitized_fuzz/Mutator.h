// Deterministic input mutation for the reader robustness tests: byte flips, cuts,
// insertions and deletions, huge length words and the tokens that trouble text parsers.
#pragma once

#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace fuzz {

// Each variant is a copy of the input changed by a few random steps or, in Noise, random text made
// from nothing. Binary and Text choose how many steps to take and hand each one to BinaryStep or
// TextStep, which edit the string in place and accept an empty one. The generator is the only
// state: a variant depends on the seed and on the draws before it, so reordering calls changes
// later results.
class Mutator {
 public:
  explicit Mutator(uint32_t seed) : rng_(seed) {}

  // The test for zero avoids a remainder by zero and then draws nothing.
  uint32_t Below(uint32_t n) { return n ? static_cast<uint32_t>(rng_() % n) : 0; }

  // One variant of `in` with 1 … 4 binary mutations.
  std::string Binary(const std::string& in) {
    std::string s = in;
    int n = 1 + static_cast<int>(Below(4));
    for (int i = 0; i < n; ++i) BinaryStep(s);
    return s;
  }

  // One variant of a text with 1 … 3 mutations, text tokens as well as bytes.
  std::string Text(const std::string& in) {
    std::string s = in;
    int n = 1 + static_cast<int>(Below(3));
    for (int i = 0; i < n; ++i) {
      if (Below(3) == 0)
        BinaryStep(s);
      else
        TextStep(s);
    }
    return s;
  }

  // Random text of the characters a parser cares about.
  std::string Noise(size_t maxLen) {
    static const char kChars[] = "0123456789.,;:=+-eE()[]{}\"' \t\r\nabcxyzNAIF#$%\\";
    std::string s(Below(static_cast<uint32_t>(maxLen) + 1), ' ');
    for (char& c : s) c = kChars[Below(sizeof kChars - 1)];
    return s;
  }

 private:
  // Ranges from 0 to the size itself, which allows inserting at the end. Steps that overwrite a
  // byte take it modulo the size: in a text of 5, position 5 becomes 0.
  size_t Pos(const std::string& s) { return Below(static_cast<uint32_t>(s.size()) + 1); }

  void BinaryStep(std::string& s) {
    switch (Below(8)) {
      case 0:
        if (!s.empty()) s[Pos(s) % s.size()] ^= static_cast<char>(1u << Below(8));
        break;
      case 1: {
        static const uint8_t kBytes[] = {0, 1, 0x7F, 0x80, 0xFE, 0xFF, '(', '"', '<', '&'};
        if (!s.empty()) s[Pos(s) % s.size()] = static_cast<char>(kBytes[Below(sizeof kBytes)]);
        break;
      }
      case 2: {  // a huge or negative length word
        static const uint32_t kWords[] = {0xFFFFFFFFu, 0x7FFFFFFFu, 0x80000000u, 0x10000u,
                                          0xFFFFu,     0x7FFFu,     0x8000u,     0};
        uint32_t w = kWords[Below(8)];
        if (s.size() >= 4) {
          // Size minus 3 is the number of places where four bytes fit; a string of 4 leaves just
          // offset 0.
          size_t p = Below(static_cast<uint32_t>(s.size() - 3));
          std::memcpy(&s[p], &w, Below(2) ? 4 : 2);
        }
        break;
      }
      case 3:
        // The new size is at most the old one, so this cuts and never pads.
        s.resize(Pos(s));
        break;
      case 4: {
        size_t p = Pos(s);
        s.insert(p, std::string(1 + Below(8), static_cast<char>(Below(256))));
        break;
      }
      case 5: {
        size_t p = Pos(s);
        // erase stops at the end of the string, so the count may reach past it; p equal to the
        // size removes nothing.
        s.erase(p, 1 + Below(16));
        break;
      }
      case 6: {  // a copied chunk
        if (s.empty()) break;
        size_t p = Pos(s) % s.size();
        // Here p lies below the size, so the chunk has at least one byte and at most 64.
        size_t n = 1 + Below(static_cast<uint32_t>(std::min<size_t>(64, s.size() - p)));
        std::string chunk = s.substr(p, n);
        s.insert(Pos(s), chunk);
        break;
      }
      default:
        if (!s.empty()) s[Pos(s) % s.size()] = static_cast<char>(Below(256));
        break;
    }
  }

  void TextStep(std::string& s) {
    static const char* kTokens[] = {
        ";",     ";;;;",   "=",     "==",    "(",      ")",        "((((",    "))))",  "{",
        "}",     "[",      "]",     "\"",    "'",      "'''",      ",",       ",,,",   ".",
        "nan",   "NaN",    "inf",   "-inf",  "1e999",  "-1e-999",  "1e38",    "3.5e39", "0x",
        "99999999999999999999", "-2147483649", "2147483648", "-", "+", "e", "E",  " ",
        "\t",    "\n",     "\x00",  "\xff",  "$",      "#",        "%s%n%d",  "\\",    "<",
        ">",     "&",      "]]>",   "<!--",  "-->",    "&#0;",     "&#x110000;", "&amp;"};
    size_t p = Pos(s);
    switch (Below(5)) {
      case 0:
      case 1:
        s.insert(p, kTokens[Below(sizeof kTokens / sizeof *kTokens)]);
        break;
      case 2: {  // a token repeated many times (deep nesting, long separator runs)
        std::string t = kTokens[Below(sizeof kTokens / sizeof *kTokens)];
        // About half the runs have up to 16 tokens, the others up to 2000; the 20-digit number can
        // thus grow the text by 40000 characters.
        size_t n = 1 + Below(Below(2) ? 16 : 2000);
        std::string run;
        for (size_t i = 0; i < n; ++i) run += t;
        s.insert(p, run);
        break;
      }
      case 3:
        s.erase(p, 1 + Below(4));
        break;
      default:
        if (!s.empty()) {
          static const char kSwap[] = "();=,.{}[]\"' 0-9e";
          s[p % s.size()] = kSwap[Below(sizeof kSwap - 1)];
        }
        break;
    }
  }

  std::mt19937 rng_;
};

}  // namespace fuzz
