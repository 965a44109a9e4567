/*
 * Lays out the front alert, routes touches and keys to it and draws it over the frame. Drawing and
 * hit testing both build their geometry with LayoutAlertView from the same alert and view size in
 * points, so a press lands on the button that is seen. SendTouchToAlerts keeps claimed fingers in
 * g_Touches, which DrawAlerts reads to shade the pressed button. The panel is painted on the CPU,
 * then uploaded and drawn as a textured quad; g_Drawing keeps the GL objects between frames.
 */
#include "Classes/UI/AlertLayer.h"

#include "Classes/Nerra/GlesHelper.h"
#include "Classes/Nerra/HeadlessGLContext.h"
#include "Kits/UIKit/UIAlertView.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Input/TouchInput.h"
#include "Runtime/Platform/Platform.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include <GLES3/gl3.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <string>
#include <sys/stat.h>

namespace Nerra
{
    namespace
    {
        // Points.
        constexpr float kPanelWidth = 270.0f;
        // Taken off both sides of the panel, which leaves 270 - 2 * 16 = 238 points for a line of
        // the message.
        constexpr float kMargin = 16.0f;
        constexpr float kTopPadding = 20.0f;
        constexpr float kTitleSize = 17.0f;
        constexpr float kTitleLine = 22.0f;
        constexpr float kMessageSize = 13.0f;
        constexpr float kMessageLine = 17.0f;
        constexpr float kBottomPadding = 18.0f;
        constexpr float kButtonHeight = 44.0f;
        constexpr float kButtonSize = 17.0f;
        constexpr float kCornerRadius = 7.0f;
        // The least room kept between the panel and the view's edges.
        constexpr float kViewMargin = 10.0f;

        struct Rgba
        {
            uint8_t r, g, b, a;
        };
        constexpr Rgba kPanelFill = { 244, 244, 246, 255 };
        constexpr Rgba kPressedFill = { 214, 214, 220, 255 };
        constexpr Rgba kSeparator = { 196, 196, 202, 255 };
        constexpr Rgba kTitleInk = { 16, 16, 20, 255 };
        constexpr Rgba kButtonInk = { 0, 110, 230, 255 };
        constexpr float kDimAlpha = 0.4f;

        constexpr int kReturnKey = 13;
        constexpr int kEnterKey = 271;
        constexpr int kEscapeKey = 27;

        // The touch on an alert: its finger and the button it went down on (-1: none).
        struct AlertTouch
        {
            // Compared as an address and never dereferenced, since the alert may be gone before
            // the finger lifts.
            const Kit::UIAlertView* alert = nullptr;
            int button = -1;
        };
        // Keyed by touch id. An entry lasts from the claimed touch-down until the finger lifts or
        // the touch is cancelled, even if its alert goes away meanwhile.
        std::map<int64_t, AlertTouch> g_Touches;

        // The right and bottom edges are outside, so a point on the border shared by two buttons
        // hits just one of them.
        bool Inside(const CGRect& r, float x, float y)
        {
            return x >= r.x && x < r.x + r.width && y >= r.y && y < r.y + r.height;
        }

        // The system font: regular and bold faces, loaded once; null faces when the machine has none.
        struct Faces
        {
            FT_Library library = nullptr;
            FT_Face regular = nullptr;
            FT_Face bold = nullptr;
        };

        // Tries the folders in their given order. A file that exists but that FreeType cannot open
        // does not end the search; null means no folder had a usable one.
        FT_Face LoadFace(FT_Library library, const char* file)
        {
            std::vector<std::string> folders;
            GetSystemFontFolders(folders);
            for (const std::string& folder : folders)
            {
                const std::string path = folder + "/" + file;
                struct stat info;
                if (stat(path.c_str(), &info) != 0)
                    continue;
                FT_Face face = nullptr;
                if (FT_New_Face(library, path.c_str(), 0, &face) == 0)
                    return face;
            }
            return nullptr;
        }

