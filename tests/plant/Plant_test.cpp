// The plant: picking the stem nearest to a point, and the press and drag
// actions on it.
#include "plant/Plant.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <utility>
#include <vector>

#include "plant/Stem.h"
#include "plant/World.h"
#include "support/StemTree.h"

namespace {

class PlantTest : public ::testing::Test {
  protected:
    void SetUp() override {
        World::instance().setBounds(32, 16, 0, -16);
        seedRandom(11);
    }
    void TearDown() override { clearPlant(plant); }

  public:
    Stem* addRoot(float x, float y, float angle = 90, float length = 1) {
        Stem* root = makeStem(nullptr, x, y, angle, length);
        plant.addRoot(root);
        return root;
    }

    Plant plant;
};

TEST_F(PlantTest, AnEmptyPlantFindsNothingAndIgnoresThePointer) {
    EXPECT_EQ(plant.findNearest(0, 10), nullptr);
    Stem outside;
    plant.hovered = &outside;
    plant.drag(0, 10, false, false);
    EXPECT_EQ(plant.hovered, nullptr);  // nothing to mark, so the old mark goes

    // A press, a budding and a cutting drag and a step act on nothing.
    plant.press(0, 10, true, false, true);
    plant.drag(0, 10, true, false);
    plant.drag(0, 10, false, true);
    plant.update(0.016f);
    EXPECT_TRUE(plant.roots.empty());
    EXPECT_EQ(plant.hovered, nullptr);

    // And leave nothing behind that hides a root added afterwards.
    Stem* root = addRoot(0, 3.75f);
    EXPECT_EQ(plant.findNearest(0, 10), root);
}

float tipDistanceSq(const Stem* stem, float x, float y) {
    const float dx = x - (stem->x + stem->tipOffsetX());
    const float dy = y - (stem->y + stem->tipOffsetY());
    return dx * dx + dy * dy;
}

// Two tips at the same distance from the search point, which is returned in
// x and y; the first stem listed is the one met first in pre-order.
struct Tie {
    Stem* first;
    Stem* second;
};

TEST_F(PlantTest, TiesGoToTheStemMetFirstInPreorder) {
    struct Case {
        const char* name;
        Tie (*build)(PlantTest& test, Stem* root, float& x, float& y);
    };
    const Case cases[] = {
        {"a parent over its child of length 0",
         [](PlantTest&, Stem* root, float& x, float& y) {
             Stem* parent = makeChild(root, 90, 5);
             x = parent->x + 1;
             y = parent->y + parent->tipOffsetY();
             return Tie{parent, makeChild(parent, 0, 0)};
         }},
        {"an earlier sibling over a later one",
         [](PlantTest&, Stem* root, float& x, float& y) {
             x = 0;
             y = 10;
             Stem* first = makeStem(root, -2, 10, 90, 0);
             return Tie{first, makeStem(root, 2, 10, 90, 0)};
         }},
        {"an earlier child's descendant over a later child",
         [](PlantTest&, Stem* root, float& x, float& y) {
             x = 0;
             y = 10;
             Stem* early = makeStem(root, -5, 10, 90, 0);
             Stem* below = makeStem(early, -2, 10, 90, 0);
             return Tie{below, makeStem(root, 2, 10, 90, 0)};
         }},
        {"an earlier root over a later one",
         [](PlantTest& test, Stem*, float& x, float& y) {
             x = 0;
             y = 10;
             Stem* first = test.addRoot(-3, 10, 90, 0);
             return Tie{first, test.addRoot(3, 10, 90, 0)};
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        clearPlant(plant);
        Stem* root = addRoot(0, 3.75f, 270, 1);  // its tip below, out of the way
        float x = 0;
        float y = 0;
        const Tie tie = c.build(*this, root, x, y);
        ASSERT_EQ(tipDistanceSq(tie.first, x, y), tipDistanceSq(tie.second, x, y));
        EXPECT_EQ(plant.findNearest(x, y), tie.first);

        NearestSearch search{plant.roots.front(), 1.0e9f};
        for (Stem* r : plant.roots) {
            r->searchNearest(search, x, y);
        }
        EXPECT_EQ(search.best, tie.first);
    }
}

TEST_F(PlantTest, APointerOutsideTheWorldPicksAsFromTheNearestBoundPoint) {
    struct Case {
        float x, y;   // outside the world
        int nearest;  // from the clamped point; the raw point is nearer the other
    };
    // Tips: (16, 24) and (24, 40) near the right edge; (-16, 2) and (-30, -6)
    // near the bottom-left corner.
    const Case cases[] = {{40, 30, 0}, {-40, -10, 2}};
    Stem* root = addRoot(0, 3.75f, 270, 1);
    std::vector<Stem*> tips = {makeStem(root, 16, 23.2f, 90, 1), makeStem(root, 24, 39.2f, 90, 1),
                               makeStem(root, -16, 1.2f, 90, 1), makeStem(root, -30, -6.8f, 90, 1)};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "pointer (" << c.x << ", " << c.y << ")");
        Stem* expected = tips[static_cast<std::size_t>(c.nearest)];
        ASSERT_NE(plant.findNearest(c.x, c.y), expected);  // the raw point disagrees
        plant.drag(c.x, c.y, false, false);
        EXPECT_EQ(plant.hovered, expected);
        plant.press(c.x, c.y, true, false, true);
        EXPECT_EQ(expected->state, Budding);
        expected->state = Grown;
    }
}

TEST_F(PlantTest, OnlyALeftPressBudsAndNoPressTouchesTheHoveredStem) {
    struct Case {
        bool leftDown, rightDown, buttonDown;
        bool buds;
    };
    const Case cases[] = {
        {true, false, true, true},   {true, true, true, true},    {false, true, true, false},
        {false, false, true, false}, {true, false, false, false}, {false, false, false, false},
    };
    Stem* root = addRoot(0, 3.75f);
    Stem* target = makeStem(root, 5, 10, 90, 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.leftDown << c.rightDown << c.buttonDown);
        target->state = Grown;
        target->extraShoots = 0;
        plant.hovered = root;
        plant.press(5, 10, c.leftDown, c.rightDown, c.buttonDown);
        EXPECT_EQ(target->state, c.buds ? Budding : Grown);
        EXPECT_EQ(target->extraShoots, c.buds ? 1 : 0);
        EXPECT_EQ(root->state, Grown);
        EXPECT_EQ(plant.hovered, root);
    }
}

