// Inputs of the index list's fuzz target kept in tests/data/index: findings
// once fixed, and the damaged streams and bookmark lists the list was made
// to withstand.
#include <gtest/gtest.h>

#include "index_exercise.h"
#include "index_test_support.h"

namespace {

using Replay = indextest::ListTest;

TEST_F(Replay, IndexFuzzInputs) {
  auto inputs = fuzzexercise::KeptInputs(std::string(LUMORA_SOURCE_DIR) + "/tests/data/index");
  ASSERT_FALSE(inputs.empty());
  for (const auto& [name, data] : inputs) {
    SCOPED_TRACE(name);
    EXPECT_TRUE(indexexercise::Exercise(data.data(), data.size()));
  }
}

}  // namespace
