// Walks over a stem and everything below it with a stack on the heap, not the
// call stack: a chain of stems can grow deeper than the call stack allows.
#pragma once

#include <cstddef>
#include <vector>

class Stem;

// Pushed last to first, so the first child comes off the stack first.
inline void pushChildren(std::vector<Stem*>& stack, const std::vector<Stem*>& children) {
    for (std::size_t i = children.size(); i-- > 0;) {
        stack.push_back(children[i]);
    }
}

// Visits root and the stems below it in pre-order, children in order. The
// children are read after the visit, so shoots it adds are walked too; where
// visit returns false the walk does not descend. Each walk has a stack of its
// own, so a walk may start inside another (a destructor during a prune).
// Node is Stem: a template, so that this header needs only Stem's name and
// Stem.cpp can walk its own tree.
template <typename Node, typename Visit>
void walkPreorder(Node& root, Visit visit) {
    std::vector<Node*> stack{&root};
    while (!stack.empty()) {
        Node* stem = stack.back();
        stack.pop_back();
        if (visit(*stem)) {
            pushChildren(stack, stem->children);
        }
    }
}
