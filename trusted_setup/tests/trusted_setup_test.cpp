/*
 * Checks the trusted-setup loader against the embedded ceremony text and against small setups
 * built by hand. The embedded text is pinned by its size and SHA-256 digest. It is then loaded
 * through TrustedSetup and parsed a second time with nlohmann::json, and every loaded point,
 * compressed again with blst, must equal its hex string. Small setups come from multiples of the
 * blst generators through g1_strings, g2_strings and setup_text, so the tests of hex case, skipped
 * keys and malformed input never parse the large text. Loaded setups are compared byte for byte
 * with same_setup. Malformed texts must end the process, with the message matched by EXPECT_DEATH.
 */
#include "trusted_setup/trusted_setup.hpp"

#include <blst.h>
#include <gtest/gtest.h>
#include <openssl/sha.h>

#include <array>
#include <cctype>
#include <cstdint>
#include <cstring>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "testing/bytes.hpp"

namespace {

using lumora_testing::to_hex;
using lumora_trusted_setup::EMBEDDED_TRUSTED_SETUP;
using lumora_trusted_setup::TrustedSetup;

// Drops the first two characters of to_hex's text, so the digest compares with the bare hex
// literals below.
std::string sha256_hex(std::string_view text) {
  std::array<uint8_t, SHA256_DIGEST_LENGTH> digest;
  SHA256(reinterpret_cast<const unsigned char*>(text.data()), text.size(), digest.data());
  return to_hex(digest).substr(2);
}

// blst's compressed form is 48 bytes for G1 and 96 for G2, the byte lengths of the setup's hex
// strings.
std::string compressed_hex(const blst_p1_affine& p) {
  std::array<uint8_t, 48> out;
  blst_p1_affine_compress(out.data(), &p);
  return to_hex(out);
}

std::string compressed_hex(const blst_p2_affine& p) {
  std::array<uint8_t, 96> out;
  blst_p2_affine_compress(out.data(), &p);
  return to_hex(out);
}

template <class Affine>
bool same_points(const std::vector<Affine>& a, const std::vector<Affine>& b) {
  // Compares the raw affine structs, so the sizes must match and the coordinates must be identical
  // byte for byte.
  return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(Affine)) == 0;
}

bool same_setup(const TrustedSetup& a, const TrustedSetup& b) {
  return same_points(a.g1_monomial, b.g1_monomial) && same_points(a.g2_monomial, b.g2_monomial);
}

// Hex strings of the first n multiples of the generators: small setups that
// need no parse of the embedded text.
std::vector<std::string> g1_strings(size_t n) {
  std::vector<std::string> out;
  // acc starts at the generator and gains the generator once per step, e.g. n = 3 gives G, 2G, 3G;
  // add_or_double handles the first step, where acc equals G.
  blst_p1 acc = *blst_p1_generator();
  for (size_t i = 0; i < n; ++i) {
    blst_p1_affine p;
    blst_p1_to_affine(&p, &acc);
    out.push_back(compressed_hex(p));
    blst_p1_add_or_double(&acc, &acc, blst_p1_generator());
  }
  return out;
}

std::vector<std::string> g2_strings(size_t n) {
  std::vector<std::string> out;
  blst_p2 acc = *blst_p2_generator();
  for (size_t i = 0; i < n; ++i) {
    blst_p2_affine p;
    blst_p2_to_affine(&p, &acc);
    out.push_back(compressed_hex(p));
    blst_p2_add_or_double(&acc, &acc, blst_p2_generator());
  }
  return out;
}

std::string json_list(const std::vector<std::string>& strings) {
  std::string out = "[";
  // For the strings a and b this gives ["a", "b"].
  for (size_t i = 0; i < strings.size(); ++i) out += (i == 0 ? "\"" : ", \"") + strings[i] + "\"";
  return out + "]";
}

std::string setup_text(const std::vector<std::string>& g1, const std::vector<std::string>& g2) {
  return "{\"g1_monomial\": " + json_list(g1) + ", \"g2_monomial\": " + json_list(g2) + "}";
}

TEST(EmbeddedText, IsThePublishedCeremonyOutput) {
  // Any change to the embedded text fails here before it can reach the parse tests.
  EXPECT_EQ(EMBEDDED_TRUSTED_SETUP.size(), 881553u);
  EXPECT_EQ(sha256_hex(EMBEDDED_TRUSTED_SETUP),
            "f8e44a31ebf0a6d0734dcb301b0716e2c77f3ae18ed0cab0870fbcc2ca55616f");
}

