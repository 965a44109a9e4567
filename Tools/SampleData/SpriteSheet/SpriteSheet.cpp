/*
 * Turns text descriptions of user interface sprites into PNG pictures, and packs such pictures
 * into one RGBA sheet with a record of each sprite's place and borders. Parsing comes first and
 * checks shapes and names; drawing relies on those checks and does not repeat them.
 * WriteSpritePictures runs the first half, from description folder to one PNG per sprite, and
 * PackSpritePictures later reads these PNGs back by sprite name, so the pictures must exist and
 * match the descriptions' sizes by then. Pixel buffers here run top row first, four bytes a texel.
 * Failures travel up as false with a message in the error argument, mostly prefixed with the
 * description's source and line.
 */
#include "Tools/SampleData/SpriteSheet/SpriteSheet.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "Runtime/Textures/Image/ImageFiles.h"
#include "Tools/SampleData/PrefabText/PrefabText.h"

namespace SampleData
{
    namespace
    {
        // Points at the sprite's own "sprite" line, not at the line being read, so faults found
        // after parsing still lead to the right place, for example "ui/a.txt:12: ".
        std::string At(const SpriteDescription& sprite)
        {
            return sprite.source + ":" + std::to_string(sprite.line) + ": ";
        }

        // Reads count channels from words[first] on, in the order red, green, blue, alpha. With a
        // count of 3 the alpha keeps the value it already had. The caller must have checked that
        // first + count words exist. Channels before a bad word are already stored when this
        // returns false, so a false result has to end the parse.
        bool ReadColour(const std::vector<std::string>& words, size_t first, size_t count, SpriteColour& colour)
        {
            uint8_t* channels[4] = { &colour.red, &colour.green, &colour.blue, &colour.alpha };
            for (size_t k = 0; k < count; ++k)
            {
                int value = 0;
                if (!ReadInt(words[first + k], value) || value < 0 || value > 255)
                    return false;
                *channels[k] = uint8_t(value);
            }
            return true;
        }

        // What a finished description may not hold: a corner or edge larger than the sprite, borders that cross,
        // or borders too thin to keep the corners and the edge out of the stretched middle.
        std::string CheckShape(const SpriteDescription& s)
        {
            // Doubling and comparing avoids the rounding of a halved side: with a smaller side of
            // 9, a radius of 4 passes (8) and 5 fails (10). DrawSprite needs this limit, as its
            // clamp range would be inverted by a larger radius.
            const int smaller = std::min(s.width, s.height);
            if (s.radius * 2 > smaller)
                return "the corner radius " + std::to_string(s.radius) + " is more than half the sprite's smaller side";
            if (s.edgeWidth * 2 > smaller)
                return "the edge width " + std::to_string(s.edgeWidth) + " is more than half the sprite's smaller side";
            if (s.borderLeft + s.borderRight > s.width || s.borderTop + s.borderBottom > s.height)
                return "the borders are wider than the sprite";
            // All four borders at zero mean a sprite that is not sliced, which may have any corner
            // or edge that passed above. One nonzero border is enough to put all four under the
            // minimum: radius 6, edge 2 and borders 6 6 6 0 fail, because the top border is below
            // 6.
            const bool sliced = (s.borderLeft | s.borderBottom | s.borderRight | s.borderTop) != 0;
            const int least = std::max(s.radius, s.edgeWidth);
            if (sliced && std::min({ s.borderLeft, s.borderBottom, s.borderRight, s.borderTop }) < least)
                return "each border must hold the corner and the edge (at least " + std::to_string(least) + ")";
            return std::string();
        }
    }

