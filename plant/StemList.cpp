/*
 * Keeps the trees below roots as one flat array in pre-order, each stem with its level, so that
 * walks run along the array instead of through the child lists. Updates and searches first sync,
 * which rebuilds the array only when the tree version or the roots have changed. An update writes
 * the next array as it advances the stems, and a cut erases its stretch, so neither normally costs
 * a rebuild.
 */
#include "plant/StemList.h"

bool StemList::current() const {
    // The roots are compared too, because adding a root does not change the tree version.
    return version == stemTreeVersion() && listedRoots == roots;
}

void StemList::sync() {
    if (current()) {
        return;
    }
    list.clear();
    std::vector<Entry> pending;
    // Pushed last to first, so that the first root is popped, and listed, first; children below
    // likewise.
    for (std::size_t i = roots.size(); i-- > 0;) {
        pending.push_back({roots[i], 0});
    }
    while (!pending.empty()) {
        const Entry entry = pending.back();
        pending.pop_back();
        list.push_back(entry);
        const std::vector<Stem*>& children = entry.stem->children;
        for (std::size_t i = children.size(); i-- > 0;) {
            pending.push_back({children[i], entry.level + 1});
        }
    }
    version = stemTreeVersion();
    listedRoots = roots;
}

void StemList::prefetch(std::size_t i) const {
    if (i >= list.size()) {
        return;
    }
    const char* bytes = reinterpret_cast<const char*>(list[i].stem);
    __builtin_prefetch(bytes);
    __builtin_prefetch(bytes + 64);
    __builtin_prefetch(bytes + sizeof(Stem) - 1);
}

void StemList::update(float dt) {
    sync();
    const uint64_t before = stemTreeVersion();
    nextList.clear();
    budded.clear();
    shootsAdded = 0;
    const std::size_t count = list.size();
    std::size_t i = 0;
    for (;;) {
        // A stem's new shoots follow everything that was below it before, so
        // they are advanced, and listed, where the walk leaves its old subtree.
        if (!budded.empty() && (i == count || list[i].level <= budded.back().level)) {
            Budded& parent = budded.back();
            if (parent.next < parent.stem->children.size()) {
                // next moves on before the call, which may push onto budded and leave parent
                // dangling.
                Stem* shoot = parent.stem->children[parent.next++];
                advanceEntry(shoot, parent.level + 1, dt);
            } else {
                budded.pop_back();
            }
            continue;
        }
        if (i == count) {
            break;
        }
        prefetch(i + kLookAhead);
        advanceEntry(list[i].stem, list[i].level, dt);
        ++i;
    }
    list.swap(nextList);
    // Right only if the shoots were the update's only change to the shape.
    version = before + shootsAdded;
}

void StemList::advanceEntry(Stem* stem, int32_t level, float dt) {
    nextList.push_back({stem, level});
    const std::size_t had = stem->children.size();
    stem->advance(dt);
    const std::size_t has = stem->children.size();
    if (has > had) {
        budded.push_back({stem, level, had});
        shootsAdded += has - had;
    }
}

void StemList::searchNearest(NearestSearch& search, float x, float y) {
    sync();
    const std::size_t count = list.size();
    for (std::size_t i = 0; i < count; ++i) {
        prefetch(i + kLookAhead);
        Stem* stem = list[i].stem;
        const float distanceSq = stem->tipDistanceSq(x, y);
        if (distanceSq < search.bestDistanceSq) {
            search.bestDistanceSq = distanceSq;
            search.best = stem;
        }
    }
}

std::vector<Stem*> StemList::cut(Stem* stem) {
    // Asked before cutChildren, which raises the version; a list already stale is left for the
    // next sync.
    const bool wasCurrent = current();
    const uint64_t before = stemTreeVersion();
    std::vector<Stem*> branches = stem->cutChildren();
    if (!wasCurrent || branches.empty()) {
        return branches;
    }
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (list[i].stem == stem) {
            // The stems below are the run of deeper levels that follows: in 0 1 2 2 1, cutting at
            // index 1 erases indices 2 and 3.
            std::size_t end = i + 1;
            while (end < list.size() && list[end].level > list[i].level) {
                ++end;
            }
            list.erase(list.begin() + static_cast<std::ptrdiff_t>(i + 1),
                       list.begin() + static_cast<std::ptrdiff_t>(end));
            break;
        }
    }
    // The cut counts once, however many stems it took.
    version = before + 1;
    return branches;
}
