// Mouse, motion and keyboard events: page turns, the plant actions they lead
// to, edge scrolling, zoom, and the pointer's mapping into the world.
#include "app/InputController.h"

#include <GL/glut.h>
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "app/Callbacks.h"
#include "app/Screen.h"
#include "audio/SoundSystem.h"
#include "plant/Plant.h"
#include "plant/Stem.h"
#include "plant/World.h"
#include "render/WorldImages.h"
#include "support/StemTree.h"
#include "view/Camera.h"

namespace {

// Window positions over three tips, with the camera as created (view centre
// (0, 5), half extent 10): world x = (wx - 400) / 40, world y = 15 - wy / 40.
constexpr int kOverRoot[] = {400, 548};  // tip (0, 1.3)
constexpr int kOverSide[] = {560, 548};  // tip (4, 1.3)
constexpr int kOverTall[] = {400, 388};  // tip (0, 5.3)

class InputTest : public ::testing::Test {
  protected:
    void SetUp() override {
        World::instance().setBounds(32, 16, 0, -16);
        Camera::instance() = Camera();
        InputController::instance() = InputController();
        gScreen = Playing;
        seedRandom(3);
        clearPlant(gPlant);
        root = makeStem(nullptr, 0, 0.5f, 90, 1);
        side = makeChild(root, 0, 5);
        tall = makeChild(root, 90, 5);
        gPlant.addRoot(root);
    }
    void TearDown() override { clearPlant(gPlant); }

