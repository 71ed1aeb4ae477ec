#pragma once

#include "MoveRig.h"

#include <vector>

namespace test::clicks
{
// Every move of a setting that a user, a host's automation or a recall makes while a note sounds:
// each row a setting moved and moved back (or a recall made and undone) on the tone. Rows about
// harmonics and drive come twice, on the sine and on the plucked line.
std::vector<Row> moveTable();
} // namespace test::clicks
