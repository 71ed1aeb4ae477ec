/*
 * Checks how a frequency is written in the compact and full forms, from a table of inputs and
 * exact texts.
 */
#include "eqgraph/FrequencyText.h"

#include <gtest/gtest.h>

namespace
{
struct TextCase
{
    double hz;
    qm::FrequencyForm form;
    const char* text;
};
} // namespace

TEST (FrequencyText, WholeHertzBelowOneKilohertzAndKilohertzFromThere)
{
    using qm::FrequencyForm;
    // The unit is chosen before rounding: 999.6 is below 1000, so it stays in hertz and reads
    // "1000 Hz". Compact kilohertz keep one decimal, full ones two.
    const TextCase cases[] = {
        { 250.4, FrequencyForm::compact, "250 Hz" },   { 999.0, FrequencyForm::compact, "999 Hz" },
        { 1000.0, FrequencyForm::compact, "1.0 k" },   { 1240.0, FrequencyForm::compact, "1.2 k" },
        { 20000.0, FrequencyForm::compact, "20.0 k" }, { 250.4, FrequencyForm::full, "250 Hz" },
        { 999.6, FrequencyForm::full, "1000 Hz" },     { 1000.0, FrequencyForm::full, "1.00 kHz" },
        { 1250.0, FrequencyForm::full, "1.25 kHz" },   { 20000.0, FrequencyForm::full, "20.00 kHz" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (qm::frequencyText (c.hz, c.form), c.text) << c.hz;
}