TEST(TrustedSetup, ReadsTheEmbeddedPoints) {
  const TrustedSetup setup = TrustedSetup::from_embedded_json();
  ASSERT_EQ(setup.g1_monomial.size(), 4096u);
  ASSERT_EQ(setup.g2_monomial.size(), 65u);
  EXPECT_TRUE(blst_p1_affine_is_equal(&setup.g1_monomial[0], blst_p1_affine_generator()));
  EXPECT_TRUE(blst_p2_affine_is_equal(&setup.g2_monomial[0], blst_p2_affine_generator()));

  // An independent parse of the text: re-compressing every point gives back its string.
  const auto json = nlohmann::json::parse(EMBEDDED_TRUSTED_SETUP);
  const auto g1 = json.at("g1_monomial").get<std::vector<std::string>>();
  const auto g2 = json.at("g2_monomial").get<std::vector<std::string>>();
  ASSERT_EQ(g1.size(), setup.g1_monomial.size());
  ASSERT_EQ(g2.size(), setup.g2_monomial.size());
  for (size_t i = 0; i < g1.size(); ++i) {
    ASSERT_EQ(compressed_hex(setup.g1_monomial[i]), g1[i]) << i;
    // No G1 point in the embedded setup may be the identity.
    ASSERT_FALSE(blst_p1_affine_is_inf(&setup.g1_monomial[i])) << i;
  }
  for (size_t i = 0; i < g2.size(); ++i) {
    ASSERT_EQ(compressed_hex(setup.g2_monomial[i]), g2[i]) << i;
  }
}

TEST(TrustedSetup, IgnoresLineEnds) {
  std::string crlf;
  crlf.reserve(EMBEDDED_TRUSTED_SETUP.size() + 8264);
  for (char c : EMBEDDED_TRUSTED_SETUP) {
    // Inserts a CR before each LF; the digest below pins the changed text, and the loaded points
    // must still equal those from the original.
    if (c == '\n') crlf += '\r';
    crlf += c;
  }
  ASSERT_EQ(sha256_hex(crlf), "2d14e98e0b934c5ce261c745b6e9f94a0f126725bbe1dfb35f0d1bf122892404");
  EXPECT_TRUE(same_setup(TrustedSetup::from_json_text(crlf), TrustedSetup::from_embedded_json()));
}

TEST(TrustedSetup, ReadsHexDigitsOfEitherCase) {
  const auto g1 = g1_strings(3);
  const auto g2 = g2_strings(2);
  auto upper = [](std::vector<std::string> strings) {
    for (auto& s : strings) {
      // Starts at index 2 so the "0x" prefix stays lower case; an upper-case 0X is rejected (see
      // the death test).
      for (size_t i = 2; i < s.size(); ++i) {
        s[i] = static_cast<char>(std::toupper(static_cast<unsigned char>(s[i])));
      }
    }
    return strings;
  };
  const TrustedSetup lower_case = TrustedSetup::from_json_text(setup_text(g1, g2));
  ASSERT_EQ(lower_case.g1_monomial.size(), 3u);
  ASSERT_EQ(lower_case.g2_monomial.size(), 2u);
  EXPECT_TRUE(
      same_setup(TrustedSetup::from_json_text(setup_text(upper(g1), upper(g2))), lower_case));
}

