#pragma once
// A picture as the kits pass it: its size in pixels and its PNG file data.

#include <cstdint>
#include <memory>
#include <vector>

namespace Kit
{
    struct UIImage
    {
        int width = 0, height = 0;
        std::vector<uint8_t> png;
    };
    typedef std::shared_ptr<const UIImage> UIImageRef;
}
