// Cutting with the mouse's right button and u putting the cut back: a drag
// from the root's base cuts all but the root, what it took falls away for
// the fall's time, the view holds still though the root's base lies in the
// bottom edge band, and undo brings the branches back.
#include <gtest/gtest.h>

#include <ostream>

#include "app/played/Played.h"
#include "render/FallingBranches.h"

using namespace played;

namespace {

// Frames of 20 ms: the fall lasts kFallTime, two frames short of it the
// branch is still there and two frames after it, gone.
constexpr int kFrameMs = 20;
const int kFallFrames = static_cast<int>(FallingBranches::kFallTime * 1000 / kFrameMs);

struct CutWay {
    const char* name;
    bool zoomedIn;       // to a half extent of 3, scrolled down to the root
    bool leftDragFirst;  // buds with a left drag, then cuts
};
void PrintTo(const CutWay& way, std::ostream* out) {
    *out << way.name;
}

class CutByMouse : public ::testing::TestWithParam<CutWay> {};

TEST_P(CutByMouse, ARightDragFromTheRootsBaseCutsAllButTheRootWhichThenStandsStill) {
    const CutWay way = GetParam();
    GameProcess game;
    START_GAME(game);
    Json now = playGarden(game, "young");
    if (way.zoomedIn) {
        now = zoomUntil(game, 's', 3);
        ASSERT_LE(now["camera"]["halfExtent"].number(), 3) << "s did not zoom in";
        now = scrollToEdge(game, Side::Bottom);
        ASSERT_TRUE(meetsWorldEdge(now, Side::Bottom))
            << "the view did not scroll down to the root";
        now = game.step(1);
    }
    if (way.leftDragFirst) {
        const Pixel tip = pixelOf(now, now["plant"]["root"]["x"].number(),
                                  now["plant"]["bounds"]["top"].number());
        game.move(tip.x, tip.y);
        game.press(kLeft, tip.x, tip.y);
        for (int i = 1; i <= 5; ++i) {
            game.drag(tip.x + i % 2, tip.y - 2 * i);
            now = game.step(1);
        }
        game.release(kLeft, tip.x, tip.y - 10);
        now = game.step(1);
    }
    const Json before = now;
    ASSERT_GT(before["plant"]["stems"].integer(), 1) << "nothing to cut";

    cutFromRootBase(game, before);
    Json cut = game.step(1);
    EXPECT_EQ(cut["plant"]["stems"].integer(), 1) << "the right drag did not cut all but the root";
    EXPECT_EQ(cut["plant"]["root"]["x"].number(), before["plant"]["root"]["x"].number())
        << "the root moved with the cut";
    EXPECT_EQ(cut["plant"]["root"]["y"].number(), before["plant"]["root"]["y"].number())
        << "the root moved with the cut";
    EXPECT_GE(cut["falling"]["pieces"].integer(), 1) << "nothing that was cut falls away";
    EXPECT_EQ(cut["ring"]["by"].string(), "none") << "a ring shows during the right drag";
    EXPECT_EQ(cut["camera"]["scrollY"].number(), 0) << "the right drag scrolls the view";

    // Held on through the fall: the view stays, nothing grows back.
    for (int frame = 2; frame < kFallFrames - 2; ++frame) {
        cut = game.step(1, kFrameMs);
    }
    EXPECT_GE(cut["falling"]["pieces"].integer(), 1)
        << "the cut branch was gone before its fall's time";
    EXPECT_EQ(cut["camera"]["x"].number(), before["camera"]["x"].number())
        << "the view moved during the right drag";
    EXPECT_EQ(cut["camera"]["y"].number(), before["camera"]["y"].number())
        << "the view moved during the right drag";
    const Pixel end = aboveRootBase(before);
    game.release(kRight, end.x, end.y - 2);
    cut = game.step(4, kFrameMs);
    EXPECT_EQ(cut["falling"]["pieces"].integer(), 0)
        << "the cut branch had not fallen away after its fall's time";
    EXPECT_EQ(cut["undo"].integer(), 1) << "the cut is not one gesture for u to take back";

    // The lone root neither sways nor buds: it stands still.
    const Json later = game.step(50, kFrameMs);
    EXPECT_EQ(later["plant"]["stems"].integer(), 1)
        << "the root does not stand alone after the cut";
    EXPECT_EQ(later["plant"]["root"]["angle"].number(), cut["plant"]["root"]["angle"].number())
        << "the lone root sways";
}

INSTANTIATE_TEST_SUITE_P(Cutting, CutByMouse,
                         ::testing::Values(CutWay{"AtTheStartView", false, false},
                                           CutWay{"ZoomedIn", true, false},
                                           CutWay{"RightAfterALeftDrag", false, true}),
                         [](const ::testing::TestParamInfo<CutWay>& info) {
                             return std::string(info.param.name);
                         });

// u puts the last cut back whole, at once or after frames of play; its
// branches stop falling.
class UndoAfter : public ::testing::TestWithParam<int> {};

TEST_P(UndoAfter, UPutsTheCutBranchBack) {
    const int frames = GetParam();
    GameProcess game;
    START_GAME(game);
    const Json before = playGarden(game, "young");
    ASSERT_GT(before["plant"]["stems"].integer(), 1);
    const Pixel at = cutFromRootBase(game, before);
    game.release(kRight, at.x, at.y - 2);
    const Json cut = game.step(frames);
    ASSERT_EQ(cut["plant"]["stems"].integer(), 1) << "the right drag did not cut";
    ASSERT_EQ(cut["undo"].integer(), 1);

    game.key('u');
    const Json undone = game.state();
    EXPECT_EQ(undone["plant"]["stems"].integer(), before["plant"]["stems"].integer())
        << "u did not put every cut stem back";
    EXPECT_EQ(undone["plant"]["height"].integer(), before["plant"]["height"].integer())
        << "u did not put the cut branch back as it stood";
    if (frames == 0) {
        EXPECT_EQ(undone["plant"]["checksum"].string(), before["plant"]["checksum"].string())
            << "the plant put back is not the plant before the cut, stem for stem";
    }
    EXPECT_EQ(undone["falling"]["pieces"].integer(), 0) << "the branch put back still falls";
    EXPECT_EQ(undone["undo"].integer(), 0) << "the cut taken back can be taken back again";
}

INSTANTIATE_TEST_SUITE_P(Cutting, UndoAfter, ::testing::Values(0, 10),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return info.param == 0 ? std::string("NoFrame")
                                                    : std::to_string(info.param) + "Frames";
                         });

}  // namespace