TEST_F(PlantTest, DragBudsCutsOrMarksTheNearestStem) {
    enum Effect { Buds, Cuts, Marks };
    struct Case {
        bool leftDown, rightDown;
        Effect effect;
    };
    const Case cases[] = {
        {true, false, Buds}, {true, true, Buds}, {false, true, Cuts}, {false, false, Marks}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "left " << c.leftDown << ", right " << c.rightDown);
        clearPlant(plant);
        Stem* root = addRoot(0, 3.75f);
        Stem* branch = makeChild(root, 90, 2);
        Stem* twig = makeChild(makeChild(branch, 60, 1), 120, 1);
        Stem* other = makeChild(root, 0, 3);
        const float x = branch->x + branch->tipOffsetX();
        const float y = branch->y + branch->tipOffsetY();

        plant.drag(twig->x, twig->y + 5, false, false);  // marks a stem that a cut destroys
        ASSERT_NE(plant.hovered, nullptr);
        plant.drag(x, y, c.leftDown, c.rightDown);

        EXPECT_EQ(plant.hovered, c.effect == Marks ? branch : nullptr);
        EXPECT_EQ(branch->state, c.effect == Buds ? Budding : Grown);
        EXPECT_EQ(branch->children.size(), c.effect == Cuts ? 0u : 1u);
        EXPECT_EQ(root->children.size(), 2u);
        EXPECT_EQ(other->children.size(), 0u);
        EXPECT_TRUE(treeInvariantsHold(plant));
        // The plant steps what is left, and only that.
        plant.update(0.016f);
        EXPECT_EQ(
            preorder(plant.roots).size(),
            c.effect == Cuts ? 3u : 5u + (c.effect == Buds ? branch->children.size() - 1 : 0u));
    }
}

