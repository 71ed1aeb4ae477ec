#include "ShareTestSupport.h"

#include <gtest/gtest.h>

namespace
{
// The built VST3 in JUCE's VST3 host: its edit controller must answer the gain-reduction query
// and report the reduction that loud input produced.
TEST (HostedVst3, EditControllerReportsGainReduction)
{
    const auto run = share::runTool ({ SHARE_TESTHOST, "gain-reduction", SHARE_VST3 });
    EXPECT_EQ (run.exitCode, 0u) << run.output;
    EXPECT_TRUE (run.output.contains ("PASS edit controller answers the gain-reduction interface")) << run.output;
    EXPECT_TRUE (run.output.contains ("PASS gain reduction after loud input")) << run.output;
    EXPECT_TRUE (run.output.contains ("PASS unrelated interface is refused")) << run.output;
}
} // namespace
