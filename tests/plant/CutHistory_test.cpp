// Cuts taken back: a right drag's cuts kept whole, and undo putting them back
// exactly where and as they were, checked on the bytes the garden would save.
#include "plant/CutHistory.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <vector>

#include "plant/GardenFile.h"
#include "plant/Plant.h"
#include "plant/Stem.h"
#include "plant/StemList.h"
#include "plant/World.h"
#include "support/StemTree.h"

namespace {

using Bytes = std::vector<uint8_t>;

class CutUndoTest : public ::testing::Test {
  protected:
    void SetUp() override {
        World::instance().setBounds(32, 16, 0, -16);
        grow(600);
    }
    void TearDown() override { clearPlant(plant); }

  public:
    // A plant of at least target stems grown by the game's own budding, with
    // bud requests on stems picked at random; the same plant on every run.
    void grow(std::size_t target) {
        seedRandom(29);
        plantFirstRoot(plant);
        growByBudding(plant, target, 10);
    }

    Bytes saved() const { return encodeGarden(plant.roots); }

    // A right drag over the stem's tip, which must be the tip nearest there.
    const CutHistory::Cut* cutBelow(Stem* stem) {
        const float x = stem->x + stem->tipOffsetX();
        const float y = stem->y + stem->tipOffsetY();
        EXPECT_EQ(plant.findNearest(x, y), stem) << "the stem is not the one found at its tip";
        return plant.drag(x, y, false, true);
    }

    // The first stem in pre-order that the test holds and that a drag over
    // its tip finds, or null.
    Stem* first(const std::function<bool(const Stem&)>& test) {
        for (Stem* stem : preorder(plant.roots)) {
            if (test(*stem) && reachable(*stem)) {
                return stem;
            }
        }
        return nullptr;
    }

    bool reachable(const Stem& stem) {
        const World& world = World::instance();
        const float x = stem.x + stem.tipOffsetX();
        const float y = stem.y + stem.tipOffsetY();
        return x > world.left && x < world.right && y > world.bottom && y < world.top &&
               plant.findNearest(x, y) == &stem;
    }

    // The stem list walks what the plant holds, in pre-order.
    ::testing::AssertionResult listMatchesTree() {
        const std::vector<StemList::Entry>& entries = plant.stemList().entries();
        const std::vector<Stem*> stems = preorder(plant.roots);
        if (entries.size() != stems.size()) {
            return ::testing::AssertionFailure()
                   << entries.size() << " listed, " << stems.size() << " in the tree";
        }
        for (std::size_t i = 0; i < stems.size(); ++i) {
            if (entries[i].stem != stems[i]) {
                return ::testing::AssertionFailure() << "entry " << i << " differs";
            }
        }
        return ::testing::AssertionSuccess();
    }

