#pragma once
// Rectangle as position and size.

#include <cmath>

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

// Integer rectangle as position and size.
struct RectInt
{
    int x = 0, y = 0, width = 0, height = 0;
};

// A screen rect rounded to pixels as the cameras round their viewports: x = floor(x + 0.5), y likewise;
// width = trunc(x + width + 0.5) - the x result, height likewise.
inline RectInt RectfToRectInt(const Rectf& rect)
{
    RectInt result;
    result.x = int(std::floor(rect.x + 0.5f));
    result.y = int(std::floor(rect.y + 0.5f));
    result.width = int(std::trunc(rect.x + rect.width + 0.5f)) - result.x;
    result.height = int(std::trunc(rect.y + rect.height + 0.5f)) - result.y;
    return result;
}
