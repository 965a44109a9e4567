#pragma once
// Rectangle as position and size.

struct Rectf
{
    float x, y, width, height;

    constexpr Rectf() : x(0.0f), y(0.0f), width(0.0f), height(0.0f) {}
    constexpr Rectf(float inX, float inY, float inWidth, float inHeight) : x(inX), y(inY), width(inWidth), height(inHeight) {}

    static const char* GetTypeString() { return "Rectf"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(2);
        transfer.Transfer(x, "x");
        transfer.Transfer(y, "y");
        transfer.Transfer(width, "width");
        transfer.Transfer(height, "height");
    }

    // Half-open on both axes: x <= px < x + width and y <= py < y + height; NaN never lies inside.
    bool Contains(float px, float py) const { return px >= x && px < x + width && py >= y && py < y + height; }
};

// Integer rectangle as position and size (RectfToRectInt in Runtime/Camera/Lighting/CameraUtil.h makes one).
struct RectInt
{
    int x = 0, y = 0, width = 0, height = 0;
};