    Plant plant;
};

bool isAncestor(const Stem* ancestor, const Stem* stem) {
    for (const Stem* s = stem->parent; s != nullptr; s = s->parent) {
        if (s == ancestor) {
            return true;
        }
    }
    return false;
}

std::size_t stemsBelow(Stem& stem) {
    return preorder({&stem}).size() - 1;
}

TEST_F(CutUndoTest, ACutTakenBackSavesTheSameBytesAsBeforeIt) {
    struct Case {
        const char* name;
        Stem* (*pick)(CutUndoTest& test);
    };
    const Case cases[] = {
        {"a leaf",
         [](CutUndoTest& t) {
             return t.first([](const Stem& s) {
                 return s.children.size() == 1 && s.children[0]->children.empty();
             });
         }},
        {"a branch from the middle",
         [](CutUndoTest& t) {
             const int deepest = t.plant.roots[0]->height;
             return t.first([deepest](const Stem& s) {
                 return s.depth >= deepest / 3 && s.height >= 3 && s.children.size() >= 2;
             });
         }},
        {"the root's child",
         [](CutUndoTest& t) {
             return t.first([](const Stem& s) { return s.depth == 1 && s.height >= 2; });
         }},
        {"the root", [](CutUndoTest& t) { return t.plant.roots[0]; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        clearPlant(plant);
        grow(600);
        Stem* target = c.pick(*this);
        ASSERT_NE(target, nullptr);
        const std::vector<Stem*> children = target->children;
        const Stem* parent = target->parent;
        const std::size_t below = stemsBelow(*target);
        const std::size_t stems = preorder(plant.roots).size();
        const Bytes before = saved();
        const unsigned long changes = plant.changes;

        const CutHistory::Cut* cut = cutBelow(target);
        ASSERT_NE(cut, nullptr);
        EXPECT_EQ(cut->parent, target);
        EXPECT_EQ(cut->branches, children);
        EXPECT_EQ(preorder(plant.roots).size(), stems - below);
        EXPECT_NE(saved(), before);
        EXPECT_TRUE(plant.canUndo());
        plant.endCut();

        EXPECT_NE(plant.undoCut(), 0u);
        EXPECT_EQ(saved(), before);
        EXPECT_EQ(target->children, children);
        EXPECT_EQ(target->parent, parent);
        EXPECT_TRUE(treeInvariantsHold(plant));
        EXPECT_TRUE(listMatchesTree());
        EXPECT_EQ(plant.changes, changes + 2);  // the cut and its undo: both are saved
        EXPECT_FALSE(plant.canUndo());
    }
}

// Three branches apart, then one that held the first: a drag that cuts a
// stem's parent after the stem's own branches.
TEST_F(CutUndoTest, OneDragThatCutSeveralBranchesIsTakenBackWhole) {
    std::vector<Stem*> targets;
    for (int i = 0; i < 3; ++i) {
        targets.push_back(first([&targets](const Stem& s) {
            if (s.height != 1) {
                return false;
            }
            for (const Stem* t : targets) {
                if (t == &s || isAncestor(t, &s) || isAncestor(&s, t)) {
                    return false;
                }
            }
            return true;
        }));
        ASSERT_NE(targets.back(), nullptr);
    }
    Stem* holder = targets[0]->parent->parent;
    ASSERT_NE(holder, nullptr);
    ASSERT_TRUE(reachable(*holder));
    targets.push_back(holder);
    const Bytes before = saved();

    for (Stem* target : targets) {
        ASSERT_NE(cutBelow(target), nullptr);
    }
    plant.endCut();
    EXPECT_EQ(plant.cutHistory().gestureCount(), 1u);
    const Bytes after = saved();

    EXPECT_NE(plant.undoCut(), 0u);
    EXPECT_EQ(saved(), before);
    EXPECT_TRUE(treeInvariantsHold(plant));
    EXPECT_TRUE(listMatchesTree());
    EXPECT_EQ(plant.undoCut(), 0u);  // nothing is left to take back
    EXPECT_EQ(saved(), before);
    EXPECT_NE(after, before);
}

TEST_F(CutUndoTest, UndoAfterUndoTakesBackTheGesturesNewestFirst) {
    std::vector<Bytes> before;
    std::vector<uint64_t> gestures;
    for (int i = 0; i < 3; ++i) {
        // Stems whose children are all leaves; each cut leaves it with none.
        Stem* target = first([](const Stem& s) { return s.height == 1; });
        ASSERT_NE(target, nullptr);
        before.push_back(saved());
        const CutHistory::Cut* cut = cutBelow(target);
        ASSERT_NE(cut, nullptr);
        gestures.push_back(cut->gesture);
        plant.endCut();
    }
    for (int i = 2; i >= 0; --i) {
        EXPECT_EQ(plant.undoCut(), gestures[static_cast<std::size_t>(i)]);
        EXPECT_EQ(saved(), before[static_cast<std::size_t>(i)]) << "undo of gesture " << i;
    }
    EXPECT_EQ(plant.undoCut(), 0u);
    EXPECT_EQ(saved(), before[0]);
    EXPECT_TRUE(listMatchesTree());
}

// The parent of the first cut's branches is itself taken by the second cut;
// undoing that one first brings the parent back for the first.
TEST_F(CutUndoTest, ABranchWhoseParentALaterCutTookComesBackOnceThatCutIsUndone) {
    Stem* twig = first([](const Stem& s) { return s.depth >= 3 && s.height >= 1; });
    ASSERT_NE(twig, nullptr);
    Stem* above = twig->parent->parent;
    ASSERT_TRUE(reachable(*above));
    const Bytes original = saved();

    ASSERT_NE(cutBelow(twig), nullptr);
    plant.endCut();
    const Bytes afterFirst = saved();
    ASSERT_NE(cutBelow(above), nullptr);
    plant.endCut();
    const std::vector<Stem*> left = preorder(plant.roots);
    ASSERT_EQ(indexOf(left, twig), left.size()) << "the second cut left the first's parent";

    plant.undoCut();
    EXPECT_EQ(saved(), afterFirst);
    EXPECT_TRUE(twig->children.empty());
    plant.undoCut();
    EXPECT_EQ(saved(), original);
    EXPECT_TRUE(treeInvariantsHold(plant));
    EXPECT_TRUE(listMatchesTree());
}

TEST_F(CutUndoTest, OnlyTheLastTwentyCutsCanBeTakenBack) {
    // Stems whose children are all leaves: none holds another.
    std::vector<Stem*> targets;
    for (Stem* stem : preorder(plant.roots)) {
        if (stem->height == 1 && reachable(*stem)) {
            targets.push_back(stem);
        }
    }
    const std::size_t cuts = CutHistory::kMaxGestures + 1;
    ASSERT_GE(targets.size(), cuts);
    std::vector<Bytes> before;
    for (std::size_t i = 0; i < cuts; ++i) {
        before.push_back(saved());
        ASSERT_NE(cutBelow(targets[i]), nullptr);
        plant.endCut();
    }
    EXPECT_EQ(plant.cutHistory().gestureCount(), CutHistory::kMaxGestures);
    for (std::size_t i = cuts - 1; i >= 1; --i) {
        ASSERT_NE(plant.undoCut(), 0u) << "undo of cut " << i;
        EXPECT_EQ(saved(), before[i]) << "undo of cut " << i;
    }
    // The first cut is gone for good.
    EXPECT_FALSE(plant.canUndo());
    EXPECT_EQ(plant.undoCut(), 0u);
    EXPECT_EQ(saved(), before[1]);
    EXPECT_TRUE(targets[0]->children.empty());
    EXPECT_TRUE(listMatchesTree());
}

// Cut, the stem buds anew and grows for a while, then the undo: the old
// branches come back first among its children, the new shoots after them.
TEST_F(CutUndoTest, BranchesComeBackBeforeTheShootsBuddedSinceTheCut) {
    Stem* target = first([](const Stem& s) { return s.height >= 2 && s.children.size() >= 2; });
    ASSERT_NE(target, nullptr);
    const std::vector<Stem*> old = target->children;
    ASSERT_NE(cutBelow(target), nullptr);
    plant.endCut();
    target->bud();
    for (int frame = 0; frame < 30; ++frame) {
        plant.update(1.0f / 60);
    }
    const std::vector<Stem*> shoots = target->children;
    ASSERT_FALSE(shoots.empty());

    plant.undoCut();
    std::vector<Stem*> expected = old;
    expected.insert(expected.end(), shoots.begin(), shoots.end());
    EXPECT_EQ(target->children, expected);
    plant.update(1.0f / 60);  // bases follow the parent's tip again
    EXPECT_TRUE(treeInvariantsHold(plant));
    EXPECT_TRUE(listMatchesTree());
}

// A right drag over a stem with nothing below it keeps nothing to undo, and
// a new garden forgets the cuts of the old one.
TEST_F(CutUndoTest, NothingToUndoAfterAnEmptyCutOrANewGarden) {
    Stem* leaf = first([](const Stem& s) { return s.children.empty(); });
    ASSERT_NE(leaf, nullptr);
    const Bytes before = saved();
    EXPECT_EQ(cutBelow(leaf), nullptr);
    EXPECT_FALSE(plant.canUndo());
    EXPECT_EQ(plant.undoCut(), 0u);
    EXPECT_EQ(saved(), before);

    ASSERT_NE(cutBelow(plant.roots[0]), nullptr);
    EXPECT_TRUE(plant.canUndo());
    Stem* root = new Stem();
    root->attach(nullptr, 0);
    plant.replaceRoots({root});
    EXPECT_FALSE(plant.canUndo());
    EXPECT_EQ(plant.undoCut(), 0u);
}

// A chain of grown stems hanging from parent, built from its far end so
// that each add is cheap.
void hangChain(Stem* parent, int count) {
    std::vector<Stem*> stems;
    for (int i = 0; i < count; ++i) {
        Stem* stem = new Stem(0.5f);
        stem->state = Grown;
        stems.push_back(stem);
    }
    for (int i = count - 1; i > 0; --i) {
        Stem* stem = stems[static_cast<std::size_t>(i)];
        stem->attach(stems[static_cast<std::size_t>(i) - 1], parent->depth + 1 + i);
        stems[static_cast<std::size_t>(i) - 1]->addChild(stem);
    }
    stems[0]->attach(parent, parent->depth + 1);
    parent->addChild(stems[0]);
}

// Two cuts each over half the memory bound: the older is dropped. The newest
// is kept whatever its size.
TEST(CutHistoryMemory, OlderCutsAreDroppedBeyondTheMemoryBound) {
    World::instance().setBounds(32, 16, 0, -16);
    Plant plant;
    Stem* root = makeStem(nullptr, 0, 3.75f, 90, 1);
    plant.addRoot(root);
    Stem* left = makeChild(root, 150, 1);
    Stem* right = makeChild(root, 30, 1);
    constexpr int kChain = 130000;
    hangChain(left, kChain);
    hangChain(right, kChain);

    plant.drag(left->x + left->tipOffsetX(), left->y + left->tipOffsetY(), false, true);
    plant.endCut();
    const std::size_t one = plant.cutHistory().bytes();
    ASSERT_GT(one, CutHistory::kMaxBytes / 2) << "a chain too short to test the bound";
    ASSERT_LE(one, CutHistory::kMaxBytes);
    plant.drag(right->x + right->tipOffsetX(), right->y + right->tipOffsetY(), false, true);
    plant.endCut();
    EXPECT_EQ(plant.cutHistory().gestureCount(), 1u);
    EXPECT_LE(plant.cutHistory().bytes(), CutHistory::kMaxBytes);

    EXPECT_NE(plant.undoCut(), 0u);
    EXPECT_EQ(right->height, kChain);
    EXPECT_EQ(plant.undoCut(), 0u);
    EXPECT_TRUE(left->children.empty());

    // Both chains in one cut, past the bound: kept, the only gesture.
    hangChain(left, kChain);
    plant.drag(root->x + root->tipOffsetX(), root->y + root->tipOffsetY(), false, true);
    plant.endCut();
    EXPECT_GT(plant.cutHistory().bytes(), CutHistory::kMaxBytes);
    EXPECT_NE(plant.undoCut(), 0u);
    EXPECT_EQ(root->height, kChain + 1);
    clearPlant(plant);
}

}  // namespace
