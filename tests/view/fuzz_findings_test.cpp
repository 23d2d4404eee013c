// Inputs the layout fuzz target once failed on, kept in tests/data/view.
#include <gtest/gtest.h>

#include "layout_exercise.h"
#include "view_test_support.h"

namespace {

class FuzzFindings : public viewtest::ViewTest {};

TEST_F(FuzzFindings, Replay) {
  auto inputs = fuzzexercise::KeptInputs(std::string(LUMORA_SOURCE_DIR) + "/tests/data/view");
  ASSERT_FALSE(inputs.empty());
  for (const auto& [name, data] : inputs) {
    SCOPED_TRACE(name);
    EXPECT_TRUE(layoutexercise::Exercise(data.data(), data.size()));
  }
}

}  // namespace