    // Reads line by line, each directive filling in the sprite opened by the latest "sprite" line.
    // Sprites are appended to out as they open, so after a failure out may hold earlier sprites
    // and an unfinished last one; ReadSpriteDescriptions therefore parses into a list of its own.
    // A repeated directive overwrites the earlier values.
    bool ParseSpriteText(const std::string& text, const std::string& source, std::vector<SpriteDescription>& out,
        std::string& error)
    {
        std::istringstream lines(text);
        std::string line;
        int number = 0;
        SpriteDescription* sprite = nullptr;
        bool filled = false;
        const auto fail = [&](const std::string& reason) {
            error = source + ":" + std::to_string(number) + ": " + reason;
            return false;
        };
        // Checks the sprite that is now complete. It can only run once the next "sprite" line or
        // the end of the text is reached, since the directives may come in any order and the shape
        // rules compare several of them. With no sprite open it succeeds.
        const auto finish = [&]() {
            if (sprite == nullptr)
                return true;
            if (!filled)
            {
                error = At(*sprite) + "the sprite has no fill colour";
                return false;
            }
            const std::string fault = CheckShape(*sprite);
            if (!fault.empty())
            {
                error = At(*sprite) + fault;
                return false;
            }
            return true;
        };
        while (std::getline(lines, line))
        {
            // Counted before blank lines are skipped, so that reported numbers match those of a
            // text editor, starting at 1.
            ++number;
            std::vector<std::string> words;
            std::vector<bool> quoted;
            if (!SplitWords(line, words, quoted))
                return fail("a quote is not closed");
            if (words.empty())
                continue;
            const std::string& word = words[0];
            if (word == "sprite")
            {
                // The previous sprite is judged before this line is looked at, so its fault is
                // reported ahead of any fault here. It must also happen before the push_back
                // below, which can move the elements that the sprite pointer refers to.
                if (!finish())
                    return false;
                SpriteDescription next;
                if (words.size() != 4 || !ReadInt(words[2], next.width) || !ReadInt(words[3], next.height))
                    return fail("\"sprite\" takes a name, a width and a height");
                if (next.width < 1 || next.height < 1 || next.width > kMaxSpriteSide || next.height > kMaxSpriteSide)
                    return fail("a sprite's sides run from 1 to " + std::to_string(kMaxSpriteSide));
                next.name = words[1];
                // The name is a file name too: nothing that reaches another folder.
                if (next.name.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789_-") !=
                    std::string::npos)
                    return fail("a sprite's name holds letters, digits, '_' and '-' only");
                next.source = source;
                next.line = number;
                out.push_back(next);
                // Taken anew after each push_back, because growing the vector invalidates the old
                // pointer.
                sprite = &out.back();
                filled = false;
                continue;
            }
            if (sprite == nullptr)
                return fail("\"" + word + "\" before the first sprite");
            if (word == "fill")
            {
                // Four words give an opaque or translucent colour without naming alpha, five name
                // it; the count passed on is therefore 3 or 4.
                if ((words.size() != 4 && words.size() != 5) || !ReadColour(words, 1, words.size() - 1, sprite->fill))
                    return fail("\"fill\" takes red, green, blue and an optional alpha, each 0 to 255");
                filled = true;
            }
            else if (word == "edge")
            {
                if (words.size() != 5 || !ReadColour(words, 1, 3, sprite->edge) || !ReadInt(words[4], sprite->edgeWidth) ||
                    sprite->edgeWidth < 0)
                    return fail("\"edge\" takes red, green, blue (0 to 255) and a width of 0 or more");
            }
            else if (word == "radius")
            {
                if (words.size() != 2 || !ReadInt(words[1], sprite->radius) || sprite->radius < 0)
                    return fail("\"radius\" takes a number of 0 or more");
            }
            else if (word == "border")
            {
                // The order in the text is left, bottom, right, top, so "border 4 8 4 2" gives a
                // bottom of 8 and a top of 2.
                int* borders[4] = { &sprite->borderLeft, &sprite->borderBottom, &sprite->borderRight, &sprite->borderTop };
                bool read = words.size() == 5;
                for (size_t k = 0; read && k < 4; ++k)
                    read = ReadInt(words[k + 1], *borders[k]) && *borders[k] >= 0;
                if (!read)
                    return fail("\"border\" takes left, bottom, right and top, each 0 or more");
            }
            else if (word == "mark")
            {
                if (words.size() != 6 || words[1].empty() || !ReadColour(words, 2, 3, sprite->markColour) ||
                    !ReadInt(words[5], sprite->markSize) || sprite->markSize < 1)
                    return fail("\"mark\" takes a text, red, green, blue (0 to 255) and a size of 1 or more");
                sprite->markText = words[1];
            }
            else
                return fail("unknown directive \"" + word + "\"");
        }
        // No further "sprite" line follows the last sprite, so it is checked here. A text without
        // sprites succeeds and adds nothing.
        return finish();
    }