    Stem* root = nullptr;
    Stem* side = nullptr;
    Stem* tall = nullptr;
};

struct Event {
    enum Kind { Mouse, Motion, Passive, Key, KeyUp, Special } kind;
    int a;  // button, x or key
    int b;  // state or y
};

Event press(int button) {
    return {Event::Mouse, button, GLUT_DOWN};
}
Event release(int button) {
    return {Event::Mouse, button, GLUT_UP};
}
Event drag(const int (&at)[2]) {
    return {Event::Motion, at[0], at[1]};
}
Event move(const int (&at)[2]) {
    return {Event::Passive, at[0], at[1]};
}

void send(const Event& e) {
    switch (e.kind) {
        case Event::Mouse:
            onMouse(e.a, e.b, 123, 456);  // a button event's own position plays no part
            break;
        case Event::Motion:
            onMotion(e.a, e.b);
            break;
        case Event::Passive:
            onPassiveMotion(e.a, e.b);
            break;
        case Event::Key:
            onKeyboard(static_cast<unsigned char>(e.a), e.b, e.b);
            break;
        case Event::KeyUp:
            onKeyboardUp(static_cast<unsigned char>(e.a), e.b, e.b);
            break;
        case Event::Special:
            onSpecial(e.a, e.b, e.b);
            break;
    }
}

TEST_F(InputTest, EventsTurnPagesAndActOnTheNearestStem) {
    enum { None = -1, Root = 0, Side = 1, Tall = 2 };
    struct Case {
        const char* name;
        int screen;
        std::vector<Event> events;
        int screenAfter;
        std::vector<int> budded;
        int hovered;
        std::size_t stems;
        float scrollX;  // velocity, world units per second
    };
    const int edge[2] = {0, kOverRoot[1]};        // world (-10, 1.3), left band
    const int middleLeft[2] = {0, kOverTall[1]};  // world (-10, 5.3)
    const Case cases[] = {
        {"a press on the title page turns it", Title, {press(0)}, Instructions, {}, None, 3, 0},
        {"any button turns the instructions page",
         Instructions,
         {press(2)},
         Playing,
         {},
         None,
         3,
         0},
        {"a release on the title page does nothing", Title, {release(0)}, Title, {}, None, 3, 0},
        {"the release after a page turn does nothing",
         Title,
         {press(0), release(0)},
         Instructions,
         {},
         None,
         3,
         0},
        {"a left press before any motion acts at (0, 0)",
         Playing,
         {press(0)},
         Playing,
         {Root},
         None,
         3,
         0},
        {"a left press acts where the pointer last moved",
         Playing,
         {move(kOverTall), press(0)},
         Playing,
         {Tall},
         Tall,
         3,
         0},
        {"right and middle presses do nothing",
         Playing,
         {move(kOverSide), press(2), release(2), press(1), release(1)},
         Playing,
         {},
         Side,
         3,
         0},
        {"a left drag buds and hides the ring",
         Playing,
         {move(kOverTall), press(0), drag(kOverSide)},
         Playing,
         {Tall, Side},
         None,
         3,
         0},
        {"the press leaving the instructions page drags on",
         Instructions,
         {press(0), drag(kOverSide)},
         Playing,
         {Side},
         None,
         3,
         0},
        {"left and right drag buds and scrolls",
         Playing,
         {press(0), press(2), drag(edge)},
         Playing,
         {Root},
         None,
         3,
         24},
        {"a right drag cuts and holds the view",
         Playing,
         {move(edge), press(2), drag(edge)},
         Playing,
         {},
         None,
         1,
         0},
        {"a middle drag marks and scrolls",
         Playing,
         {press(1), drag(middleLeft)},
         Playing,
         {},
         Tall,
         3,
         24},
        {"after a release a drag only marks",
         Playing,
         {press(0), release(0), drag(kOverSide)},
         Playing,
         {Root},
         Side,
         3,
         0},
        {"wheel steps are dropped",
         Title,
         {press(3), release(3), press(4), press(7), press(-1)},
         Title,
         {},
         None,
         3,
         0},
        {"keys other than Enter and Space turn no page",
         Title,
         {{Event::Key, 'w', 0},
          {Event::Key, 'a', 0},
          {Event::Key, 'b', 0},
          {Event::Key, 9, 0},
          {Event::Special, GLUT_KEY_DOWN, 0}},
         Title,
         {},
         None,
         3,
         0},
        {"Enter turns the title page", Title, {{Event::Key, 13, 0}}, Instructions, {}, None, 3, 0},
        {"Space turns the instructions page and no more",
         Instructions,
         {{Event::Key, ' ', 0}, {Event::KeyUp, ' ', 0}, {Event::Key, ' ', 0}},
         Playing,
         {},
         None,
         3,
         0},
        {"Enter held down turns one page",
         Title,
         {{Event::Key, 13, 0}, {Event::Key, 13, 0}, {Event::Key, 13, 0}},
         Instructions,
         {},
         None,
         3,
         0},
        {"Enter pressed again turns the next",
         Title,
         {{Event::Key, 13, 0}, {Event::KeyUp, 13, 0}, {Event::Key, 13, 0}},
         Playing,
         {},
         None,
         3,
         0},
        {"Enter held from the instructions page buds nothing",
         Instructions,
         {move(kOverTall), {Event::Key, 13, 0}, {Event::Key, 13, 0}},
         Playing,
         {},
         Tall,
         3,
         0},
        {"Enter buds the ringed stem",
         Playing,
         {move(kOverSide), {Event::Key, 13, 0}},
         Playing,
         {Side},
         Side,
         3,
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        gScreen = c.screen;
        for (const Event& e : c.events) {
            send(e);
        }
        EXPECT_EQ(gScreen, c.screenAfter);
        const Stem* stems[] = {root, side, tall};
        if (c.stems == 3) {
            for (int i = 0; i < 3; ++i) {
                bool budded = false;
                for (int b : c.budded) {
                    budded = budded || b == i;
                }
                EXPECT_EQ(stems[i]->state, budded ? Budding : Grown) << "stem " << i;
            }
        }
        EXPECT_EQ(gPlant.hovered, c.hovered == None ? nullptr : stems[c.hovered]);
        EXPECT_EQ(preorder(gPlant.roots).size(), c.stems);
        EXPECT_FLOAT_EQ(Camera::instance().scrollVelocityX, c.scrollX);
    }
}

TEST_F(InputTest, ButtonsRecordTheLastStateOfEachButton) {
    InputController& input = InputController::instance();
    EXPECT_EQ(input.buttons[0], GLUT_UP);
    EXPECT_EQ(input.buttons[1], GLUT_UP);
    EXPECT_EQ(input.buttons[2], GLUT_UP);
    gScreen = Title;
    send(press(1));  // recorded, though it only turns the page
    send(press(2));
    send(release(2));
    send(press(3));
    EXPECT_EQ(input.buttons[0], GLUT_UP);
    EXPECT_EQ(input.buttons[1], GLUT_DOWN);
    EXPECT_EQ(input.buttons[2], GLUT_UP);
}

TEST_F(InputTest, PointerMapsOntoTheVisibleSquare) {
    struct Case {
        int x, y;
        float worldX, worldY;
    };
    Camera& camera = Camera::instance();
    // As created: centre (0, 5), half extent 10. Beyond the window the
    // pointer maps as from the window's border.
    const Case asCreated[] = {{0, 0, -10, 15},  {400, 400, 0, 5},   {800, 800, 10, -5},
                              {800, 0, 10, 15}, {-50, 400, -10, 5}, {900, 1000, 10, -5},
                              {200, 600, -5, 0}};
    // Zoomed in and panned: centre (3, 12), half extent 4.
    const Case moved[] = {{0, 0, -1, 16}, {400, 400, 3, 12}, {800, 800, 7, 8}};
    for (const auto& table : {std::vector<Case>(std::begin(asCreated), std::end(asCreated)),
                              std::vector<Case>(std::begin(moved), std::end(moved))}) {
        for (const Case& c : table) {
            SCOPED_TRACE(::testing::Message() << "window (" << c.x << ", " << c.y << ")");
            InputController::instance().buttons[0] = GLUT_UP;
            onMotion(c.x, c.y);
            EXPECT_NEAR(InputController::instance().worldX, c.worldX, 1e-5);
            EXPECT_NEAR(InputController::instance().worldY, c.worldY, 1e-5);
            InputController::instance() = InputController();
            onPassiveMotion(c.x, c.y);
            EXPECT_NEAR(InputController::instance().worldX, c.worldX, 1e-5);
            EXPECT_NEAR(InputController::instance().worldY, c.worldY, 1e-5);
        }
        camera.offsetX = -3;
        camera.offsetY = -12;
        camera.offsetZ = -4;
    }
}

TEST_F(InputTest, EdgeScrollGetsThePointerUnclamped) {
    send(press(1));
    send({Event::Motion, -50, 400});
    EXPECT_NEAR(InputController::instance().worldX, -10, 1e-5);
    const float strength = 1 + 50.0f / 160;
    EXPECT_FLOAT_EQ(Camera::instance().scrollVelocityX, strength * strength * strength * 24);
    send({Event::Passive, 400, 900});
    EXPECT_FLOAT_EQ(Camera::instance().scrollVelocityY, std::pow(1 + 100.0f / 160, 3.0f) * 24);
}

TEST_F(InputTest, AMiddleDragPansTheViewWithThePointer) {
    Camera& camera = Camera::instance();
    camera.scroll(0);  // centre (0, 10), half extent 10: 40 pixels a unit
    onPassiveMotion(400, 400);
    onMouse(GLUT_MIDDLE_BUTTON, GLUT_DOWN, 400, 400);
    onMotion(440, 400);
    onMotion(440, 480);
    EXPECT_NEAR(-camera.offsetX, -1, 1e-6);
    EXPECT_NEAR(-camera.offsetY, 12, 1e-6);
    // Still the plain movement it was: the nearest stem is marked.
    EXPECT_NE(gPlant.hovered, nullptr);

    // A pan is held inside the world, as scrolling is.
    onMotion(-100000, 480);
    EXPECT_NEAR(-camera.offsetX, 6, 1e-5);
    onMouse(GLUT_MIDDLE_BUTTON, GLUT_UP, -100000, 480);
    onMotion(400, 400);
    EXPECT_NEAR(-camera.offsetX, 6, 1e-5);

    // With the left or right button held too, the drag buds or cuts and does
    // not pan.
    for (int other : {GLUT_LEFT_BUTTON, GLUT_RIGHT_BUTTON}) {
        const double x = camera.offsetX;
        const double y = camera.offsetY;
        onMouse(GLUT_MIDDLE_BUTTON, GLUT_DOWN, 400, 400);
        onMouse(other, GLUT_DOWN, 400, 400);
        onMotion(300, 300);
        onMouse(other, GLUT_UP, 300, 300);
        onMouse(GLUT_MIDDLE_BUTTON, GLUT_UP, 300, 300);
        EXPECT_EQ(camera.offsetX, x) << "button " << other;
        EXPECT_EQ(camera.offsetY, y) << "button " << other;
    }
}

TEST_F(InputTest, ThePointerGoneMarksNothingAndStopsScrolling) {
    onPassiveMotion(0, kOverRoot[1]);  // in the left band, near the root
    ASSERT_NE(gPlant.hovered, nullptr);
    ASSERT_NE(Camera::instance().scrollVelocityX, 0);
    InputController::instance().pointerGone();
    EXPECT_EQ(gPlant.hovered, nullptr);
    EXPECT_EQ(Camera::instance().scrollVelocityX, 0);
    EXPECT_EQ(Camera::instance().scrollVelocityY, 0);
}

// Fingers through the gestures: what they amount to reaches the plant and the
// camera as the mouse's and the keys' own events do.
TEST_F(InputTest, FingersActOnThePlantAndTheCameraThroughTheGestures) {
    InputController& input = InputController::instance();
    auto touch = [&](PointerEvent::Type type, int id, const int(&at)[2], double time) {
        PointerEvent e;
        e.id = id;
        e.kind = PointerEvent::Touch;
        e.type = type;
        e.x = at[0];
        e.y = at[1];
        e.time = time;
        input.pointer(e);
    };
    // A drag from the tall stem's tip to the side's buds both.
    touch(PointerEvent::Down, 1, kOverTall, 0);
    EXPECT_EQ(gPlant.hovered, tall);
    touch(PointerEvent::Move, 1, kOverSide, 50);
    EXPECT_EQ(tall->state, Budding);
    EXPECT_EQ(side->state, Budding);
    EXPECT_EQ(input.buttons[GLUT_LEFT_BUTTON], GLUT_DOWN);
    // A second finger lets go of the button. Pinched together by four steps
    // the view zooms out as four w's do, and pans as their midpoint moved.
    const int above[2] = {kOverSide[0], kOverSide[1] - 200};
    touch(PointerEvent::Down, 2, above, 60);
    EXPECT_EQ(input.buttons[GLUT_LEFT_BUTTON], GLUT_UP);
    EXPECT_EQ(gPlant.hovered, nullptr);
    const int closer[2] = {kOverSide[0], kOverSide[1] - 100};
    touch(PointerEvent::Move, 2, closer, 70);
    input.frame(200);  // the first finger, still since 50 ms, is not waited for
    Camera expected;
    for (int step = 0; step < 4; ++step) {
        expected.move(0, 0, -0.5);
    }
    expected.pan(0, 50);
    ASSERT_NE(expected.offsetY, Camera().offsetY);
    EXPECT_DOUBLE_EQ(Camera::instance().offsetZ, expected.offsetZ);
    EXPECT_DOUBLE_EQ(Camera::instance().offsetY, expected.offsetY);
    // Apart to 400 pixels: in by eight steps from where the last step was.
    const int far[2] = {kOverSide[0], kOverSide[1] - 400};
    touch(PointerEvent::Move, 2, far, 210);
    input.frame(320);
    EXPECT_DOUBLE_EQ(Camera::instance().offsetZ, -10 - 4 * 0.5 + 8 * 0.5);
    EXPECT_EQ(preorder(gPlant.roots).size(), 3u);
}

// What one press of the right button cut until its release comes back with
// one u or Ctrl+Z, and so does what a finger's hold then drag cut until it
// lifted; only on the playing screen, and with nothing to undo nothing
// happens.
TEST_F(InputTest, UOrCtrlZPutsBackEachCuttingGestureWhole) {
    Stem* sideTwig = makeChild(side, 60, 1);
    makeChild(sideTwig, 90, 1);
    Stem* tallTwig = makeChild(tall, 30, 1);
    const std::vector<Stem*> whole = preorder(gPlant.roots);
    auto key = [](unsigned char k) { send({Event::Key, k, 0}); };

    // One drag over the two tips, then another at the root.
    for (const Event& e : {move(kOverSide), press(2), drag(kOverSide), drag(kOverTall), release(2),
                           press(2), drag(kOverRoot), release(2)}) {
        send(e);
    }
    ASSERT_EQ(preorder(gPlant.roots), std::vector<Stem*>{root});
    EXPECT_EQ(gPlant.cutHistory().gestureCount(), 2u);

    gScreen = Title;
    key('u');
    EXPECT_EQ(preorder(gPlant.roots).size(), 1u) << "an undo on the title page";
    gScreen = Playing;
    key('U');
    EXPECT_EQ(preorder(gPlant.roots).size(), 1u) << "an undo with upper-case U";
    key('u');
    EXPECT_EQ(preorder(gPlant.roots), (std::vector<Stem*>{root, side, tall}));
    key(26);  // Ctrl+Z
    EXPECT_EQ(preorder(gPlant.roots), whole);
    EXPECT_TRUE(treeInvariantsHold(gPlant));
    const unsigned long changes = gPlant.changes;
    key('u');
    EXPECT_EQ(preorder(gPlant.roots), whole);
    EXPECT_EQ(gPlant.changes, changes);

    // A finger held still, then dragged from the side's tip over the tall
    // one's, then lifted: one gesture.
    InputController& input = InputController::instance();
    auto touch = [&](PointerEvent::Type type, const int(&at)[2], double time) {
        input.pointer({1, PointerEvent::Touch, type, -1, 0, double(at[0]), double(at[1]), 1, time});
    };
    const int besideSide[2] = {kOverSide[0] - 12, kOverSide[1]};
    touch(PointerEvent::Down, kOverSide, 0);
    input.frame(600);
    touch(PointerEvent::Move, besideSide, 650);
    touch(PointerEvent::Move, kOverTall, 700);
    touch(PointerEvent::Up, kOverTall, 750);
    EXPECT_EQ(sideTwig->parent->children.size(), 0u);
    EXPECT_EQ(tallTwig->parent->children.size(), 0u);
    EXPECT_EQ(gPlant.cutHistory().gestureCount(), 1u);
    key('u');
    EXPECT_EQ(preorder(gPlant.roots), whole);
    EXPECT_FALSE(gPlant.canUndo());
}

TEST_F(InputTest, MMutesAndUnmutesOnEveryScreen) {
    SoundSystem& sound = SoundSystem::instance();
    sound.setMuted(false);
    for (int screen : {Title, Instructions, Playing}) {
        gScreen = screen;
        onKeyboard('m', 0, 0);
        EXPECT_TRUE(sound.isMuted()) << "screen " << screen;
        onKeyboard('M', 0, 0);
        onKeyboardUp('m', 0, 0);  // the key's release
        EXPECT_TRUE(sound.isMuted()) << "screen " << screen;
        onKeyboard('m', 0, 0);
        onKeyboardUp('m', 0, 0);
        EXPECT_FALSE(sound.isMuted()) << "screen " << screen;
        EXPECT_EQ(gScreen, screen);
    }
}

TEST_F(InputTest, OnlyLowerCaseWAndSZoom) {
    struct Case {
        unsigned char key;
        double offsetZ;
    };
    const Case cases[] = {{'w', -10.5}, {'s', -9.5}, {'W', -10}, {'S', -10}, {'x', -10}, {27, -10}};
    for (int screen : {Title, Playing}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(::testing::Message() << "key " << static_cast<int>(c.key));
            Camera::instance() = Camera();
            gScreen = screen;
            onKeyboard(c.key, 400, 400);
            onKeyboardUp(c.key, 400, 400);
            onSpecialUp(GLUT_KEY_UP, 400, 400);
            EXPECT_DOUBLE_EQ(Camera::instance().offsetZ, c.offsetZ);
            EXPECT_EQ(gScreen, screen);
        }
    }
}

// The instructions page speaks of what the player last pressed with: a
// finger's press asks for a finger's words, a mouse's or a pen's for a
// mouse's; a move changes nothing.
TEST_F(InputTest, InstructionsFollowWhatWasLastPressedWith) {
    gScreen = Title;
    WorldImages::instance().touchWords = false;
    auto event = [](PointerEvent::Kind kind, PointerEvent::Type type) {
        PointerEvent e;
        e.kind = kind;
        e.type = type;
        e.button = type == PointerEvent::Move ? -1 : 0;
        e.buttons = type == PointerEvent::Down ? 1 : 0;
        e.x = 400;
        e.y = 400;
        return e;
    };
    struct Step {
        PointerEvent::Kind kind;
        PointerEvent::Type type;
        bool touchWords;
    };
    const Step steps[] = {
        {PointerEvent::Mouse, PointerEvent::Move, false},
        {PointerEvent::Touch, PointerEvent::Down, true},
        {PointerEvent::Touch, PointerEvent::Up, true},
        {PointerEvent::Mouse, PointerEvent::Move, true},
        {PointerEvent::Mouse, PointerEvent::Down, false},
        {PointerEvent::Mouse, PointerEvent::Up, false},
        {PointerEvent::Touch, PointerEvent::Down, true},
        {PointerEvent::Touch, PointerEvent::Up, true},
        {PointerEvent::Pen, PointerEvent::Down, false},
    };
    int i = 0;
    for (const Step& step : steps) {
        SCOPED_TRACE(::testing::Message() << "step " << i++);
        InputController::instance().pointer(event(step.kind, step.type));
        EXPECT_EQ(WorldImages::instance().touchWords, step.touchWords);
    }
    WorldImages::instance().touchWords = false;
}

// The keyboard's ring. From the three tips (root (0, 1.3), side (4, 1.3),
// tall (0, 5.3)) an arrow takes it to the nearest tip within 45 degrees of
// its direction, and stays where no tip lies that way; Home takes it to the
// root; with no ring, the stem nearest the middle of the view takes it.
TEST_F(InputTest, ArrowsAndHomeMoveTheRingFromStemToStem) {
    enum { None = -1, Root = 0, Side = 1, Tall = 2 };
    struct Case {
        int from;
        int key;
        int to;
    };
    const Case cases[] = {
        {Root, GLUT_KEY_RIGHT, Side}, {Root, GLUT_KEY_UP, Tall},   {Root, GLUT_KEY_LEFT, Root},
        {Root, GLUT_KEY_DOWN, Root},  {Side, GLUT_KEY_LEFT, Root}, {Side, GLUT_KEY_UP, Tall},
        {Side, GLUT_KEY_RIGHT, Side}, {Tall, GLUT_KEY_DOWN, Root}, {Tall, GLUT_KEY_RIGHT, Side},
        {Tall, GLUT_KEY_LEFT, Tall},  {Side, GLUT_KEY_HOME, Root}, {Tall, GLUT_KEY_HOME, Root},
        {None, GLUT_KEY_DOWN, Tall},  {None, GLUT_KEY_HOME, Root},
    };
    Stem* const stems[] = {root, side, tall};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "from " << c.from << ", key " << c.key);
        InputController::instance() = InputController();
        Camera::instance() = Camera();
        gPlant.hovered = c.from == None ? nullptr : stems[c.from];
        onSpecial(c.key, 0, 0);
        onSpecialUp(c.key, 0, 0);
        EXPECT_EQ(gPlant.hovered, stems[c.to]);
    }
    // Only on the playing screen, where the ring shows.
    for (int screen : {Title, Instructions}) {
        gScreen = screen;
        gPlant.hovered = root;
        onSpecial(GLUT_KEY_RIGHT, 0, 0);
        onSpecialUp(GLUT_KEY_RIGHT, 0, 0);
        EXPECT_EQ(gPlant.hovered, root) << "screen " << screen;
    }
}

