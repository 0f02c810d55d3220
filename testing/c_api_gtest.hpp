#pragma once

// The GoogleTest side of testing/c_api.hpp: an inconsistent record fails the
// running test instead of aborting the process.

#include <gtest/gtest.h>

#include <string>

#include "testing/c_api.hpp"

namespace c_api_testing {

// "Ok" or the error message, which it releases. Fails the test if the record
// is inconsistent (Ok with a message, Err without one, any other status).
inline std::string outcome(CResult result) {
  const Record record = read_record(result);
  for (const std::string& problem : record.problems) ADD_FAILURE() << problem;
  return record.text;
}

// For extend(): every call succeeds.
inline void expect_ok(CResult result, const Outputs&, const std::string& what) {
  EXPECT_EQ(outcome(result), "Ok") << what;
}

}  // namespace c_api_testing