    bool ReadSpriteDescriptions(const std::string& folder, const std::string& sourcePrefix,
        std::vector<SpriteDescription>& out, std::string& error)
    {
        namespace fs = std::filesystem;
        // Paths are gathered and sorted before anything is read, because a directory's iteration
        // order is unspecified. The sort fixes the order of the sprites in the result, and which
        // of two duplicates counts as the second.
        std::vector<fs::path> sources;
        std::error_code code;
        for (const fs::directory_entry& entry : fs::directory_iterator(folder, code))
        {
            if (entry.path().extension() == ".txt" && entry.is_regular_file(code))
                sources.push_back(entry.path());
        }
        if (code || sources.empty())
        {
            error = "no sprite descriptions (*.txt) in " + folder;
            return false;
        }
        std::sort(sources.begin(), sources.end());
        std::map<std::string, const SpriteDescription*> seen;
        // Everything is parsed into this list and reaches out only after the last check, so a
        // failure leaves out as it was.
        std::vector<SpriteDescription> read;
        for (const fs::path& source : sources)
        {
            std::string text;
            if (!ReadTextFile(source.string(), text, error) ||
                !ParseSpriteText(text, sourcePrefix + source.filename().string(), read, error))
                return false;
        }
        // Runs after all parsing, when the list no longer grows, since the map keeps pointers into
        // it. Names must be unique across all sources and not just within one, as both writing and
        // packing build the picture's path from the name alone.
        for (const SpriteDescription& sprite : read)
        {
            const auto [place, added] = seen.emplace(sprite.name, &sprite);
            if (!added)
            {
                error = At(sprite) + "the sprite \"" + sprite.name + "\" is described already at " +
                        place->second->source + ":" + std::to_string(place->second->line);
                return false;
            }
        }
        out.insert(out.end(), read.begin(), read.end());
        return true;
    }