// When the pointer moves again, its ring takes over from the keys'; a key
// moves the ring on from wherever the pointer left it.
TEST_F(InputTest, ThePointerAndTheKeysTakeTurnsWithTheRing) {
    // The view as play begins, centred on (0, 10): the side's tip, (4, 1.3),
    // at window (560, 748).
    Camera::instance().scroll(0);
    const int overSide[2] = {560, 748};
    const int leftOfRoot[2] = {0, 748};  // in the left band
    onSpecial(GLUT_KEY_HOME, 0, 0);
    EXPECT_EQ(gPlant.hovered, root);
    send(move(overSide));
    EXPECT_EQ(gPlant.hovered, side);
    onSpecial(GLUT_KEY_UP, 0, 0);
    EXPECT_EQ(gPlant.hovered, tall);
    // A pointer resting in an edge band scrolls no more once a key moved the
    // ring, which would leave the view.
    send(move(leftOfRoot));
    EXPECT_EQ(gPlant.hovered, root);
    ASSERT_GT(Camera::instance().scrollVelocityX, 0);
    onSpecial(GLUT_KEY_RIGHT, 0, 0);
    EXPECT_EQ(gPlant.hovered, side);
    EXPECT_EQ(Camera::instance().scrollVelocityX, 0);
}

// A branch reaching far to the right from the tall stem's tip: the ring
// walks along it, one stem a press, and the view follows so that the ringed
// tip stays clear of the window's edges; a step that stays in view leaves the
// view where it was.
TEST_F(InputTest, TheViewFollowsTheRingAcrossTheWorld) {
    Stem* stem = tall;
    std::vector<Stem*> branch{tall};
    for (int i = 0; i < 4; ++i) {
        stem = makeChild(stem, 0, 3);  // tips 2.4 apart, at y = 5.3
        branch.push_back(stem);
    }
    gPlant.addRoot(makeStem(nullptr, -15, 30, 90, 1));  // a root of its own, up in a corner
    Camera& camera = Camera::instance();
    camera.move(0, 0, 4);  // half extent 6, centre (0, 6) once held inside the world
    camera.scroll(0);
    onSpecial(GLUT_KEY_HOME, 0, 0);
    onSpecial(GLUT_KEY_UP, 0, 0);
    onSpecial(GLUT_KEY_RIGHT, 0, 0);
    EXPECT_EQ(gPlant.hovered, branch[1]);
    EXPECT_EQ(camera.offsetX, 0) << "the first tip along the branch was in view";
    EXPECT_EQ(camera.offsetY, -6);
    for (std::size_t i = 2; i < branch.size(); ++i) {
        onSpecial(GLUT_KEY_RIGHT, 0, 0);  // held: each repeat a step
        ASSERT_EQ(gPlant.hovered, branch[i]) << "step " << i;
        const double h = camera.halfExtent();
        const double tipX = branch[i]->x + branch[i]->tipOffsetX();
        const double tipY = branch[i]->y + branch[i]->tipOffsetY();
        EXPECT_NEAR(tipX + camera.offsetX, 0.75 * h, 1e-4) << "step " << i;
        EXPECT_LE(std::fabs(tipY + camera.offsetY), 0.75 * h) << "step " << i;
    }
    // Up from the tall stem to the root in the world's corner: the view goes
    // there as far as the world's edges let it, the tip on screen.
    const Stem* corner = gPlant.roots[1];
    gPlant.hovered = tall;
    onSpecial(GLUT_KEY_UP, 0, 0);
    ASSERT_EQ(gPlant.hovered, corner);
    const double h = camera.halfExtent();
    EXPECT_LE(std::fabs(corner->x + corner->tipOffsetX() + camera.offsetX), h);
    EXPECT_LE(std::fabs(corner->y + corner->tipOffsetY() + camera.offsetY), h);
    EXPECT_NEAR(-camera.offsetX - h, -16, 1e-4);
    EXPECT_NEAR(-camera.offsetY + h, 32, 1e-4);
}

