// The one view onto the world: the window's viewport, perspective, pan and
// zoom. The half extent spans half the window's shorter side.
#pragma once

class Camera {
  public:
    static Camera& instance();

    void reshape(int width, int height);
    // The projection of the whole window, as reshape sets it.
    void projectWhole();
    // The projection of one part of the window, cut into tiles by tiles
    // parts each way (column from the left, row from the bottom): drawn into
    // the whole viewport, it shows that part enlarged tiles times.
    void projectTile(int column, int row, int tiles);
    void apply();
    // Projection times view, column-major: what reshape (or projectTile) and
    // apply leave in the GL's projection and modelview matrices, worked out
    // from the camera's own fields.
    void clipTransform(double clip[16]) const;
    void move(double dx, double dy, double dz);
    // Half the world seen across the window's shorter side.
    double halfExtent() const;
    // How much more than halfExtent each axis sees: 1 for the shorter side
    // (both, in a square window), the sides' ratio for the longer.
    double spanX() const;
    double spanY() const;
    double getOffsetX() const { return offsetX; }
    double getOffsetY() const { return offsetY; }
    void scroll(float dt);
    void edgeScroll(float x, float y, bool suppressScroll);
    // Moves the view, as little as it can, so that the world point (x, y)
    // lies inside its middle part, a quarter of the half view clear of each
    // edge; held inside the world as scrolling is. The keyboard's ring is
    // followed so.
    void keepInView(double x, double y);
    // Moves the scene with a drag of dx, dy window pixels (y down), so that
    // the world under the pointer follows it; held inside the world as
    // scrolling is.
    void pan(double dx, double dy);
    // Window pixels (origin top-left, y down) to the world point under them,
    // on the plane z = 0; beyond the window, the point under its border.
    void worldAt(double x, double y, float& worldX, float& worldY) const;

    // 800 by 800 from the start, so a pointer event before the first reshape
    // maps as every later one does on the desktop.
    int windowWidth = 800;    // px
    int windowHeight = 800;   // px
    double fieldOfView = 90;  // degrees, vertical
    double offsetX = 0;
    double offsetY = -5;
    double offsetZ = -10;       // its magnitude is the eye's distance to the plane z = 0
    float scrollVelocityX = 0;  // world units per second
    float scrollVelocityY = 0;
    float scrollVelocityZ = 0;
    // Reduced motion: the edge bands do not scroll the view, which moves
    // only as the player moves it.
    bool stillEdges = false;

  private:
    // The tile projectTile last set: 1 tile while the whole window is projected.
    int tileColumn = 0;
    int tileRow = 0;
    int tiles = 1;

    // Window pixels across the half extent: half the shorter side.
    double pixelsPerHalfExtent() const;
    // Sets the view centre to (cx, cy), held inside the world's bounds.
    void clampCentre(double cx, double cy);
};