    namespace
    {
        // The UTF-8 text's code points.
        std::vector<uint32_t> CodePoints(const std::string& text)
        {
            std::vector<uint32_t> points;
            for (size_t i = 0; i < text.size();)
            {
                const unsigned char lead = static_cast<unsigned char>(text[i]);
                // The lead byte tells how many continuation bytes follow, and the shifted mask
                // strips its length bits. For the bytes C3 A9, extra is 1, C3 & 1F gives 3, and (3
                // << 6) | 29 gives E9, the code point of "é".
                const int extra = lead < 0x80 ? 0 : lead < 0xE0 ? 1 : lead < 0xF0 ? 2 : 3;
                uint32_t point = extra == 0 ? lead : lead & (0x3F >> extra);
                // The size test ends the loop when the text stops in the middle of a sequence, so
                // no byte past the end is read.
                for (int k = 1; k <= extra && i + k < text.size(); ++k)
                    point = (point << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
                points.push_back(point);
                i += size_t(extra) + 1;
            }
            return points;
        }

        // Prints the mark over the middle of the picture, blended by the glyphs' coverage.
        bool PrintMark(const SpriteDescription& s, std::vector<uint8_t>& rgba, std::string& error)
        {
            FT_Library library = nullptr;
            FT_Face face = nullptr;
            // Every return after this point goes through here to release what FreeType allocated.
            // The face goes first because it belongs to the library and does not outlive it.
            const auto done = [&](bool result) {
                if (face != nullptr)
                    FT_Done_Face(face);
                if (library != nullptr)
                    FT_Done_FreeType(library);
                return result;
            };
            // The short-circuit order matters: each call needs the result of the one before. A
            // width of 0 makes FreeType use the height for both.
            if (FT_Init_FreeType(&library) != 0 || FT_New_Face(library, kSpriteMarkFace, 0, &face) != 0 ||
                FT_Set_Pixel_Sizes(face, 0, FT_UInt(s.markSize)) != 0)
            {
                error = At(s) + "cannot read the mark's face " + kSpriteMarkFace;
                return done(false);
            }
            // The glyphs' extent on the baseline: advances across, the inked rows up and down.
            struct Placed
            {
                std::vector<uint8_t> coverage;
                int left = 0, top = 0, width = 0, rows = 0;
            };
            // Two passes are needed: the ink's full extent is known only after the last glyph, and
            // the centring depends on it. The coverage is copied since the face has a single glyph
            // slot, which the next FT_Load_Char overwrites.
            std::vector<Placed> glyphs;
            int pen = 0, inkLeft = INT32_MAX, inkRight = INT32_MIN, inkTop = INT32_MIN, inkBottom = INT32_MAX;
            for (uint32_t point : CodePoints(s.markText))
            {
                if (FT_Load_Char(face, point, FT_LOAD_RENDER) != 0)
                {
                    error = At(s) + "the mark's face has no glyph for \"" + s.markText + "\"";
                    return done(false);
                }
                const FT_GlyphSlot slot = face->glyph;
                Placed placed;
                placed.left = pen + slot->bitmap_left;
                placed.top = slot->bitmap_top;
                placed.width = int(slot->bitmap.width);
                placed.rows = int(slot->bitmap.rows);
                // Rows in the bitmap are pitch bytes apart, which can be more than the width; the
                // copy is packed to width bytes a row, the layout the blending below indexes.
                for (int row = 0; row < placed.rows; ++row)
                    for (int column = 0; column < placed.width; ++column)
                        placed.coverage.push_back(slot->bitmap.buffer[row * slot->bitmap.pitch + column]);
                // A glyph without ink, such as a space, leaves the extent alone but still moves
                // the pen. Tops are measured upwards from the baseline, so inkTop takes the
                // maximum and inkBottom the minimum; a descender makes inkBottom negative.
                if (placed.width > 0 && placed.rows > 0)
                {
                    inkLeft = std::min(inkLeft, placed.left);
                    inkRight = std::max(inkRight, placed.left + placed.width);
                    inkTop = std::max(inkTop, placed.top);
                    inkBottom = std::min(inkBottom, placed.top - placed.rows);
                }
                // FreeType gives advances in 1/64 of a pixel, so the shift yields whole pixels:
                // 640 becomes 10.
                pen += int(slot->advance.x >> 6);
                glyphs.push_back(std::move(placed));
            }
            // The limits still have their starting values when no glyph had ink. Returning here,
            // with nothing to print, also keeps those extremes out of the subtraction below.
            if (inkLeft > inkRight)
                return done(true);
            const int inkWidth = inkRight - inkLeft, inkHeight = inkTop - inkBottom;
            if (inkWidth > s.width || inkHeight > s.height)
            {
                error = At(s) + "the mark \"" + s.markText + "\" (" + std::to_string(inkWidth) + " x " +
                        std::to_string(inkHeight) + " texels) does not fit inside the sprite";
                return done(false);
            }
            // The ink's box centred on the picture.
            const int originX = (s.width - inkWidth) / 2 - inkLeft;
            // Picture rows count downwards while glyph tops count upwards, hence the added inkTop
            // here and the subtracted top below. With a height of 32, inkTop 12 and inkBottom -3,
            // the baseline is 8 + 12 = 20 and the ink starts at row 20 - 12 = 8.
            const int baseline = (s.height - inkHeight) / 2 + inkTop;
            for (const Placed& glyph : glyphs)
            {
                for (int row = 0; row < glyph.rows; ++row)
                {
                    for (int column = 0; column < glyph.width; ++column)
                    {
                        const int x = originX + glyph.left + column, y = baseline - glyph.top + row;
                        const float a = glyph.coverage[size_t(row) * size_t(glyph.width) + size_t(column)] / 255.0f;
                        if (x < 0 || y < 0 || x >= s.width || y >= s.height || a <= 0.0f)
                            continue;
                        uint8_t* texel = &rgba[(size_t(y) * size_t(s.width) + size_t(x)) * 4];
                        const SpriteColour& c = s.markColour;
                        // A linear mix by coverage: 51 of 255 is 0.2, so a mark red of 200 over
                        // 100 gives 40 + 80 = 120. Alpha mixes towards 255, so the mark is opaque
                        // where coverage is full, even over a translucent fill.
                        texel[0] = uint8_t(std::lround(c.red * a + texel[0] * (1.0f - a)));
                        texel[1] = uint8_t(std::lround(c.green * a + texel[1] * (1.0f - a)));
                        texel[2] = uint8_t(std::lround(c.blue * a + texel[2] * (1.0f - a)));
                        texel[3] = uint8_t(std::lround(255.0f * a + texel[3] * (1.0f - a)));
                    }
                }
            }
            return done(true);
        }
    }