TEST(TrustedSetup, SkipsOtherKeysWhateverTheirValue) {
  const auto g1 = g1_strings(2);
  const auto g2 = g2_strings(2);
  const TrustedSetup expected = TrustedSetup::from_json_text(setup_text(g1, g2));
  // Values include lists and objects with setup-like keys inside, to show that only the exact
  // top-level keys are read.
  const std::string values[] = {
      "[\"0X\", 1, [2, {\"g1_monomial\": 3}]]",
      "{\"g2_monomial\": [\"junk\"], \"nested\": {\"a\": []}}",
      "\"0x\"",
      "42",
      "-1.5e3",
      "null",
      "true",
      "[]",
      "{}",
  };
  const std::string g1_entry = "\"g1_monomial\": " + json_list(g1);
  const std::string g2_entry = "\"g2_monomial\": " + json_list(g2);
  for (const auto& value : values) {
    // Keys that differ from g1_monomial by name, by case or by a trailing space must all be
    // ignored.
    for (const std::string key : {"g1_lagrange", "G1_monomial", "g1_monomial "}) {
      const std::string extra = "\"" + key + "\": " + value;
      // The extra key is placed first, in the middle and last, the last text also with line breaks
      // and the two lists swapped.
      const std::string texts[] = {
          "{" + extra + ", " + g1_entry + ", " + g2_entry + "}",
          "{" + g1_entry + ", " + extra + ", " + g2_entry + "}",
          "{\n  " + g2_entry + ",\n  " + g1_entry + ",\n  " + extra + "\n}\n",
      };
      for (const auto& text : texts) {
        EXPECT_TRUE(same_setup(TrustedSetup::from_json_text(text), expected)) << text;
      }
    }
  }
}

TEST(TrustedSetupDeathTest, MalformedTextsStop) {
  // The threadsafe style runs the death check in a new execution of the test binary instead of a
  // plain fork.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const auto g1 = g1_strings(2);
  const auto g2 = g2_strings(2);
  const std::string g1_entry = "\"g1_monomial\": " + json_list(g1);
  const std::string g2_entry = "\"g2_monomial\": " + json_list(g2);
  const std::string valid = setup_text(g1, g2);
  // Only errors from the JSON level carry this prefix; errors from point decoding below do not.
  const std::string prefix = "could not parse json string into a TrustedSetup structure: ";
  struct Case {
    const char* name;
    std::string text;
    std::string message;
  };
  // Messages are regular expressions, hence "\\[" for a literal bracket. substr(0, 96) keeps "0x"
  // plus 94 digits (47 bytes), and substr(0, 97) leaves an odd 95 digits.
  const Case cases[] = {
      {"missing g2", "{" + g1_entry + "}", prefix + "missing field `g2_monomial` at line 1, "},
      {"both missing", "{\"g1_lagrange\": []}", prefix + "missing field `g1_monomial`"},
      {"repeated key", "{" + g1_entry + ",\n" + g2_entry + ",\n" + g1_entry + "}",
       prefix + "duplicate field `g1_monomial` at line 3, "},
      {"trailing garbage", valid + "\n x",
       prefix + "parse error at line 2, column 2: syntax error"},
      {"second object", valid + valid, prefix + "parse error at line 1, .*expected end of input"},
      {"empty", "", prefix + "parse error"},
      {"unterminated", "{" + g1_entry, prefix + "parse error"},
      {"top-level array", "[" + json_list(g1) + "]",
       prefix + "invalid type: sequence, expected a map"},
      {"string instead of list", "{\"g1_monomial\": \"" + g1[0] + "\", " + g2_entry + "}",
       prefix + "invalid type: string, expected a sequence of strings for `g1_monomial`"},
      {"number in list", "{" + g1_entry + ", \"g2_monomial\": [\"" + g2[0] + "\", 7]}",
       prefix + "invalid type: integer, expected a string in `g2_monomial`"},
      {"nested list", "{\"g1_monomial\": [[\"" + g1[0] + "\"]], " + g2_entry + "}",
       prefix + "invalid type: sequence, expected a string in `g1_monomial`"},
      {"0X prefix", setup_text({g1[0], "0X" + g1[1].substr(2)}, g2),
       "expected hex points to be prefixed with `0x`"},
      {"94 digits", setup_text({g1[0], g1[1].substr(0, 96)}, g2),
       "expected 48 bytes for G1 point: \\["},
      {"95 digits", setup_text({g1[0], g1[1].substr(0, 97)}, g2),
       "trusted setup has malformed g1 points: "},
      {"prefix alone", setup_text({"0x"}, g2), "expected 48 bytes for G1 point: \\[\\]"},
      {"G1 list decoded before G2", setup_text({"0x"}, {"0x"}),
       "expected 48 bytes for G1 point: \\[\\]"},
      {"bad G2", setup_text(g1, {g2[0], "0x" + std::string(192, '0')}), "invalid g2 point"},
  };
  for (const auto& c : cases) {
    EXPECT_DEATH(TrustedSetup::from_json_text(c.text), c.message) << c.name;
  }
}

}  // namespace