        Faces& SystemFaces()
        {
            // Runs on the first call only, so a font that was missing then is not looked for
            // again. The library and faces are kept for the life of the process.
            static Faces faces = [] {
                Faces made;
                if (FT_Init_FreeType(&made.library) != 0)
                    return made;
                made.regular = LoadFace(made.library, "DejaVuSans.ttf");
                made.bold = LoadFace(made.library, "DejaVuSans-Bold.ttf");
                // Without a bold file, titles and cancel buttons use the regular face, which may
                // itself be null.
                if (made.bold == nullptr)
                    made.bold = made.regular;
                return made;
            }();
            return faces;
        }

        // Decodes UTF-8; a broken sequence yields one replacement character.
        std::vector<uint32_t> Characters(const std::string& text)
        {
            std::vector<uint32_t> out;
            for (size_t i = 0; i < text.size();)
            {
                const unsigned char c = static_cast<unsigned char>(text[i]);
                // The leading bits give the sequence length: 0xE2 >> 4 is 14, so three bytes. Zero
                // marks a byte that cannot start a sequence.
                const int length = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
                // A bad lead byte, or a sequence cut off by the end of the text, consumes one
                // byte, and decoding resumes at the next.
                if (length == 0 || i + size_t(length) > text.size())
                {
                    out.push_back(0xFFFD);
                    ++i;
                    continue;
                }
                // The mask strips the length bits from the lead byte, then each further byte adds
                // six bits. E2 80 A6 gives 2, then 0x80, then 0x2026, the ellipsis.
                uint32_t code = length == 1 ? c : c & (0xFF >> (length + 1));
                for (int k = 1; k < length; ++k)
                    code = (code << 6) | (static_cast<unsigned char>(text[i + size_t(k)]) & 0x3F);
                out.push_back(code);
                i += size_t(length);
            }
            return out;
        }

        // The advance of a text in pixels at a pixel size; without a face a fixed width a character.
        float TextWidth(FT_Face face, const std::string& text, float pixels)
        {
            // This estimate serves wrapping, as Canvas::Text draws nothing without a face. Ten
            // ASCII letters at size 13 come to 71.5.
            if (face == nullptr)
                return float(text.size()) * pixels * 0.55f;
            // The size is state on the shared face, so each user sets it before loading glyphs. It
            // is rounded to whole pixels here just as in Canvas::Text, so measured and drawn
            // widths agree.
            FT_Set_Pixel_Sizes(face, 0, FT_UInt(std::lround(pixels)));
            float width = 0.0f;
            for (uint32_t code : Characters(text))
                if (FT_Load_Char(face, code, FT_LOAD_DEFAULT) == 0)
                    width += float(face->glyph->advance.x) / 64.0f;
            return width;
        }

        // Words to lines no wider than the width (points); a word wider than a line stands alone.
        std::vector<std::string> WrapText(const std::string& text, float width)
        {
            // Measures with the size in points used as pixels, so the line breaks do not change
            // with the framebuffer's scale.
            std::vector<std::string> lines;
            FT_Face face = SystemFaces().regular;
            size_t start = 0;
            // The comparison includes the end of the text, so a trailing newline yields a last
            // empty line: "a\n" gives "a" and "".
            while (start <= text.size())
            {
                size_t end = text.find('\n', start);
                if (end == std::string::npos)
                    end = text.size();
                const std::string paragraph = text.substr(start, end - start);
                start = end + 1;
                std::string line;
                size_t at = 0;
                while (at < paragraph.size())
                {
                    size_t space = paragraph.find(' ', at);
                    if (space == std::string::npos)
                        space = paragraph.size();
                    const std::string word = paragraph.substr(at, space - at);
                    at = space + 1;
                    // Repeated spaces inside a line survive as empty words, while spaces at the
                    // start of a line are dropped because the line is still empty.
                    const std::string longer = line.empty() ? word : line + " " + word;
                    if (!line.empty() && TextWidth(face, longer, kMessageSize) > width)
                    {
                        lines.push_back(line);
                        line = word;
                    }
                    else
                        line = longer;
                }
                // Also runs for a paragraph with no words, which keeps blank lines in the message.
                lines.push_back(line);
            }
            return lines;
        }

        // An RGBA picture with tightly packed rows, the top row first. Coordinates are pixels from
        // the panel's top left corner.
        struct Canvas
        {
            int width = 0;
            int height = 0;
            std::vector<uint8_t> rgba;