    // Expects a description that passed the parser's checks: positive sides and a radius of at
    // most half the smaller one. The buffer is replaced, starting fully transparent, and texels
    // outside the outline stay that way.
    bool DrawSprite(const SpriteDescription& s, std::vector<uint8_t>& rgba, std::string& error)
    {
        rgba.assign(size_t(s.width) * size_t(s.height) * 4, 0);
        const float r = float(s.radius);
        for (int y = 0; y < s.height; ++y)
        {
            for (int x = 0; x < s.width; ++x)
            {
                // The texel's centre, and how far inside the rounded outline it lies.
                const float px = x + 0.5f, py = y + 0.5f;
                // The nearest point of the rectangle inset by the radius. The outline lies exactly
                // r away from that rectangle, which handles corners and straight sides alike: with
                // radius 4, texel (0, 0) is 4.95 away, a depth of -0.95 and so outside, while (0,
                // 10) in a taller sprite is 3.5 away, a depth of 0.5.
                const float cx = std::clamp(px, r, s.width - r), cy = std::clamp(py, r, s.height - r);
                const float off = std::hypot(px - cx, py - cy);
                // Inside the inset rectangle the distance is 0 and says nothing about depth, so
                // the nearest side is measured instead. With radius 0 this branch serves the whole
                // sprite.
                const float depth = off > 0.0f ? r - off : std::min({ px, s.width - px, py, s.height - py });
                if (depth < 0.0f)
                    continue;
                // Depth is taken at texel centres, so an edge width of 1 colours the texels at
                // depth 0.5 and leaves those at 1.5 to the fill. A width of 0 never matches.
                const SpriteColour& c = depth < float(s.edgeWidth) ? s.edge : s.fill;
                uint8_t* texel = &rgba[(size_t(y) * size_t(s.width) + size_t(x)) * 4];
                texel[0] = c.red;
                texel[1] = c.green;
                texel[2] = c.blue;
                texel[3] = c.alpha;
            }
        }
        // The mark goes on last because it blends with the colours already there. A size of 0
        // means no mark, and then the font face is not needed at all.
        return s.markSize == 0 || PrintMark(s, rgba, error);
    }

    namespace
    {
        // Top row first into the image files' bottom-first views.
        bool WriteTopFirstPNG(const std::vector<uint8_t>& rgba, int width, int height, const std::string& path)
        {
            std::vector<uint8_t> flipped(rgba.size());
            const size_t row = size_t(width) * 4;
            // Row 0 lands in the last row of the copy: with a height of 3, rows 0, 1, 2 go to 2,
            // 1, 0.
            for (int y = 0; y < height; ++y)
                std::memcpy(&flipped[size_t(height - 1 - y) * row], &rgba[size_t(y) * row], row);
            return WritePNGFile(ImageReference(width, height, int(row), kTexFormatRGBA32, flipped.data()), path);
        }
    }

    // Stops at the first sprite that fails; pictures written before it stay in the folder.
    bool WriteSpritePictures(const std::string& descriptionFolder, const std::string& pictureFolder, std::string& error)
    {
        std::vector<SpriteDescription> sprites;
        if (!ReadSpriteDescriptions(descriptionFolder, descriptionFolder + "/", sprites, error))
            return false;
        std::error_code code;
        // The result is not examined here: if the folder could not be made, the first picture's
        // write fails and reports its path.
        std::filesystem::create_directories(pictureFolder, code);
        for (const SpriteDescription& sprite : sprites)
        {
            const std::string path = pictureFolder + "/" + sprite.name + ".png";
            std::vector<uint8_t> picture;
            if (!DrawSprite(sprite, picture, error))
                return false;
            if (!WriteTopFirstPNG(picture, sprite.width, sprite.height, path))
            {
                error = "cannot write " + path;
                return false;
            }
        }
        return true;
    }

