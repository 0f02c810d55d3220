#include "trusted_setup/trusted_setup.hpp"

#include <cstddef>
#include <exception>
#include <iterator>
#include <new>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>

#include "common/stop.hpp"
#include "serialization/hex_points.hpp"

namespace lumora_trusted_setup {

namespace {

// Fixed text: callers match it exactly.
constexpr std::string_view PARSE_FAILURE =
    "could not parse json string into a TrustedSetup structure";

// The parsed text: only the two lists the library uses.
struct TrustedSetupJSON {
  std::vector<std::string> g1_monomial;
  std::vector<std::string> g2_monomial;

  enum class Field { G1Monomial, G2Monomial, Ignored };

  // Exact, case-sensitive key match; anything else is skipped.
  static Field match_field(std::string_view key) {
    if (key == "g1_monomial") return Field::G1Monomial;
    if (key == "g2_monomial") return Field::G2Monomial;
    return Field::Ignored;
  }
};

// Input iterator over the text that publishes how far the JSON reader has
// read, so faults the handler finds can be located like syntax errors.
class TrackedIterator {
 public:
  using iterator_category = std::input_iterator_tag;
  using value_type = char;
  using difference_type = std::ptrdiff_t;
  using pointer = const char*;
  using reference = const char&;

  TrackedIterator(const char* position, const char** read_up_to)
      : position_(position), read_up_to_(read_up_to) {}

  reference operator*() const { return *position_; }
  TrackedIterator& operator++() {
    *read_up_to_ = ++position_;
    return *this;
  }
  TrackedIterator operator++(int) {
    TrackedIterator before = *this;
    ++*this;
    return before;
  }
  bool operator==(const TrackedIterator& other) const { return position_ == other.position_; }

 private:
  const char* position_;
  const char** read_up_to_;
};

// SAX handler that fills a TrustedSetupJSON. The selected keys must hold
// arrays of strings; other keys' values are walked but never built, which
// spares the 4096 "g1_lagrange" strings.
class TrustedSetupJSONReader {
 public:
  using json = nlohmann::json;

  TrustedSetupJSONReader(std::string_view text, const char* const* read_up_to)
      : text_(text), read_up_to_(read_up_to) {}

  bool null() { return scalar("null"); }
  bool boolean(bool) { return scalar("boolean"); }
  bool number_integer(json::number_integer_t) { return scalar("integer"); }
  bool number_unsigned(json::number_unsigned_t) { return scalar("integer"); }
  bool number_float(json::number_float_t, const json::string_t&) { return scalar("number"); }
  bool binary(json::binary_t&) { return scalar("binary"); }

  bool string(json::string_t& value) {
    if (depth_ == 2 && collecting_ != nullptr) {
      collecting_->push_back(value);
      return true;
    }
    return scalar("string");
  }

  bool start_object(std::size_t) {
    if (depth_ == 0) {
      depth_ = 1;
      return true;
    }
    if (!skipping("map")) return false;
    ++depth_;
    return true;
  }

  bool key(json::string_t& key) {
    if (depth_ != 1) return true;
    field_ = TrustedSetupJSON::match_field(key);
    if (field_ == TrustedSetupJSON::Field::Ignored) return true;
    bool& seen = field_ == TrustedSetupJSON::Field::G1Monomial ? seen_g1_ : seen_g2_;
    if (seen) return fail("duplicate field `" + key + "`");
    seen = true;
    return true;
  }

  bool end_object() {
    if (depth_ == 1) {
      if (!seen_g1_) return fail("missing field `g1_monomial`");
      if (!seen_g2_) return fail("missing field `g2_monomial`");
    }
    --depth_;
    return true;
  }

  bool start_array(std::size_t) {
    if (depth_ == 1 && field_ != TrustedSetupJSON::Field::Ignored) {
      collecting_ = field_ == TrustedSetupJSON::Field::G1Monomial ? &result_.g1_monomial
                                                                  : &result_.g2_monomial;
      depth_ = 2;
      return true;
    }
    if (!skipping("sequence")) return false;
    ++depth_;
    return true;
  }

