// Reduced motion, for a player who asks for less of it (the browser's
// prefers-reduced-motion, the desktop's --reduced-motion): the one setting,
// handed on to each piece that moves by itself. On, the view no longer
// scrolls at the window's edges (a drag, the keys, a pinch and a pan still
// move it), stems stand still instead of swaying (they still grow), and a
// cut branch fades where it stood instead of falling. Off at start.
#pragma once

void setReducedMotion(bool on);
bool reducedMotion();
