#pragma once
// The menus' sprites: text descriptions (Content/README.md gives the format) drawn into one PNG file each at build
// time, and those files packed into one atlas picture with a rectangle per sprite.

#include <cstdint>
#include <string>
#include <vector>

namespace SampleData
{
    struct SpriteColour
    {
        uint8_t red = 0, green = 0, blue = 0, alpha = 255;
    };

    // A rounded rectangle of the fill colour inside an edge band of the edge colour; outside the corners'
    // arcs the picture is transparent. Borders are the nine-slice insets, 0 for a sprite drawn stretched.
    struct SpriteDescription
    {
        std::string name;
        int width = 0, height = 0;
        SpriteColour fill;
        SpriteColour edge;
        int edgeWidth = 0;
        int radius = 0;
        int borderLeft = 0, borderBottom = 0, borderRight = 0, borderTop = 0;
        // A mark printed over the middle in the bold face of kSpriteMarkFace: its text, colour and size in texels
        // (an em; 0: no mark).
        std::string markText;
        SpriteColour markColour;
        int markSize = 0;
        // Where it was described: "<source>:<line>" starts every fault of its picture.
        std::string source;
        int line = 0;
    };

    // The face a sprite's mark is printed in (fonts-dejavu-core).
    constexpr const char* kSpriteMarkFace = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

    // The largest side a sprite may have, and the width of the packed picture.
    constexpr int kMaxSpriteSide = 256;
    constexpr int kSpriteSheetWidth = 256;
    // Blank texels between packed sprites, so that no filtered lookup reaches a neighbour.
    constexpr int kSpriteSheetGap = 2;

    // The sprites of one text in order; false with "<source>:<line>: <reason>" at the first fault.
    bool ParseSpriteText(const std::string& text, const std::string& source, std::vector<SpriteDescription>& out,
        std::string& error);

    // Every "*.txt" of the folder in name order, each read as "<sourcePrefix><file name>"; a name described
    // twice is a fault of its second line. False with the reason when the folder holds no description.
    bool ReadSpriteDescriptions(const std::string& folder, const std::string& sourcePrefix,
        std::vector<SpriteDescription>& out, std::string& error);

    // The sprite's picture as RGBA rows, top row first. False with the reason when its mark cannot be printed
    // (the face is missing, or the text does not fit inside the sprite).
    bool DrawSprite(const SpriteDescription& sprite, std::vector<uint8_t>& rgba, std::string& error);

    // "<name>.png" in the picture folder (made when missing) for every description of the folder.
    bool WriteSpritePictures(const std::string& descriptionFolder, const std::string& pictureFolder, std::string& error);

    struct PackedSprite
    {
        std::string name;
        // Rows counted down from the top of the sheet.
        int x = 0, y = 0, width = 0, height = 0;
        int borderLeft = 0, borderBottom = 0, borderRight = 0, borderTop = 0;
    };

    // RGBA rows top row first, kSpriteSheetWidth wide (wider for a wider sprite) and a power of two high; the
    // sprites in description order.
    struct SpriteSheet
    {
        int width = 0, height = 0;
        std::vector<uint8_t> rgba;
        std::vector<PackedSprite> sprites;
    };

    // Each description's "<name>.png" of the picture folder placed on shelves, tallest first, in description
    // order among sprites of one height. A picture that is missing, does not decode or has another size than its
    // description stops the packing with "<source>:<line>: <reason>".
    bool PackSpritePictures(const std::vector<SpriteDescription>& sprites, const std::string& pictureFolder,
        SpriteSheet& sheet, std::string& error);
}