// The keyboard's ring, from tip to tip. Roots standing straight up, each
// 1.25 long, so that its tip is 1 above its base: tips at
//   O (0, 0)      A (3, 0)      B (2, 1.9)    C (1, 1.1)
//   D (0, 4)      E (-2, -2)    F (-3, 0)     Z (0, 0), a stem of no length
// B lies 43.5 degrees above the right, C 47.7 (and 42.3 right of up), E
// exactly 45 from the left and from down. A tip as near as another, in the
// same place as O, is Z, which comes after O in pre-order.
TEST_F(PlantTest, AnArrowTakesTheRingToTheNearestTipWithin45DegreesThatWay) {
    enum { O, A, B, C, D, E, F, Z, None };
    const float tips[][2] = {{0, 0}, {3, 0}, {2, 1.9f}, {1, 1.1f}, {0, 4}, {-2, -2}, {-3, 0}};
    std::vector<Stem*> stems;
    for (const auto& tip : tips) {
        stems.push_back(addRoot(tip[0], tip[1] - 1, 90, 1.25f));
    }
    stems.push_back(addRoot(0, 0, 90, 0));
    struct Case {
        int from;
        float dirX, dirY;
        int to;
    };
    const Case cases[] = {
        {O, 1, 0, B},  {O, 0, 1, C},  {O, -1, 0, E}, {O, 0, -1, E},   {A, -1, 0, C},
        {A, 0, 1, B},  {D, 0, -1, B}, {F, 1, 0, O},  {E, 0, 1, F},    {E, 1, 0, O},
        {B, -1, 0, C}, {Z, 1, 0, B},  {O, 3, 0, B},  {D, 0, 1, None}, {O, 0, 0, None},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << "from " << c.from << " towards (" << c.dirX << ", " << c.dirY << ")");
        EXPECT_EQ(plant.stemToward(*stems[c.from], c.dirX, c.dirY),
                  c.to == None ? nullptr : stems[c.to]);
    }
}

TEST_F(PlantTest, OfTwoTipsAsNearTheArrowTakesTheFirstInPreorder) {
    Stem* from = addRoot(0, 0, 90, 1.25f);   // tip (0, 1)
    Stem* left = addRoot(-1, 1, 90, 1.25f);  // tip (-1, 2)
    Stem* right = addRoot(1, 1, 90, 1.25f);  // tip (1, 2)
    EXPECT_EQ(plant.stemToward(*from, 0, 1), left);
    std::swap(plant.roots[1], plant.roots[2]);
    EXPECT_EQ(plant.stemToward(*from, 0, 1), right);
}