            // Ignores pixels outside the canvas, so callers need not clip. The stored alpha is
            // left alone, which keeps the rounded corners cut out whatever is painted later. Ink
            // 16 at half coverage over 244 gives 130.
            void Blend(int x, int y, Rgba c, float coverage)
            {
                if (x < 0 || y < 0 || x >= width || y >= height || coverage <= 0.0f)
                    return;
                uint8_t* p = &rgba[(size_t(y) * size_t(width) + size_t(x)) * 4];
                const float a = std::min(1.0f, coverage) * (c.a / 255.0f);
                p[0] = uint8_t(std::lround(p[0] + (c.r - p[0]) * a));
                p[1] = uint8_t(std::lround(p[1] + (c.g - p[1]) * a));
                p[2] = uint8_t(std::lround(p[2] + (c.b - p[2]) * a));
            }

            // Edges are rounded to whole pixels with the right and bottom ones excluded, so two
            // fills that share an edge neither overlap nor leave a gap.
            void Fill(float x0, float y0, float x1, float y1, Rgba c)
            {
                for (int y = std::max(0, int(std::lround(y0))); y < std::min(height, int(std::lround(y1))); ++y)
                    for (int x = std::max(0, int(std::lround(x0))); x < std::min(width, int(std::lround(x1))); ++x)
                        Blend(x, y, c, 1.0f);
            }

            // A line of text centred on cx with its baseline at y (pixels).
            void Text(FT_Face face, const std::string& text, float pixels, float cx, float baseline, Rgba ink)
            {
                if (face == nullptr || text.empty())
                    return;
                // Half the measured width to the left of the centre: a text 100 wide centred on
                // 270 starts at 220. Measuring loads glyphs into the face's slot, so it is
                // finished before drawing begins.
                float pen = cx - TextWidth(face, text, pixels) / 2.0f;
                FT_Set_Pixel_Sizes(face, 0, FT_UInt(std::lround(pixels)));
                for (uint32_t code : Characters(text))
                {
                    if (FT_Load_Char(face, code, FT_LOAD_RENDER) != 0)
                        continue;
                    // The slot belongs to the face and the next load overwrites it, so each glyph
                    // is blended before moving on.
                    const FT_GlyphSlot g = face->glyph;
                    const int left = int(std::lround(pen)) + g->bitmap_left;
                    // FreeType measures bitmap_top upwards from the baseline while rows here run
                    // downwards, hence the subtraction: a baseline at 37 and a top of 12 start the
                    // glyph at row 25.
                    const int top = int(std::lround(baseline)) - g->bitmap_top;
                    // Rows are stepped by the bitmap's pitch, which can be larger than its width.
                    // Each byte is a grey level used as coverage, 255 being full ink.
                    for (unsigned row = 0; row < g->bitmap.rows; ++row)
                        for (unsigned column = 0; column < g->bitmap.width; ++column)
                            Blend(left + int(column), top + int(row), ink,
                                g->bitmap.buffer[row * unsigned(g->bitmap.pitch) + column] / 255.0f);
                    pen += float(g->advance.x) / 64.0f;
                }
            }
        };

        // The GL objects made for one EGL context. A program of 0 means they are still to be
        // created.
        struct Drawing
        {
            void* context = nullptr;
            GLuint program = 0;
            GLint position = -1;
            GLint uv = -1;
            GLint picture = -1;
            GLint tint = -1;
            GLuint panel = 0;
            GLuint white = 0;
            bool es3 = false;
        };
        Drawing g_Drawing;

        // Only the fragment stage is given here; v_uv has to match what the linked vertex stage
        // writes. Multiplying by the tint lets one program draw both the dimming, from a white
        // texel, and the panel, with a tint of ones.
        GLuint CompileProgram()
        {
            return LinkScreenQuadProgram(
                "precision mediump float;\nvarying vec2 v_uv;\nuniform sampler2D u_picture;\nuniform vec4 u_tint;\n"
                "void main() { gl_FragColor = texture2D(u_picture, v_uv) * u_tint; }\n");
        }