// Enter or b buds the ringed stem; Delete or x (Delete as either target's
// GLUT reports it) cuts everything below it, one cut that u puts back. With
// no ring shown, the first press only shows where the next one acts.
TEST_F(InputTest, TheKeysBudAndCutAtTheRing) {
    Stem* twig = makeChild(tall, 45, 1);
    const std::vector<Stem*> whole = preorder(gPlant.roots);
    struct Key {
        const char* name;
        int key;
        bool special;
    };
    const Key buds[] = {{"Enter", 13, false}, {"b", 'b', false}};
    const Key cuts[] = {
        {"Delete", 127, false}, {"the browser's Delete", 111, true}, {"x", 'x', false}};
    auto hit = [](const Key& k) {
        if (k.special) {
            onSpecial(k.key, 0, 0);
            onSpecialUp(k.key, 0, 0);
        } else {
            onKeyboard(static_cast<unsigned char>(k.key), 0, 0);
            onKeyboardUp(static_cast<unsigned char>(k.key), 0, 0);
        }
    };
    auto undo = [] {
        onKeyboard('u', 0, 0);
        onKeyboardUp('u', 0, 0);
    };
    for (const Key& k : buds) {
        SCOPED_TRACE(k.name);
        side->state = Grown;
        gPlant.hovered = side;
        const unsigned long changes = gPlant.changes;
        hit(k);
        EXPECT_EQ(side->state, Budding);
        EXPECT_EQ(side->extraShoots, 1);
        EXPECT_EQ(gPlant.changes, changes + 1);
        EXPECT_EQ(gPlant.hovered, side);
    }
    for (const Key& k : cuts) {
        SCOPED_TRACE(k.name);
        gPlant.hovered = root;
        hit(k);
        EXPECT_EQ(preorder(gPlant.roots), std::vector<Stem*>{root});
        EXPECT_EQ(gPlant.hovered, root) << "the ring stays where it cut";
        EXPECT_EQ(gPlant.cutHistory().gestureCount(), 1u);
        undo();
        EXPECT_EQ(preorder(gPlant.roots), whole);
        EXPECT_TRUE(treeInvariantsHold(gPlant));
        EXPECT_FALSE(gPlant.canUndo());
    }
    // A cut by key in the middle of a right drag is a gesture of its own:
    // the drag cut the twig, the key everything else.
    for (const Event& e : {move(kOverTall), press(2), drag(kOverTall)}) {
        send(e);
    }
    ASSERT_TRUE(tall->children.empty());
    gPlant.hovered = root;
    hit(cuts[2]);
    send(release(2));
    EXPECT_EQ(gPlant.cutHistory().gestureCount(), 2u);
    undo();
    EXPECT_EQ(preorder(gPlant.roots), (std::vector<Stem*>{root, side, tall}));
    undo();
    EXPECT_EQ(preorder(gPlant.roots), whole);
    EXPECT_EQ(twig->parent, tall);

    // No ring: the first press rings the stem nearest the middle of the view
    // (0, 5), the tall one, and the second acts on it.
    Camera::instance() = Camera();
    gPlant.hovered = nullptr;
    hit(buds[0]);
    EXPECT_EQ(gPlant.hovered, tall);
    EXPECT_EQ(tall->state, Grown);
    hit(buds[0]);
    EXPECT_EQ(tall->state, Budding);
    Camera::instance() = Camera();
    gPlant.hovered = nullptr;
    hit(cuts[0]);
    EXPECT_EQ(gPlant.hovered, tall);
    EXPECT_EQ(tall->children.size(), 1u);
    hit(cuts[0]);
    EXPECT_TRUE(tall->children.empty());
    // And nothing of it on the pages.
    gScreen = Title;
    gPlant.hovered = root;
    hit(cuts[2]);
    hit(buds[1]);
    EXPECT_EQ(root->children.size(), 2u);
    EXPECT_EQ(root->state, Grown);
}