// The keyboard's bud and cut act on the stem given, as a left press and a
// right drag act on the nearest; each cut is a gesture of its own.
TEST_F(PlantTest, AKeyboardCutIsAGestureOfItsOwn) {
    Stem* root = addRoot(0, 3.75f);
    Stem* branch = makeChild(root, 90, 2);
    Stem* twig = makeChild(branch, 60, 1);
    Stem* other = makeChild(root, 0, 3);
    const unsigned long changes = plant.changes;
    plant.budStem(*other);
    EXPECT_EQ(other->state, Budding);
    EXPECT_EQ(other->extraShoots, 1);
    EXPECT_EQ(plant.changes, changes + 1);

    // A right drag's gesture is open: the key's cut does not join it, and a
    // cut after the key's starts another.
    plant.drag(twig->x + twig->tipOffsetX(), twig->y + twig->tipOffsetY(), false, true);
    ASSERT_EQ(plant.cutHistory().gestureCount(), 0u) << "the twig had nothing below";
    const CutHistory::Cut* cut = plant.cutBelow(*branch);
    ASSERT_NE(cut, nullptr);
    EXPECT_EQ(cut->parent, branch);
    EXPECT_EQ(cut->branches, std::vector<Stem*>{twig});
    EXPECT_EQ(plant.cutHistory().gestureCount(), 1u);
    EXPECT_EQ(plant.changes, changes + 3);
    plant.drag(0, 3.75f + 0.8f, false, true);
    EXPECT_EQ(plant.cutHistory().gestureCount(), 2u);
    EXPECT_EQ(preorder(plant.roots), std::vector<Stem*>{root});
    // Nothing below: no cut, no change, nothing to undo for it.
    const unsigned long before = plant.changes;
    EXPECT_EQ(plant.cutBelow(*root), nullptr);
    EXPECT_EQ(plant.changes, before);
    EXPECT_EQ(plant.cutHistory().gestureCount(), 2u);
    plant.undoCut();
    EXPECT_EQ(preorder(plant.roots), (std::vector<Stem*>{root, branch, other}));
    plant.undoCut();
    EXPECT_EQ(preorder(plant.roots), (std::vector<Stem*>{root, branch, twig, other}));
    EXPECT_TRUE(treeInvariantsHold(plant));
}

TEST_F(PlantTest, ARightDragAtTheRootLeavesTheRootAlone) {
    Stem* root = addRoot(0, 3.75f);
    makeChild(makeChild(root, 80, 1), 100, 1);
    makeChild(root, 20, 1);
    plant.drag(0, 3.75f + 0.8f, false, true);
    EXPECT_EQ(preorder(plant.roots), std::vector<Stem*>{root});
    EXPECT_EQ(root->height, 0);
    plant.update(0.016f);
    EXPECT_EQ(root->age, 0.016f);
}

TEST_F(PlantTest, PlainMovementMarksTheNearestStemHoweverFar) {
    Stem* root = addRoot(0, 3.75f);
    Stem* right = makeChild(root, 0, 2);
    plant.drag(-16, 32, false, false);
    EXPECT_EQ(plant.hovered, root);
    plant.drag(16, 32, false, false);
    EXPECT_EQ(plant.hovered, right);
}

void clampToWorld(float& x, float& y) {
    const World& world = World::instance();
    x = std::min(std::max(x, static_cast<float>(world.left)), static_cast<float>(world.right));
    y = std::min(std::max(y, static_cast<float>(world.bottom)), static_cast<float>(world.top));
}

// The stem nearest to a point inside the world, found by the tree walk from
// each root.
Stem* walkNearest(const Plant& plant, float x, float y) {
    NearestSearch search{plant.roots.front(), 1.0e9f};
    for (Stem* root : plant.roots) {
        root->searchNearest(search, x, y);
    }
    return search.best;
}

// One frame of a plant as seen from outside: which stem a left drag picked
// and every stem's fields, in pre-order.
struct Frame {
    std::size_t picked = 0;
    std::vector<float> fields;
};

