#pragma once

#include <vector>

#include "ui/controls/CoordKey.h"

// Which key of the keyboard picture an arrow key moves to from the key at `from`: Left and Right
// go to the key before and after it in the picture's order (row by row), Up and Down to the
// nearest row above or below and there to the key nearest in x. Answers `from` where there is
// nowhere to go, and the first key when `from` names none.
enum class KeyStep { Left, Right, Up, Down };
int NeighbourKey(const std::vector<CoordKey>& keys, int from, KeyStep step);
