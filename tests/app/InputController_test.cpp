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
    enum Kind { Mouse, Motion, Passive, Key } kind;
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
        {"keys turn no page",
         Title,
         {{Event::Key, 'w', 0}, {Event::Key, ' ', 0}},
         Title,
         {},
         None,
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
        onKeyIgnored('m', 0, 0);  // the key's release
        EXPECT_TRUE(sound.isMuted()) << "screen " << screen;
        onKeyboard('m', 0, 0);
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
            onKeyIgnored(c.key, 400, 400);
            onKeyIgnored(static_cast<int>(GLUT_KEY_UP), 400, 400);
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

}  // namespace