  bool end_array() {
    if (depth_ == 2) collecting_ = nullptr;
    --depth_;
    return true;
  }

  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& error) {
    // Drop the library's "[json.exception.parse_error.101] " tag; the rest names
    // the fault with its line and column.
    std::string_view what = error.what();
    if (const size_t tag_end = what.find("] "); what.starts_with('[') && tag_end != what.npos) {
      what.remove_prefix(tag_end + 2);
    }
    fault_ = what;
    return false;
  }

  const std::string& fault() const { return fault_; }
  TrustedSetupJSON take_result() { return std::move(result_); }

 private:
  // A scalar value: fine inside a skipped value, wrong anywhere the reader
  // expects structure.
  bool scalar(std::string_view kind) { return skipping(kind); }

  // Whether a value of the given kind may appear here because it is part of a
  // skipped key's value; otherwise records the type fault.
  bool skipping(std::string_view kind) {
    if (depth_ == 0) return fail("invalid type: " + std::string(kind) + ", expected a map");
    if (depth_ == 1 && field_ != TrustedSetupJSON::Field::Ignored) {
      return fail("invalid type: " + std::string(kind) + ", expected a sequence of strings for " +
                  current_field_name());
    }
    if (depth_ == 2 && collecting_ != nullptr) {
      return fail("invalid type: " + std::string(kind) + ", expected a string in " +
                  current_field_name());
    }
    return true;
  }

  std::string current_field_name() const {
    return field_ == TrustedSetupJSON::Field::G1Monomial ? "`g1_monomial`" : "`g2_monomial`";
  }

  bool fail(const std::string& what) {
    const size_t offset = static_cast<size_t>(*read_up_to_ - text_.data());
    size_t line = 1;
    size_t line_start = 0;
    for (size_t i = 0; i < offset; ++i) {
      if (text_[i] == '\n') {
        ++line;
        line_start = i + 1;
      }
    }
    fault_ = what + " at line " + std::to_string(line) + ", column " +
             std::to_string(offset - line_start);
    return false;
  }

  std::string_view text_;
  const char* const* read_up_to_;
  // 0 outside the top-level object, 1 inside it, 2 inside one of its values.
  size_t depth_ = 0;
  TrustedSetupJSON::Field field_ = TrustedSetupJSON::Field::Ignored;
  std::vector<std::string>* collecting_ = nullptr;
  bool seen_g1_ = false;
  bool seen_g2_ = false;
  TrustedSetupJSON result_;
  std::string fault_;
};

TrustedSetupJSON parse_trusted_setup_json(std::string_view text) {
  const char* read_up_to = text.data();
  TrustedSetupJSONReader reader(text, &read_up_to);
  bool parsed = false;
  try {
    parsed = nlohmann::json::sax_parse(TrackedIterator(text.data(), &read_up_to),
                                       TrackedIterator(text.data() + text.size(), &read_up_to),
                                       &reader, nlohmann::json::input_format_t::json,
                                       /*strict=*/true);
  } catch (const std::bad_alloc&) {
    throw;  // out of memory, not a malformed text: the entry point's guard says so
  } catch (const std::length_error&) {
    throw;
  } catch (const std::exception& e) {
    lumora::stop(std::string(PARSE_FAILURE) + ": " + e.what());
  }
  if (!parsed) lumora::stop(std::string(PARSE_FAILURE) + ": " + reader.fault());
  return reader.take_result();
}

}  // namespace

TrustedSetup TrustedSetup::from_embedded_json() { return from_json_text(EMBEDDED_TRUSTED_SETUP); }

TrustedSetup TrustedSetup::from_json_text(std::string_view text) {
  TrustedSetupJSON json = parse_trusted_setup_json(text);
  TrustedSetup setup;
  setup.g1_monomial = lumora_serialization::deserialize_hex_g1_points(json.g1_monomial);
  setup.g2_monomial = lumora_serialization::deserialize_hex_g2_points(json.g2_monomial);
  return setup;
}

}  // namespace lumora_trusted_setup
