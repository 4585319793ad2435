// The desktop draws its batches one way: vertex arrays on the fixed pipeline.
#include "tests/web/PictureWays.h"

const std::vector<PictureWay>& pictureWays() {
    static const std::vector<PictureWay> ways = {{"desktop", [] {}}};
    return ways;
}