        // Leaves the new texture bound, which the upload of the white texel in DrawAlerts relies
        // on. Clamping and the lack of mipmaps let OpenGL ES 2 sample a panel whose sides are not
        // powers of two.
        GLuint MakeTexture()
        {
            GLuint texture = 0;
            glGenTextures(1, &texture);
            glBindTexture(GL_TEXTURE_2D, texture);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
            return texture;
        }

        // A quad of pixels (origin top left) in a framebuffer of that size.
        void DrawQuad(const Drawing& d, float x0, float y0, float x1, float y1, int width, int height)
        {
            // Maps pixels to clip space and turns y over, since GL counts upwards: in a height of
            // 960, y 240 becomes 0.5.
            const float l = x0 / float(width) * 2 - 1, r = x1 / float(width) * 2 - 1;
            const float t = 1 - y0 / float(height) * 2, b = 1 - y1 / float(height) * 2;
            // Strip order: bottom left, bottom right, top left, top right. The arrays are read
            // from client memory during the draw call, so no buffer object may be bound to
            // GL_ARRAY_BUFFER when this runs.
            const float positions[] = { l, b, r, b, l, t, r, t };
            // The picture's first row is its top.
            const float uvs[] = { 0, 1, 1, 1, 0, 0, 1, 0 };
            GLESCHK(glVertexAttribPointer(GLuint(d.position), 2, GL_FLOAT, GL_FALSE, 0, positions));
            GLESCHK(glVertexAttribPointer(GLuint(d.uv), 2, GL_FLOAT, GL_FALSE, 0, uvs));
            GLESCHK(glDrawArrays(GL_TRIANGLE_STRIP, 0, 4));
        }
    }

    // Returns an owning pointer, so the alert outlives its own dismissal until the caller is done
    // with it. Null when no alert is shown.
    std::shared_ptr<Kit::UIAlertView> FrontAlertView()
    {
        const std::vector<std::shared_ptr<Kit::UIAlertView>> shown = Kit::VisibleAlertViews();
        return shown.empty() ? nullptr : shown.front();
    }

    // Works in points. The panel and button rectangles are in view coordinates, but the baselines
    // count from the panel's top. A title, one message line and two buttons give 20 + 22 + 17 + 18
    // + 44 = 121 points of height; in a 320 by 480 view the panel then sits at 25, 179, with
    // baselines at 37 and 55.
    AlertLayout LayoutAlertView(const Kit::UIAlertView& alert, CGSize view)
    {
        AlertLayout layout;
        float y = kTopPadding;
        if (!alert.title().empty())
        {
            layout.titleBaseline = y + kTitleSize;
            y += kTitleLine;
        }
        const int count = alert.numberOfButtons();
        // Two buttons share one row; any other count is stacked, so three take 132 points.
        const float buttonsHeight = (count == 2 ? 1 : float(count)) * kButtonHeight;
        if (!alert.message().empty())
        {
            layout.messageLines = WrapText(alert.message(), kPanelWidth - 2 * kMargin);
            // A message too long for the view keeps the lines that fit, the last ending in an ellipsis, so that
            // the buttons stay on the screen.
            const float room = view.height - 2 * kViewMargin - y - kBottomPadding - buttonsHeight;
            // With a title and two buttons in a view 320 high, the room is 196 points and 11 lines
            // fit. The minimum of one also keeps a negative room out of the unsigned conversion.
            const size_t fit = size_t(std::max(1.0f, std::floor(room / kMessageLine)));
            if (layout.messageLines.size() > fit)
            {
                layout.messageLines.resize(fit);
                layout.messageLines.back() += "\u2026";
            }
            for (size_t i = 0; i < layout.messageLines.size(); ++i)
                layout.messageBaselines.push_back(y + kMessageSize + float(i) * kMessageLine);
            y += float(layout.messageLines.size()) * kMessageLine;
        }
        y += kBottomPadding;
        const float height = y + buttonsHeight;
        layout.panel = MakeRect(std::floor((view.width - kPanelWidth) / 2), std::floor((view.height - height) / 2),
            kPanelWidth, height);
        const float top = layout.panel.y + y;
        const bool cancel = alert.cancelButtonIndex() == 0;
        // Rectangles are added in the order of the alert's button indexes, wherever they end up on
        // screen, so a position in this list can be passed straight to the alert.
        for (int i = 0; i < count; ++i)
        {
            // Side by side, button 0 is on the left. In a stack of three with a cancel button at
            // index 0, buttons 0, 1 and 2 take rows 2, 0 and 1.
            if (count == 2)
                layout.buttons.push_back(MakeRect(layout.panel.x + float(i) * kPanelWidth / 2, top, kPanelWidth / 2, kButtonHeight));
            else
            {
                // The cancel button goes last.
                const int row = cancel ? (i == 0 ? count - 1 : i - 1) : i;
                layout.buttons.push_back(MakeRect(layout.panel.x, top + float(row) * kButtonHeight, kPanelWidth, kButtonHeight));
            }
        }
        return layout;
    }

