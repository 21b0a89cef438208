#pragma once
// A box compared as one row, minimum x, y, z then maximum x, y, z, so that a
// failure prints all six.

#include <gtest/gtest.h>

#include <array>
#include <string>

#include "util/AxisAlignedBox.h"

inline void ExpectBox(const AxisAlignedBox& box, const std::array<float, 6>& want, const std::string& what)
{
    const std::array<float, 6> got{box.min.x, box.min.y, box.min.z, box.max.x, box.max.y, box.max.z};
    EXPECT_EQ(got, want) << what;
}
