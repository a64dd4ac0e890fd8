/*
 * Picks the key an arrow press moves to. Left and Right step through the key list by index, while
 * Up and Down compare key centres to find the nearest row in that direction and the key in it
 * closest horizontally.
 */
#include "ui/controls/KeyNavigation.h"

#include <cstdlib>
#include <limits>

namespace {

int CentreX(const CoordKey::Rect& rect) {
    return (rect.left + rect.right) / 2;
}

int CentreY(const CoordKey::Rect& rect) {
    return (rect.top + rect.bottom) / 2;
}

// The vertical distance to the nearest row in the direction, or 0 when there is none.
int NearestRowDistance(const std::vector<CoordKey>& keys, const CoordKey::Rect& from, int sign) {
    int best = std::numeric_limits<int>::max();
    for (const CoordKey& key : keys) {
        const int distance = (CentreY(key.rect) - CentreY(from)) * sign;
        // Keys whose centre lies within half the origin's height count as the same row. With the
        // origin spanning y 0..40 (centre 20), a centre at 30 is skipped and one at 70 gives 50.
        if (distance > (from.bottom - from.top) / 2 && distance < best) {
            best = distance;
        }
    }
    return best == std::numeric_limits<int>::max() ? 0 : best;
}

int VerticalNeighbour(const std::vector<CoordKey>& keys, int from, int sign) {
    const CoordKey::Rect& origin = keys[static_cast<std::size_t>(from)].rect;
    const int row = NearestRowDistance(keys, origin, sign);
    if (row == 0) {
        return from;
    }
    const int tolerance = (origin.bottom - origin.top) / 2;
    int best = from;
    int bestDx = std::numeric_limits<int>::max();
    for (std::size_t i = 0; i < keys.size(); ++i) {
        const int distance = (CentreY(keys[i].rect) - CentreY(origin)) * sign;
        const int dx = std::abs(CentreX(keys[i].rect) - CentreX(origin));
        // Strict < keeps the lowest index on a tie in x; the key that set `row` always qualifies,
        // so `best` always changes.
        if (std::abs(distance - row) <= tolerance && dx < bestDx) {
            best = static_cast<int>(i);
            bestDx = dx;
        }
    }
    return best;
}

}  // namespace

int NeighbourKey(const std::vector<CoordKey>& keys, int from, KeyStep step) {
    const int count = static_cast<int>(keys.size());
    if (count == 0) {
        return -1;
    }
    // An out-of-range start such as -1 lands on the first key.
    if (from < 0 || from >= count) {
        return 0;
    }
    switch (step) {
        case KeyStep::Left:
            // Left and Right stop at the ends of the list rather than wrapping.
            return from > 0 ? from - 1 : from;
        case KeyStep::Right:
            return from + 1 < count ? from + 1 : from;
        case KeyStep::Up:
            return VerticalNeighbour(keys, from, -1);
        case KeyStep::Down:
            return VerticalNeighbour(keys, from, 1);
    }
    return from;
}