    // Returns the alert's button index, or -1 when the point is on none.
    int AlertButtonAt(const AlertLayout& layout, float x, float y)
    {
        for (size_t i = 0; i < layout.buttons.size(); ++i)
            if (Inside(layout.buttons[i], x, y))
                return int(i);
        return -1;
    }

    // True means the touch belongs to the alerts and the game should not see it. The position and
    // the view size are in the points that LayoutAlertView uses.
    bool SendTouchToAlerts(int64_t id, int phase, float x, float y, CGSize view, bool gameHasTouch)
    {
        const std::shared_ptr<Kit::UIAlertView> alert = FrontAlertView();
        auto found = g_Touches.find(id);
        if (found == g_Touches.end())
        {
            // A touch is claimed only as it begins, so a finger the game already holds stays with
            // the game when an alert appears.
            if (alert == nullptr || gameHasTouch || phase != kTouchBegan)
                return false;
            // Stored even with button -1, so a press beside the buttons is swallowed too.
            g_Touches[id] = AlertTouch{ alert.get(), AlertButtonAt(LayoutAlertView(*alert, view), x, y) };
            return true;
        }
        // A claimed finger stays claimed while it is down, even once its alert has gone.
        if (phase == kTouchMoved || phase == kTouchStationary || phase == kTouchBegan)
            return true;
        // Copied because erasing invalidates the iterator. The entry is removed before the
        // dismissal, so it is already gone when that call runs.
        const AlertTouch touch = found->second;
        g_Touches.erase(found);
        // The button answers when the finger goes up on it, on the alert it went down on.
        if (phase == kTouchEnded && alert != nullptr && alert.get() == touch.alert && touch.button >= 0 &&
            AlertButtonAt(LayoutAlertView(*alert, view), x, y) == touch.button)
            alert->dismissWithClickedButtonIndex(touch.button);
        return true;
    }

    // True means the key was taken. Keys other than return, enter and escape pass through, as do
    // these three when no alert is shown.
    bool SendKeyToAlerts(int key, bool down)
    {
        if (key != kReturnKey && key != kEnterKey && key != kEscapeKey)
            return false;
        const std::shared_ptr<Kit::UIAlertView> alert = FrontAlertView();
        if (alert == nullptr)
            return false;
        // The release is swallowed as well, but only the press answers the alert.
        if (!down)
            return true;
        // Return and enter pick the button after cancel, or cancel when there is none after it:
        // with cancel at 0, two buttons give 1 and a single one gives 0. A negative cancel index
        // makes escape do nothing, though the key is still taken.
        const int cancel = alert->cancelButtonIndex();
        int button = -1;
        if (key == kEscapeKey)
            button = cancel;
        else if (alert->numberOfButtons() > cancel + 1)
            button = cancel + 1;
        else
            button = cancel;
        if (button >= 0)
            alert->dismissWithClickedButtonIndex(button);
        return true;
    }

