// The authored value holder: its value is the authored field, read and written at run time.
#include "framework/foundation/values/runtime_distinguishable.h"

#include <gtest/gtest.h>

namespace {
using namespace Kelm::Framework::Values;

TEST(RuntimeDistinguishable, ValueIsTheAuthoredFieldAndTheShownFieldIsNeverTouched) {
    DistinguishableInt holder(7);
    EXPECT_EQ(holder.Value(), 7);
    holder.m_CurrentValue = 99;
    holder.SetValue(3);
    holder.Initialize();
    EXPECT_EQ(holder.m_InitialValue, 3);
    EXPECT_EQ(holder.Value(), 3);
    EXPECT_EQ(holder.m_CurrentValue, 99);

    DistinguishableVector3 vector;
    EXPECT_EQ(vector.Value(), glm::vec3(0.0f));
    vector.SetValue(glm::vec3(1, 2, 3));
    EXPECT_EQ(vector.m_InitialValue, glm::vec3(1, 2, 3));
}

}  // namespace