// A key held down repeats its press without a release between: what makes
// sense held is done again on every repeat, what does not is done once.
TEST_F(InputTest, AHeldKeyRepeatsWhatMakesSenseHeld) {
    SoundSystem& sound = SoundSystem::instance();
    sound.setMuted(false);
    Camera& camera = Camera::instance();
    const double z = camera.offsetZ;
    for (int i = 0; i < 3; ++i) {
        onKeyboard('w', 0, 0);
    }
    onKeyboardUp('w', 0, 0);
    EXPECT_DOUBLE_EQ(camera.offsetZ, z - 1.5) << "w held for two repeats";
    for (int i = 0; i < 3; ++i) {
        onKeyboard('m', 0, 0);
    }
    EXPECT_TRUE(sound.isMuted()) << "m held mutes once";
    onKeyboardUp('M', 0, 0);  // let go after Shift: still its release
    onKeyboard('m', 0, 0);
    EXPECT_FALSE(sound.isMuted());
    onKeyboardUp('m', 0, 0);

    // The Right arrow held runs the ring along a row of stems.
    std::vector<Stem*> row{root};
    for (int i = 0; i < 4; ++i) {
        row.push_back(makeChild(row.back(), 0, 1));
    }
    gPlant.hovered = root;
    onSpecial(GLUT_KEY_RIGHT, 0, 0);
    onSpecial(GLUT_KEY_RIGHT, 0, 0);
    onSpecial(GLUT_KEY_RIGHT, 0, 0);
    EXPECT_EQ(gPlant.hovered, row[3]);
    onSpecialUp(GLUT_KEY_RIGHT, 0, 0);
    // b held buds on every repeat, as a held left button does.
    for (int i = 0; i < 2; ++i) {
        row[3]->state = Grown;
        onKeyboard('b', 0, 0);
        EXPECT_EQ(row[3]->state, Budding) << "press or repeat " << i;
    }
}