    // Paints the front alert into a CPU canvas, then draws a dimming quad and the panel into the
    // given framebuffer. Width and height are pixels and view is in points; an empty size on
    // either side returns before any GL call.
    void DrawAlerts(uint32_t framebuffer, int width, int height, CGSize view)
    {
        const std::shared_ptr<Kit::UIAlertView> alert = FrontAlertView();
        if (alert == nullptr || width <= 0 || height <= 0 || view.width <= 0 || view.height <= 0)
            return;
        // Pixels per point, taken from the height and used for both axes: 960 pixels over 480
        // points give 2, so a panel of 270 by 121 points becomes 540 by 242 pixels.
        const float scale = float(height) / view.height;
        const AlertLayout layout = LayoutAlertView(*alert, view);
        Faces& faces = SystemFaces();

        // The panel, drawn at the framebuffer's pixels.
        Canvas canvas;
        canvas.width = int(std::lround(layout.panel.width * scale));
        canvas.height = int(std::lround(layout.panel.height * scale));
        canvas.rgba.assign(size_t(canvas.width) * size_t(canvas.height) * 4, 0);
        const float radius = kCornerRadius * scale;
        for (int y = 0; y < canvas.height; ++y)
            for (int x = 0; x < canvas.width; ++x)
            {
                // Rounded corners: coverage by the distance to the corner's centre.
                const float cx = std::clamp(float(x) + 0.5f, radius, float(canvas.width) - radius);
                // Clamping finds the nearest point of the panel shrunk by the radius. Away from
                // the corners the distance is at most the radius along one axis, so the edges stay
                // straight.
                const float cy = std::clamp(float(y) + 0.5f, radius, float(canvas.height) - radius);
                const float distance = std::hypot(float(x) + 0.5f - cx, float(y) + 0.5f - cy);
                uint8_t* p = &canvas.rgba[(size_t(y) * size_t(canvas.width) + size_t(x)) * 4];
                p[0] = kPanelFill.r;
                p[1] = kPanelFill.g;
                p[2] = kPanelFill.b;
                // The half pixel softens the edge: with a radius of 14, a distance of 13 gives
                // alpha 255, 14 gives 128 and 15 gives 0.
                p[3] = uint8_t(std::lround(std::clamp(radius - distance + 0.5f, 0.0f, 1.0f) * 255));
            }
        const float cx = canvas.width / 2.0f;
        canvas.Text(faces.bold, alert->title(), kTitleSize * scale, cx, layout.titleBaseline * scale, kTitleInk);
        for (size_t i = 0; i < layout.messageLines.size(); ++i)
            canvas.Text(faces.regular, layout.messageLines[i], kMessageSize * scale, cx,
                layout.messageBaselines[i] * scale, kTitleInk);
        int pressed = -1;
        // An entry keeps the button the finger went down on, so the shading stays when the finger
        // slides off. With several fingers on the alert, the one with the highest id decides.
        for (const auto& entry : g_Touches)
            if (entry.second.alert == alert.get())
                pressed = entry.second.button;
        // Half a point but never under one pixel: 1 at a scale of 2, and 2 at a scale of 3.
        const float line = std::max(1.0f, std::round(scale * 0.5f));
        for (size_t i = 0; i < layout.buttons.size(); ++i)
        {
            const CGRect& b = layout.buttons[i];
            // Buttons are in view coordinates, so the panel's origin is taken off before scaling
            // to canvas pixels.
            const float x0 = (b.x - layout.panel.x) * scale, y0 = (b.y - layout.panel.y) * scale;
            const float x1 = x0 + b.width * scale, y1 = y0 + b.height * scale;
            if (int(i) == pressed)
                canvas.Fill(x0, y0, x1, y1, kPressedFill);
            // Painted after the pressed fill, which would otherwise cover the separator.
            canvas.Fill(x0, y0, x1, y0 + line, kSeparator);
            // True just for the right one of two buttons side by side, as stacked buttons start at
            // the panel's left edge.
            if (x0 > 0.5f)
                canvas.Fill(x0, y0, x0 + line, y1, kSeparator);
            const bool isCancel = int(i) == alert->cancelButtonIndex();
            // Text takes a baseline, not a centre, so it is set below the middle of the button by
            // 0.36 of the type size.
            canvas.Text(isCancel ? faces.bold : faces.regular, alert->buttonTitleAtIndex(int(i)), kButtonSize * scale,
                (x0 + x1) / 2, (y0 + y1) / 2 + kButtonSize * scale * 0.36f, kButtonInk);
        }

        Drawing& d = g_Drawing;
        // Textures and programs belong to the context that made them: a new context starts afresh.
        if (d.context != GetCurrentEGLContext())
        {
            // The old names are dropped without being deleted, since in the new context the same
            // numbers could refer to other objects.
            d = Drawing();
            d.context = GetCurrentEGLContext();
        }
        // Paired with AfterExternalRendering below. There is no return between the two, so the
        // device gets both calls even when no program could be made.
        if (IsGfxDevice())
            GetGfxDevice().BeforeExternalRendering();
        if (!d.program)
        {
            d.program = CompileProgram();
            d.position = glGetAttribLocation(d.program, "a_position");
            d.uv = glGetAttribLocation(d.program, "a_uv");
            d.picture = glGetUniformLocation(d.program, "u_picture");
            d.tint = glGetUniformLocation(d.program, "u_tint");
            const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
            // Decides whether glBindVertexArray may be called, as OpenGL ES 2 has no such core
            // function.
            d.es3 = version && std::strncmp(version, "OpenGL ES 3", 11) == 0;
            d.panel = MakeTexture();
            // Made last so that it is the bound texture when the single white texel is uploaded.
            d.white = MakeTexture();
            const uint8_t white[4] = { 255, 255, 255, 255 };
            GLESCHK(glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white));
        }
        if (d.program)
        {
            GLESCHK(glBindFramebuffer(GL_FRAMEBUFFER, framebuffer));
            GLESCHK(glViewport(0, 0, width, height));
            GLESCHK(glDisable(GL_DEPTH_TEST));
            GLESCHK(glDisable(GL_SCISSOR_TEST));
            GLESCHK(glDisable(GL_CULL_FACE));
            GLESCHK(glDisable(GL_STENCIL_TEST));
            // Blending would otherwise change the framebuffer's alpha, so just the colour channels
            // are written.
            GLESCHK(glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_FALSE));
            GLESCHK(glEnable(GL_BLEND));
            GLESCHK(glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA));
            GLESCHK(glUseProgram(d.program));
            // OpenGL ES 3 accepts client memory arrays only with the default vertex array object
            // bound.
            if (d.es3)
                GLESCHK(glBindVertexArray(0));
            GLESCHK(glBindBuffer(GL_ARRAY_BUFFER, 0));
            GLESCHK(glActiveTexture(GL_TEXTURE0));
            GLESCHK(glUniform1i(d.picture, 0));
            GLESCHK(glEnableVertexAttribArray(GLuint(d.position)));
            GLESCHK(glEnableVertexAttribArray(GLuint(d.uv)));
            // The screen dimmed, then the panel over it.
            GLESCHK(glBindTexture(GL_TEXTURE_2D, d.white));
            // Black at 0.4 over the scene keeps 60 percent of each colour, so 200 becomes 120.
            GLESCHK(glUniform4f(d.tint, 0, 0, 0, kDimAlpha));
            DrawQuad(d, 0, 0, float(width), float(height), width, height);
            GLESCHK(glBindTexture(GL_TEXTURE_2D, d.panel));
            GLESCHK(glPixelStorei(GL_UNPACK_ALIGNMENT, 1));
            // Uploaded on each draw, as the text, the pressed button and the panel's size can
            // differ from the last one.
            GLESCHK(glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, canvas.width, canvas.height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                canvas.rgba.data()));
            GLESCHK(glUniform4f(d.tint, 1, 1, 1, 1));
            // Whole pixel positions and the canvas's own size map each texel to one pixel, so
            // nearest filtering keeps the text sharp.
            const float x0 = std::round(layout.panel.x * scale), y0 = std::round(layout.panel.y * scale);
            DrawQuad(d, x0, y0, x0 + float(canvas.width), y0 + float(canvas.height), width, height);
            GLESCHK(glDisableVertexAttribArray(GLuint(d.position)));
            GLESCHK(glDisableVertexAttribArray(GLuint(d.uv)));
            GLESCHK(glBindTexture(GL_TEXTURE_2D, 0));
            GLESCHK(glUseProgram(0));
            GLESCHK(glDisable(GL_BLEND));
            // Alpha writes are turned on again, because the mask would also apply to later draws
            // and clears.
            GLESCHK(glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE));
        }
        if (IsGfxDevice())
            GetGfxDevice().AfterExternalRendering();
    }
}
