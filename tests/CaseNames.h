#pragma once

#include <gtest/gtest.h>

#include <string>

namespace test
{
// Names each case of a parameterised suite after the `name` member of its parameter.
struct NameOfCase
{
    template <typename Case>
    std::string operator() (const testing::TestParamInfo<Case>& testCase) const
    {
        return testCase.param.name;
    }
};
} // namespace test