// The keys the page keeps from the browser: the game's own, and no key that
// the browser or its player needs.
TEST(InputKeys, TheGameTakesItsOwnKeysAndLeavesTheBrowsersAlone) {
    const int taken[] = {'w', 's', 'm', 'u', 'p', 'c', 'b', 'x', 13, ' ', 127, 26};
    const int takenSpecial[] = {GLUT_KEY_LEFT, GLUT_KEY_UP,   GLUT_KEY_RIGHT,
                                GLUT_KEY_DOWN, GLUT_KEY_HOME, 111};
    for (int key : taken) {
        EXPECT_TRUE(InputController::takesKey(key, false)) << "key " << key;
    }
    for (int key : takenSpecial) {
        EXPECT_TRUE(InputController::takesKey(key, true)) << "special key " << key;
    }
    // Tab, Backspace, Escape, letters the game has no use for, upper case
    // and digits; F1 to F12, Page Up and Down, End, Insert, Backspace as
    // Emscripten's GLUT codes it, Shift, Ctrl and Alt.
    const int left[] = {9, 8, 27, 'a', 'l', 'r', 'z', 'W', 'U', '1', '/'};
    for (int key : left) {
        EXPECT_FALSE(InputController::takesKey(key, false)) << "key " << key;
    }
    for (int key = GLUT_KEY_F1; key <= GLUT_KEY_F12; ++key) {
        EXPECT_FALSE(InputController::takesKey(key, true)) << "F" << key;
    }
    const int leftSpecial[] = {GLUT_KEY_PAGE_UP,
                               GLUT_KEY_PAGE_DOWN,
                               GLUT_KEY_END,
                               GLUT_KEY_INSERT,
                               120,
                               112,
                               113,
                               114,
                               115,
                               116,
                               117};
    for (int key : leftSpecial) {
        EXPECT_FALSE(InputController::takesKey(key, true)) << "special key " << key;
    }
}

}  // namespace