// Grows a plant of two roots for a few hundred frames with drags, cuts and
// buds in between, all chosen from one seed. With treeWalk the stems are
// stepped and picked by the tree walk from each root; otherwise by the plant.
std::vector<Frame> simulate(Plant& plant, bool treeWalk) {
    std::srand(4321);
    for (float x : {0.0f, 6.0f}) {
        Stem* root = new Stem();
        root->attach(nullptr, 0);
        root->x = x;
        root->y = 3.75f;
        plant.addRoot(root);
    }
    std::vector<Frame> frames;
    for (int frame = 0; frame < 300; ++frame) {
        std::srand(static_cast<unsigned>(frame) * 7919u);
        const unsigned action = static_cast<unsigned>(std::rand());
        const std::vector<Stem*> stems = preorder(plant.roots);
        const std::size_t pick = action / 8 % stems.size();
        Frame record;
        // Cuts keep the plant from growing without end.
        switch (stems.size() > 1500 ? 2 : action % 8) {
            case 0:  // a left drag at a stem's tip
            case 1: {
                float x = stems[pick]->x + stems[pick]->tipOffsetX();
                float y = stems[pick]->y + stems[pick]->tipOffsetY();
                clampToWorld(x, y);
                Stem* nearest = treeWalk ? walkNearest(plant, x, y) : plant.findNearest(x, y);
                record.picked = indexOf(stems, nearest);
                if (treeWalk) {
                    nearest->bud();
                } else {
                    plant.drag(x, y, true, false);
                }
                break;
            }
            case 2: {  // a right drag at a stem's base
                float x = stems[pick]->x;
                float y = stems[pick]->y;
                clampToWorld(x, y);
                if (treeWalk) {
                    walkNearest(plant, x, y)->prune();
                } else {
                    plant.drag(x, y, false, true);
                }
                break;
            }
            case 3:  // changes made straight on the tree
                stems[pick]->prune();
                stems[pick]->bud();
                break;
            case 4:  // many stems budding in one frame draw in pre-order
                if (stems.size() < 100) {
                    for (Stem* stem : stems) {
                        stem->bud();
                    }
                }
                break;
            default:
                break;
        }
        const float dt = 0.01f + static_cast<float>(action % 5) * 0.02f;
        if (treeWalk) {
            for (Stem* root : plant.roots) {
                root->update(dt);
            }
        } else {
            plant.update(dt);
        }
        for (const Stem* stem : preorder(plant.roots)) {
            record.fields.insert(
                record.fields.end(),
                {stem->x, stem->y, stem->angle, stem->sway, stem->length, stem->width, stem->age,
                 static_cast<float>(stem->state), static_cast<float>(stem->height),
                 static_cast<float>(stem->children.size())});
        }
        frames.push_back(record);
        if (!treeInvariantsHold(plant)) {
            ADD_FAILURE() << "frame " << frame << ": " << treeInvariantsHold(plant).message();
            break;
        }
    }
    return frames;
}

// The plant steps and picks its stems through a list of its own; it must act
// exactly as the tree walk does, through budding, cuts and changes made
// straight on the stems.
TEST_F(PlantTest, StepsAndPicksExactlyAsTheTreeWalk) {
    std::vector<Frame> walked;
    {
        Plant reference;
        walked = simulate(reference, true);
        clearPlant(reference);
    }
    const std::vector<Frame> stepped = simulate(plant, false);
    ASSERT_EQ(stepped.size(), walked.size());
    for (std::size_t i = 0; i < walked.size(); ++i) {
        ASSERT_EQ(stepped[i].picked, walked[i].picked) << "frame " << i;
        ASSERT_EQ(stepped[i].fields, walked[i].fields) << "frame " << i;
    }
    EXPECT_GT(walked.back().fields.size() / 10, 200u);
}

// Every value a stem holds, root by root in pre-order, with its place in the
// tree: what tidying memory must leave as it was.
std::vector<float> everyValue(const Plant& plant) {
    std::vector<float> values;
    for (const Stem* stem : preorder(plant.roots)) {
        values.insert(values.end(),
                      {stem->growthSeed, stem->x, stem->y, stem->angle, stem->sway, stem->length,
                       stem->width, stem->age, stem->stateTime, static_cast<float>(stem->state),
                       static_cast<float>(stem->extraShoots), static_cast<float>(stem->depth),
                       static_cast<float>(stem->height), static_cast<float>(stem->children.size()),
                       stem->tipOffsetX(), stem->tipOffsetY()});
    }
    return values;
}

// Index in pre-order, or -1 for a stem not in the plant.
long placeOf(const Plant& plant, const Stem* stem) {
    const std::vector<Stem*> stems = preorder(plant.roots);
    const auto found = std::find(stems.begin(), stems.end(), stem);
    return found == stems.end() ? -1 : static_cast<long>(found - stems.begin());
}