    // Loads and checks every picture before touching the sheet, so a missing, undecodable or
    // wrongly sized one leaves the caller's sheet unchanged. The size check also matters for the
    // copy at the end, which takes its row lengths from the descriptions.
    bool PackSpritePictures(const std::vector<SpriteDescription>& sprites, const std::string& pictureFolder,
        SpriteSheet& sheet, std::string& error)
    {
        // Each sprite's RGBA rows, top row first.
        std::vector<std::vector<uint8_t>> pictures;
        for (const SpriteDescription& sprite : sprites)
        {
            const std::string path = pictureFolder + "/" + sprite.name + ".png";
            std::vector<uint8_t> picture;
            int width = 0, height = 0;
            std::string reason;
            if (!std::filesystem::is_regular_file(path))
            {
                error = At(sprite) + "the picture " + path + " is missing";
                return false;
            }
            if (!ReadPNGFile(path, picture, width, height, reason))
            {
                error = At(sprite) + "the picture " + path + " does not decode (" + reason + ")";
                return false;
            }
            if (width != sprite.width || height != sprite.height)
            {
                error = At(sprite) + "the picture " + path + " is " + std::to_string(width) + " x " +
                        std::to_string(height) + ", the description " + std::to_string(sprite.width) + " x " +
                        std::to_string(sprite.height);
                return false;
            }
            pictures.push_back(std::move(picture));
        }
        // Placed tallest first; the records stay in description order, as a widget without a sprite name shows
        // the atlas's first.
        std::vector<size_t> order(pictures.size());
        for (size_t i = 0; i < order.size(); ++i)
            order[i] = i;
        std::stable_sort(order.begin(), order.end(),
            [&](size_t a, size_t b) { return sprites[a].height > sprites[b].height; });

        sheet = SpriteSheet();
        sheet.width = kSpriteSheetWidth;
        // Widened for any sprite that would not fit with a gap on both sides. This guarantees that
        // a sprite moved to a fresh shelf fits there, so one wrap is enough.
        for (const SpriteDescription& s : sprites)
            sheet.width = std::max(sheet.width, s.width + 2 * kSpriteSheetGap);
        sheet.sprites.resize(sprites.size());
        // Shelves left to right, each as high as its first (tallest) sprite.
        int x = kSpriteSheetGap, y = kSpriteSheetGap, shelf = 0;
        for (size_t i : order)
        {
            const SpriteDescription& s = sprites[i];
            // The right-hand gap counts as part of the space needed, so no sprite touches the
            // sheet's edge. The next shelf starts below the tallest sprite of this one plus a gap.
            if (x + s.width + kSpriteSheetGap > sheet.width)
            {
                x = kSpriteSheetGap;
                y += shelf + kSpriteSheetGap;
                shelf = 0;
            }
            PackedSprite& packed = sheet.sprites[i];
            packed.name = s.name;
            packed.x = x;
            packed.y = y;
            packed.width = s.width;
            packed.height = s.height;
            packed.borderLeft = s.borderLeft;
            packed.borderBottom = s.borderBottom;
            packed.borderRight = s.borderRight;
            packed.borderTop = s.borderTop;
            x += s.width + kSpriteSheetGap;
            shelf = std::max(shelf, s.height);
        }
        sheet.height = 1;
        // Rounds up to a power of two with the bottom gap included: a need of 130 rows gives 256,
        // and exactly 128 stays 128. The width is not rounded.
        while (sheet.height < y + shelf + kSpriteSheetGap)
            sheet.height *= 2;
        sheet.rgba.assign(size_t(sheet.width) * size_t(sheet.height) * 4, 0);
        for (size_t i = 0; i < pictures.size(); ++i)
        {
            const PackedSprite& packed = sheet.sprites[i];
            const size_t row = size_t(packed.width) * 4;
            // Copied row by row because a sheet row is longer than a sprite row. Texels between
            // sprites keep the zeros of the assign above and so stay transparent.
            for (int r = 0; r < packed.height; ++r)
                std::memcpy(&sheet.rgba[(size_t(packed.y + r) * size_t(sheet.width) + size_t(packed.x)) * 4],
                    &pictures[i][size_t(r) * row], row);
        }
        return true;
    }
}