// Grows a plant by its own budding and bud requests to at least size stems.
// The same every time.
void growTo(Plant& plant, std::size_t size) {
    seedRandom(77);
    plantFirstRoot(plant);
    growByBudding(plant, size, 20);
}

// A plant grown past the size at which it is tidied, with two cuts in one
// gesture: below a stem, then below its parent, so that the first cut's stem
// is no longer in the plant; and the ring on a stem. The same every time.
void growCutPlant(Plant& plant) {
    growTo(plant, Plant::kTidyLeast + Plant::kTidyLeast / 4);
    const std::vector<Stem*> stems = preorder(plant.roots);
    Stem* twig = nullptr;
    for (std::size_t i = stems.size() / 2; twig == nullptr; ++i) {
        Stem* stem = stems[i % stems.size()];
        if (!stem->children.empty() && stem->parent != nullptr) {
            twig = stem;
        }
    }
    Stem* parent = twig->parent;
    plant.drag(twig->x + twig->tipOffsetX(), twig->y + twig->tipOffsetY(), false, true);
    plant.drag(parent->x + parent->tipOffsetX(), parent->y + parent->tipOffsetY(), false, true);
    plant.endCut();
    plant.hovered = stems[stems.size() / 3];
}

// A big plant's stems move to new memory in pre-order, now and then; the
// plant must go on exactly as one that never moved, its ring and undo too.
TEST_F(PlantTest, TidyingMemoryMovesTheStemsAndChangesNothingElse) {
    Plant still;
    growCutPlant(still);
    growCutPlant(plant);
    ASSERT_EQ(plant.cutHistory().gestureCount(), 1u);
    const std::vector<Stem*> before = preorder(plant.roots);
    const long ringAt = placeOf(plant, plant.hovered);
    ASSERT_GE(ringAt, 0);

    ASSERT_TRUE(plant.tidyMemory());
    const std::vector<Stem*> after = preorder(plant.roots);
    ASSERT_EQ(after.size(), before.size());
    const std::vector<Stem*> old(before.begin(), before.end());
    for (const Stem* stem : after) {
        ASSERT_EQ(std::find(old.begin(), old.end(), stem), old.end())
            << "a stem stayed where it was";
    }
    EXPECT_TRUE(treeInvariantsHold(plant));
    EXPECT_EQ(everyValue(plant), everyValue(still));
    EXPECT_EQ(placeOf(plant, plant.hovered), ringAt);
    EXPECT_FALSE(plant.tidyMemory()) << "nothing budded since";

    // The undo, which hangs the parent's branches back and then the first
    // cut's on the stem among them, and frames with budding after it.
    for (Plant* each : {&still, &plant}) {
        ASSERT_NE(each->undoCut(), 0u);
        seedRandom(5);
        std::vector<Stem*> stems = preorder(each->roots);
        for (int frame = 0; frame < 60; ++frame) {
            stems[static_cast<std::size_t>(std::rand()) % stems.size()]->bud();
            each->update(1.0f / 60);
        }
    }
    EXPECT_TRUE(treeInvariantsHold(plant));
    EXPECT_EQ(everyValue(plant), everyValue(still));
    EXPECT_EQ(placeOf(plant, plant.hovered), placeOf(still, still.hovered));
    EXPECT_EQ(placeOf(plant, plant.findNearest(0, 12)), placeOf(still, still.findNearest(0, 12)));
    clearPlant(still);
}

// A plant smaller than that stays where it is, however much it budded.
TEST_F(PlantTest, TidyingMemoryLeavesASmallPlantAlone) {
    growTo(plant, Plant::kTidyLeast / 2);
    const std::vector<Stem*> stems = preorder(plant.roots);
    ASSERT_LT(stems.size(), Plant::kTidyLeast);
    EXPECT_FALSE(plant.tidyMemory());
    EXPECT_EQ(preorder(plant.roots), stems);
}

}  // namespace
