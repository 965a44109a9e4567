/*
 * Paints and measures GUI controls from a style's states, font, padding and alignment. Draw and
 * DrawWithTextSelection pick a state, paint its background, then hand the image and text to
 * DrawContent; DrawWithControlID first works out the hover, active and focus flags from the
 * current event and the shared GUI state. CalcSize, CalcHeight and the cursor queries read the
 * same kind of text mesh that DrawContent draws, so measured and painted text agree on font and
 * wrapping. The clip matrix is shared by all GUI draws and stays set, so code that narrows it must
 * put the top clip rectangle back. Text meshes are fetched at the point of use and not kept,
 * because a glyph rebuild can drop them.
 */
#include "Runtime/IMGUI/GUIStyle.h"

#include <algorithm>
#include <cmath>

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Camera/DrawGUITexture.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/IMGUI/GUIMaterials.h"
#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/Text/TextMeshGenerator.h"
#include "Runtime/Serialize/ResourceManager.h"
#include "Runtime/Shaders/Properties/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Text/Font.h"
#include "Runtime/Textures/BuiltinTextures.h"
#include "Runtime/Textures/Texture.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Utilities/Log.h"

namespace
{
    // Fonts are remembered by instance id and looked up again at each use, so a lookup that gives
    // null leads on to the next fallback instead of to a stale pointer.
    int s_DefaultFontID = 0;
    int s_BuiltinFontID = 0;

    Font* FindBuiltinFont()
    {
        return static_cast<Font*>(GetBuiltinResources().GetResource(ClassID::Font, "Arial.ttf"));
    }

    constexpr int kTabSize = 16;

    float Snap(float v) { return std::floor(v + 0.5f); }

    ColorRGBAf Multiply(const ColorRGBAf& a, const ColorRGBAf& b)
    {
        return ColorRGBAf(a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a);
    }

    // GetStyleState treats a state without a background as not filled in and falls back to another
    // one.
    bool HasBackground(const GUIStyleState& state)
    {
        return !PPtr<Texture>(state.background.instanceID).IsNull();
    }

    Texture* ContentImage(const GUIContent& content)
    {
        return PPtr<Texture>(content.image);
    }

    // The matrix stays in force for later GUI draws until it is set again, so a caller that
    // narrows the clip has to restore it.
    void SetClipRect(const Rectf& rect)
    {
        Nerra::SetBuiltinMatrix("_GUIClipTextureMatrix", GUIClip::ClipTextureMatrix(rect));
    }

    // Rectangles that do not meet give a zero size, never a negative one: spans 0..10 and 20..30
    // give x0 = 20, x1 = 10 and a width of max(0, -10) = 0. DrawContent relies on this to detect
    // that nothing is visible.
    Rectf Intersect(const Rectf& a, const Rectf& b)
    {
        const float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
        const float x1 = std::min(a.x + a.width, b.x + b.width), y1 = std::min(a.y + a.height, b.y + b.height);
        return Rectf(x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0));
    }
}

// Null selects the built-in font; if that is not found either, id 0 is stored and GetCurrentFont
// moves on to LoadDefaultFont.
void GUIStyle::SetDefaultFont(Font* font)
{
    if (font == nullptr)
        font = FindBuiltinFont();
    s_DefaultFontID = font != nullptr ? font->GetInstanceID() : 0;
}

Font* GUIStyle::GetDefaultFont()
{
    return PPtr<Font>(s_DefaultFontID);
}

// A font that was found is remembered by id. A failure stores 0, so the next call searches again
// and logs again.
Font* GUIStyle::LoadDefaultFont()
{
    if (Font* builtin = PPtr<Font>(s_BuiltinFontID))
        return builtin;
    Font* builtin = FindBuiltinFont();
    s_BuiltinFontID = builtin != nullptr ? builtin->GetInstanceID() : 0;
    if (builtin == nullptr)
        LogString("Couldn't load default font or font material!");
    return builtin;
}

// The style's own font wins, then the default set through SetDefaultFont, then the built-in one.
// The result can still be null, which GetLineHeight answers with 0.
Font* GUIStyle::GetCurrentFont() const
{
    if (Font* own = PPtr<Font>(m_Font.instanceID))
        return own;
    if (Font* font = GetDefaultFont())
        return font;
    return LoadDefaultFont();
}

// Padding is taken off without a clamp: a width of 100 with 10 left and 6 right leaves 84, while
// padding larger than the rectangle gives a negative size.
Rectf GUIStyle::GetContentRect(const Rectf& r) const
{
    return Rectf(r.x + float(m_Padding.left), r.y + float(m_Padding.top),
        r.width - float(m_Padding.left + m_Padding.right), r.height - float(m_Padding.top + m_Padding.bottom));
}

// Later checks override earlier ones: focus beats hover, and active beats both but needs hover as
// well, so a pressed control looks released while the pointer is off it. The candidate is used
// only if it has a background; otherwise the on-normal state (when on, and if it has one) or the
// normal state is returned. The text colour comes from the returned state too, so a state that
// sets just a text colour has no effect.
const GUIStyleState& GUIStyle::GetStyleState(bool hover, bool active, bool on, bool keyboardFocus,
    const GUIState& state) const
{
    // The same offsets are added to either base, so the on states must keep the order of the off
    // states and kNormal must be 0.
    const int base = on ? kOnNormal : kNormal;
    const GUIStyleState* candidate = nullptr;
    if (state.enabled != 0)
    {
        if (hover)
            candidate = &m_States[base + kHover];
        // A focused state without a background borrows the hover look.
        if (keyboardFocus)
            candidate = HasBackground(m_States[base + kFocused]) ? &m_States[base + kFocused] : &m_States[base + kHover];
        if (hover && active)
            candidate = &m_States[base + kActive];
    }
    if (candidate != nullptr && HasBackground(*candidate))
        return *candidate;
    if (on && HasBackground(m_States[kOnNormal]))
        return m_States[kOnNormal];
    return m_States[kNormal];
}

// Places image and text as one block. Example: kImageLeft, a 100x20 rectangle at 0,0, a 40x40
// image, 50x16 text and alignment 4. The scale is min(50/40, 20/40) = 0.5, so the image is 20x20
// and the block 70x20. X = floor(0.5 * 30 + 0.5) = 15 and Y = 0, which puts the image at 15,0 and
// the text at 36,2 after a one-pixel gap.
GUIContentRects GUIStyle::CalcContentRects(const Rectf& r, float iw, float ih, float tw, float th,
    int imagePosition, int alignment, const Vector2f& offset)
{
    GUIContentRects out;
    float scaledWidth = 0.0f, scaledHeight = 0.0f;
    // The range test needs the image modes to have consecutive values. A missing image arrives
    // with iw = 0 and must not reach the divisions below.
    if (imagePosition >= kImageLeft && imagePosition <= kImageOnly && iw > 0.0f)
    {
        float s = 0.0f;
        if (imagePosition == kImageLeft)
            s = std::min((r.width - tw) / iw, r.height / ih);
        else if (imagePosition == kImageAbove)
            s = std::min(r.width / iw, (r.height - th) / ih);
        else
            s = std::min(r.width / iw, r.height / ih);
        // Images shrink to fit but are never enlarged. When the text takes all the room the scale
        // would be negative; it becomes 0 and the image is left out.
        s = std::clamp(s, 0.0f, 1.0f);
        scaledWidth = std::floor(iw * s + 0.5f);
        scaledHeight = std::floor(ih * s + 0.5f);
    }
    switch (imagePosition)
    {
        case kImageLeft:
            out.totalWidth = tw + scaledWidth;
            out.totalHeight = std::max(scaledHeight, th);
            break;
        case kImageAbove:
            out.totalWidth = std::max(scaledWidth, tw);
            out.totalHeight = th + scaledHeight;
            break;
        case kImageOnly:
            out.totalWidth = scaledWidth;
            out.totalHeight = scaledHeight;
            break;
        default:
            out.totalWidth = tw;
            out.totalHeight = th;
            break;
    }
    // The nine anchors run row by row: a % 3 is the column and a / 3 the row, so 5 means right (2)
    // and middle (1). Values out of range count as 0, the upper left.
    const int a = alignment >= 0 && alignment < 9 ? alignment : 0;
    const float factors[3] = { 0.0f, 0.5f, 1.0f };
    const float W = out.totalWidth, H = out.totalHeight;
    // The block starts on a whole pixel, so glyphs and images are not blurred by centring.
    const float X = std::floor(r.x + factors[a % 3] * (r.width - W) + offset.x + 0.5f);
    const float Y = std::floor(r.y + factors[a / 3] * (r.height - H) + offset.y + 0.5f);
    switch (imagePosition)
    {
        case kImageLeft:
            if (scaledWidth > 0.0f)
                out.image = Rectf(X, Y + (H - scaledHeight) * 0.5f, scaledWidth, scaledHeight);
            if (tw > 0.0f)
                out.text = Rectf(scaledWidth > 0.0f ? X + scaledWidth + 1.0f : X, Y + (H - th) * 0.5f, tw, th);
            break;
        case kImageAbove:
        case kImageOnly:
            if (scaledWidth > 0.0f)
                out.image = Rectf(std::floor(X + (W - scaledWidth) * 0.5f + 0.5f), Y, scaledWidth, scaledHeight);
            if (imagePosition == kImageAbove && tw > 0.0f)
                out.text = Rectf(std::floor(X + (W - tw) * 0.5f + 0.5f), Y + scaledHeight, tw, th);
            break;
        default:
            if (tw > 0.0f)
                out.text = Rectf(X, Y, tw, th);
            break;
    }
    return out;
}

// 0 tells the text generator not to wrap. With the image on the left, its scaled width is taken
// off first: a 100x20 content rectangle and a 40x40 image give s = 0.5 and a wrap width of 80. The
// text size is not known yet, so this scale ignores it.
float GUIStyle::WrapWidth(const Rectf& contentRect, Texture* image) const
{
    if (!m_WordWrap)
        return 0.0f;
    float width = contentRect.width;
    if (m_ImagePosition == kImageLeft && image != nullptr)
    {
        const float iw = float(image->GetDataWidth()), ih = float(image->GetDataHeight());
        if (iw > 0.0f && ih > 0.0f)
        {
            const float s = std::clamp(std::min(contentRect.height / ih, contentRect.width / iw), 0.0f, 1.0f);
            width -= std::floor(s * iw + 0.5f);
        }
    }
    return width;
}

// Can return null, as it does for a word-wrapped image-only style, so callers test the result. The
// pointer is for immediate use; ask again after anything that may build other text.
TextMeshGenerator* GUIStyle::GetGenerator(const Rectf& contentRect, GUIContent& content, ColorRGBA32 color)
{
    if (m_WordWrap && m_ImagePosition == kImageOnly)
        return nullptr;
    return TextMeshGenerator::Get(content.text.text, content.text.length, GetCurrentFont(), m_Alignment, 3, WrapWidth(contentRect, ContentImage(content)),
        float(kTabSize), 1.0f, m_RichText, true, color, m_FontSize, m_FontStyle);
}

// Gives the same product as DrawContent's text colour for the normal state, including the halved
// alpha when disabled, so a metrics request matches the mesh drawn for a control in that state.
ColorRGBAf GUIStyle::MetricsColor() const
{
    const GUIState& state = GetGUIState();
    ColorRGBAf color = Multiply(Multiply(m_States[kNormal].textColor, state.color), state.contentColor);
    if (state.enabled == 0)
        color.a *= 0.5f;
    return color;
}

TextMeshGenerator* GUIStyle::GetMetricsGenerator(const Rectf& contentRect, GUIContent& content)
{
    return GetGenerator(contentRect, content, ToColorRGBA32(MetricsColor()));
}

// Fixed sizes replace the given ones, and a fixed size of 0 means not fixed.
void GUIStyle::Draw(const Rectf& position, GUIContent& content, bool hover, bool active, bool on, bool keyboardFocus)
{
    GUIState& state = GetGUIState();
    const float w = m_FixedWidth != 0.0f ? m_FixedWidth : position.width;
    const float h = m_FixedHeight != 0.0f ? m_FixedHeight : position.height;
    // The edges are rounded, not the size, so neighbours share an edge without gap or overlap.
    // With x = 10.4 and width 20.3 the edges are 10 and 31, and a neighbour starting at 30.7
    // begins at 31 as well.
    const float x0 = Snap(position.x), y0 = Snap(position.y);
    const float x1 = Snap(position.x + w), y1 = Snap(position.y + h);
    const Rectf drawn(x0, y0, x1 - x0, y1 - y0);
    // Skips controls wholly above or below the clip, which saves the text work for long scrolled
    // lists. Controls that are outside sideways are still drawn and left to the clip matrix.
    const Rectf& top = GUIClip::GetTopRect(state.clip);
    if (y1 < top.y || y0 > top.y + top.height)
        return;
    // Turning hoverAllowed off also suppresses the active look, since GetStyleState needs hover
    // for it.
    const GUIStyleState& chosen = GetStyleState(hover && state.ids->hoverAllowed, active, on, keyboardFocus, state);
    DrawBackground(drawn, chosen);
    DrawContent(drawn, content, chosen);
}

// The tooltips are handled after Draw and do not depend on it, so a control that Draw skipped can
// still set one.
void GUIStyle::DrawWithControlID(const Rectf& position, GUIContent& content, int id, bool on)
{
    GUIState& state = GetGUIState();
    const InputEvent& event = *state.event;
    const bool mouseOver = position.Contains(event.mousePosition.x, event.mousePosition.y);
    const int hot = state.GetHotControl();
    bool hover = false;
    if (mouseOver && state.clip.mouseInsideClip)
    {
        // Marked even when another control is hot: the pointer is over this GUI either way.
        state.mouseUsed = 1;
        // While a control is hot, the others show no hover, so dragging from a button across its
        // neighbours does not light them up. With hot = 7, control 3 gets hover = false and
        // control 7 keeps it.
        hover = hot == 0 || hot == id;
    }
    const bool active = mouseOver && hot == id && state.enabled != 0;
    const bool keyboardFocus = state.enabled != 0 && state.keyboardControl == id && state.showKeyboardFocus != 0;
    Draw(position, content, hover, active, on, keyboardFocus);
    if (!content.tooltip.IsEmpty())
    {
        // The hot control keeps its tooltip even when the pointer has left its rectangle.
        if ((hover && state.clip.mouseInsideClip) || active || hot == id)
            state.SetMouseTooltip(content.tooltip);
        if (keyboardFocus)
            state.SetKeyboardTooltip(content.tooltip);
    }
}

void GUIStyle::DrawBackground(const Rectf& position, const GUIStyleState& chosen) const
{
    const GUIState& state = GetGUIState();
    // Set before the early return, so DrawContent can count on the top clip even when the state
    // has no background.
    SetClipRect(GUIClip::GetTopRect(state.clip));
    Texture* background = PPtr<Texture>(chosen.background.instanceID);
    if (background == nullptr)
        return;
    ColorRGBAf color = Multiply(state.color, state.backgroundColor);
    if (state.enabled == 0)
        color.a *= 0.5f;
    // Overflow enlarges just the painted background, not the content or the measured size: x = 10
    // and width 100 with 2 left and 3 right paint from 8 with a width of 105.
    const Rectf grown(position.x - float(m_Overflow.left), position.y - float(m_Overflow.top),
        position.width + float(m_Overflow.left + m_Overflow.right),
        position.height + float(m_Overflow.top + m_Overflow.bottom));
    DrawGUITexture(grown, background, m_Border.left, m_Border.right, m_Border.top, m_Border.bottom,
        ToColorRGBA32(color), GetGUIClipMaterial());
}

// The text is measured first, because the space it leaves decides how far CalcContentRects shrinks
// the image.
void GUIStyle::DrawContent(const Rectf& position, GUIContent& content, const GUIStyleState& chosen)
{
    const GUIState& state = GetGUIState();
    ColorRGBAf imageColor = Multiply(state.color, state.contentColor);
    ColorRGBAf textColor = Multiply(chosen.textColor, imageColor);
    if (state.enabled == 0)
    {
        imageColor.a *= 0.5f;
        textColor.a *= 0.5f;
    }
    const Rectf contentRect = GetContentRect(position);
    const ColorRGBA32 textBytes = ToColorRGBA32(textColor);
    float tw = 0.0f, th = 0.0f;
    if (m_ImagePosition != kImageOnly && !content.text.IsEmpty())
    {
        if (TextMeshGenerator* text = GetGenerator(contentRect, content, textBytes))
        {
            tw = text->GetTextRect().width;
            th = text->GetTextRect().height;
        }
    }
    Texture* image = m_ImagePosition != kTextOnly ? ContentImage(content) : nullptr;
    const float iw = image != nullptr ? float(image->GetDataWidth()) : 0.0f;
    const float ih = image != nullptr ? float(image->GetDataHeight()) : 0.0f;
    const GUIContentRects rects =
        CalcContentRects(contentRect, iw, ih, tw, th, m_ImagePosition, m_Alignment, m_ContentOffset);

    const Rectf& top = GUIClip::GetTopRect(state.clip);
    // The clip is narrowed only when the block is larger than the content rectangle; otherwise the
    // content offset may move it into the padding without being cut.
    const bool clipped = m_TextClipping != 0 &&
                         (rects.totalWidth > contentRect.width || rects.totalHeight > contentRect.height);
    if (clipped)
    {
        const Rectf moved(contentRect.x + m_ContentOffset.x + clipOffset.x, contentRect.y + m_ContentOffset.y + clipOffset.y,
            contentRect.width, contentRect.height);
        const Rectf cut = Intersect(moved, top);
        // Leaves without touching the clip, which is right only because both callers have set it
        // to the top rectangle beforehand.
        if (cut.width <= 0.0f || cut.height <= 0.0f)
            return;
        SetClipRect(cut);
    }
    else
    {
        SetClipRect(top);
    }
    if (rects.text.width > 0.0f)
    {
        // Fetched again: a glyph texture rebuild while the image was measured would have dropped it.
        if (TextMeshGenerator* text = GetGenerator(contentRect, content, textBytes))
            DrawTextWithClip(rects.text, *text, textColor);
    }
    if (rects.image.width > 0.0f && image != nullptr)
        DrawGUITexture(rects.image, image, ToColorRGBA32(imageColor), GetGUIClipMaterial());
    // Without this, the next control's draws would be cut to this one's content rectangle.
    if (clipped)
        SetClipRect(top);
}

// The text material is shared, so its colour and texture are set anew for each text, before
// SetPass applies them.
void GUIStyle::DrawTextWithClip(const Rectf& textRect, TextMeshGenerator& text, const ColorRGBAf& color) const
{
    Nerra::Material* material = GetGUIClipTextMaterial();
    Font* font = text.GetFont();
    if (material == nullptr || font == nullptr || !Nerra::IsGfxDevice())
        return;
    // A font without a texture of its own falls back to the main texture of its material.
    Texture* texture = font->GetTexture();
    if (texture == nullptr)
        if (Nerra::Material* fontMaterial = font->GetMaterial())
            texture = fontMaterial->GetTexture(InternPropertyName("_MainTex"));
    material->SetColor(InternPropertyName("_Color"), color);
    if (texture != nullptr)
        SetGUITextureProperty(*material, *texture);

    Nerra::GfxDevice& device = Nerra::GetGfxDevice();
    // The values are copied out before the view changes and put back at the end, so the GUI draws
    // that follow see the matrices they had before.
    Matrix4x4f savedView, savedWorld;
    std::copy(device.GetViewMatrix(), device.GetViewMatrix() + 16, savedView.GetPtr());
    std::copy(device.GetWorldMatrix(), device.GetWorldMatrix() + 16, savedWorld.GetPtr());
    // The mesh does not contain its place on screen; a translation in the view matrix moves it
    // there, so the same mesh can be drawn at different positions.
    const Vector2f offset = text.GetTextOffset(textRect);
    Matrix4x4f view;
    view.SetTranslate(Vector3f(offset.x, offset.y, 0.0f));
    device.SetViewMatrix(view.GetPtr());
    const int passes = material->GetPassCount();
    // A pass that gives no channel bindings is skipped.
    for (int pass = 0; pass < passes; ++pass)
        if (const Nerra::ChannelBindings* channels = material->SetPass(pass))
            text.Render(*channels);
    device.SetViewMatrix(savedView.GetPtr());
    device.SetWorldMatrix(savedWorld.GetPtr());
}

// Text selection and the cursor.

void GUIStyle::DrawBar(const Rectf& rect, const ColorRGBAf& color) const
{
    // A white texture tinted with the colour gives a solid fill. Without that texture no bar is
    // drawn.
    if (Texture* white = GetBuiltinWhiteTexture())
        DrawGUITexture(rect, white, ToColorRGBA32(color), GetGUIClipMaterial());
}

// Paints background, then selection and cursor, then content, so the text stays readable on top of
// the highlight. The bars appear only with keyboard focus on an enabled GUI. For a selection,
// first and last may come in either order; for a composition, first is its start.
void GUIStyle::DrawWithTextSelection(const Rectf& position, GUIContent& content, bool hover, bool active, bool on,
    bool keyboardFocus, bool composition, int first, int last, const ColorRGBAf& cursorColor,
    const ColorRGBAf& selectionColor)
{
    GUIState& state = GetGUIState();
    const Rectf drawn(Snap(position.x), Snap(position.y), Snap(m_FixedWidth != 0.0f ? m_FixedWidth : position.width),
        Snap(m_FixedHeight != 0.0f ? m_FixedHeight : position.height));
    const GUIStyleState& chosen = GetStyleState(hover, active, on, keyboardFocus, state);
    DrawBackground(drawn, chosen);

    if (keyboardFocus && state.enabled != 0)
    {
        Font* font = GetCurrentFont();
        const float lineHeight = font != nullptr ? font->LineSpacingForSize(m_FontSize) : 0.0f;
        const Rectf top = GUIClip::GetTopRect(state.clip);
        Rectf area = GetContentRect(drawn);
        if (m_TextClipping != 0)
        {
            const Rectf cut = Intersect(area, top);
            area = Rectf(cut.x + m_ContentOffset.x + clipOffset.x, cut.y + m_ContentOffset.y + clipOffset.y,
                cut.width, cut.height);
            SetClipRect(area);
        }
        else
        {
            SetClipRect(top);
        }
        // Bars that run on to another line end at this edge and resume at area.x.
        const float areaRight = area.x + area.width;
        // GetCursorPixelPosition adds clipOffset; taking it off again leaves just the content
        // offset, which is what DrawContent places the text with, so the bars line up with the
        // glyphs.
        const auto at = [&](int index) {
            const Vector2f p = GetCursorPixelPosition(drawn, content, index);
            return Vector2f(p.x - clipOffset.x, p.y - clipOffset.y);
        };
        if (composition)
        {
            const Vector2f p = at(first), q = at(last);
            ColorRGBAf color = Multiply(Multiply(chosen.textColor, state.color), state.contentColor);
            // The underline is 3% of the line height but at least one pixel: a height of 20 gives
            // 1, a height of 50 gives 1.5.
            const float t = std::max(1.0f, 0.03f * lineHeight);
            float x = p.x, y = p.y;
            // A bar per line; the step is bounded so that a zero line height cannot loop.
            const float step = std::max(1.0f, std::ceil(lineHeight));
            // The tolerance keeps rounding noise in y from adding a bar when both ends are on one
            // line. With a line height of 16, p.y = 0 and q.y = 32, the loop draws the lines at 0
            // and 16, and the bar after it underlines the last line up to q.x.
            while (y < q.y - 0.01f)
            {
                DrawBar(Rectf(x, y + 0.95f * lineHeight - t, areaRight - x + 1.0f, t), color);
                x = area.x;
                y += step;
            }
            DrawBar(Rectf(x, y + 0.95f * lineHeight - t, q.x + 1.0f - x, t), color);
            // Collapses the range, so the code below draws a cursor at the end of the composition
            // instead of a selection.
            first = last;
        }
        if (first == last)
        {
            Vector2f p = at(first);
            // At the end of a text that fills the control, the one-pixel bar would start on the
            // right edge and lie outside; with the edge at 110 it moves from 110 to 109.
            if (first >= content.text.length && p.x >= drawn.x + drawn.width)
                p.x -= 1.0f;
            DrawBar(Rectf(p.x, p.y, 1.0f, lineHeight), Multiply(cursorColor, state.color));
        }
        else
        {
            const ColorRGBAf color = Multiply(selectionColor, state.color);
            // Sorting the ends makes a selection made backwards draw like a forward one.
            const Vector2f p = at(std::min(first, last)), q = at(std::max(first, last));
            if (p.y == q.y)
                DrawBar(Rectf(p.x, p.y, q.x - p.x + 1.0f, lineHeight), color);
            else
            {
                // Three parts: the first line to the right edge, a block for the full lines
                // between, and the last line up to q.x. With a line height of 16, p.y = 0 and q.y
                // = 48, the block starts at 16 and is 32 high, two lines. For neighbouring lines
                // its height is 0.
                DrawBar(Rectf(p.x, p.y, areaRight - p.x, lineHeight), color);
                DrawBar(Rectf(area.x, p.y + lineHeight, area.width, q.y - p.y - lineHeight), color);
                // A selection that ends at the start of a line would otherwise leave a one-pixel
                // sliver there, because of the added pixel.
                if (q.x != area.x)
                    DrawBar(Rectf(area.x, q.y, q.x - area.x + 1.0f, lineHeight), color);
            }
        }
        // DrawContent expects the top clip on entry, since it can return before setting one.
        SetClipRect(top);
    }
    DrawContent(drawn, content, chosen);
}

// Sets no clip of its own: the bar is cut by whichever clip the previous GUI draw left in force.
void GUIStyle::DrawCursor(const Rectf& position, GUIContent& content, int index, const ColorRGBAf& cursorColor)
{
    const GUIState& state = GetGUIState();
    if (state.enabled == 0)
        return;
    Vector2f p = GetCursorPixelPosition(position, content, index);
    p = Vector2f(p.x - clipOffset.x, p.y - clipOffset.y);
    DrawBar(Rectf(p.x, p.y, 1.0f, GetLineHeight()), Multiply(cursorColor, state.color));
}

// The result includes both the content offset and clipOffset; callers that draw with it take
// clipOffset off again. When there is no text mesh it is 0,0, not the corner of the control.
Vector2f GUIStyle::GetCursorPixelPosition(const Rectf& position, GUIContent& content, int index)
{
    const Rectf contentRect = GetContentRect(position);
    TextMeshGenerator* text = GetMetricsGenerator(contentRect, content);
    if (text == nullptr)
        return Vector2f(0.0f, 0.0f);
    const Vector2f p = text->GetCursorPosition(contentRect, index);
    return Vector2f(p.x + m_ContentOffset.x + clipOffset.x, p.y + m_ContentOffset.y + clipOffset.y);
}

// The inverse of GetCursorPixelPosition, so it must remove the same two offsets. With a content
// offset of 5 and a clipOffset of -10, a point at x = 60 is looked up at 65, and the way back
// gives 65 + 5 - 10 = 60.
int GUIStyle::GetCursorStringIndex(const Rectf& position, GUIContent& content, const Vector2f& point)
{
    const Rectf contentRect = GetContentRect(position);
    TextMeshGenerator* text = GetMetricsGenerator(contentRect, content);
    if (text == nullptr)
        return 0;
    const Vector2f local(point.x - m_ContentOffset.x - clipOffset.x, point.y - m_ContentOffset.y - clipOffset.y);
    return text->GetCursorIndexAtPosition(contentRect, local);
}

// Metrics.

Vector2f GUIStyle::CalcSize(GUIContent& content)
{
    // With both sizes fixed the content cannot matter, so the text is not built at all.
    if (m_FixedWidth != 0.0f && m_FixedHeight != 0.0f)
        return Vector2f(m_FixedWidth, m_FixedHeight);
    float tw = 0.0f, th = 0.0f;
    const bool hasText = !content.text.IsEmpty() && m_ImagePosition != kImageOnly;
    // The empty rectangle makes WrapWidth return 0, so even a word-wrapped style is measured with
    // its lines unwrapped.
    if (hasText)
        if (TextMeshGenerator* text = GetMetricsGenerator(Rectf(0, 0, 0, 0), content))
        {
            tw = text->GetTextRect().width;
            th = text->GetTextRect().height;
        }
    Texture* image = m_ImagePosition != kTextOnly ? ContentImage(content) : nullptr;
    const float iw = image != nullptr ? float(image->GetDataWidth()) : 0.0f;
    const float ih = image != nullptr ? float(image->GetDataHeight()) : 0.0f;
    float width = 0.0f, height = 0.0f;
    switch (m_ImagePosition)
    {
        case kImageLeft: width = tw + iw; height = std::max(th, ih); break;
        case kImageAbove: width = std::max(tw, iw); height = th + ih; break;
        case kImageOnly: width = iw; height = ih; break;
        default: width = tw; height = th; break;
    }
    // Empty content still gets one line of height, so a blank field does not collapse to its
    // padding. Image-only styles are left at 0.
    if (!hasText && image == nullptr && m_ImagePosition != kImageOnly)
        height = GetLineHeight();
    // Padding is added to measured sizes alone; a fixed size already includes it.
    return Vector2f(m_FixedWidth != 0.0f ? m_FixedWidth : width + float(m_Padding.left + m_Padding.right),
        m_FixedHeight != 0.0f ? m_FixedHeight : height + float(m_Padding.top + m_Padding.bottom));
}

float GUIStyle::CalcHeight(GUIContent& content, float width)
{
    if (m_FixedHeight != 0.0f)
        return m_FixedHeight;
    float th = 0.0f;
    // The height of 1000 matters only for an image on the left, where it limits the scale in
    // WrapWidth. With a width of 200 and a 40x40 image, s = min(25, 5) is clamped to 1 and the
    // text wraps at 160.
    if (!content.text.IsEmpty() && m_ImagePosition != kImageOnly)
        if (TextMeshGenerator* text = GetMetricsGenerator(Rectf(0, 0, width, 1000), content))
            th = text->GetTextRect().height;
    Texture* image = m_ImagePosition != kTextOnly ? ContentImage(content) : nullptr;
    const float ih = image != nullptr ? float(image->GetDataHeight()) : 0.0f;
    float height = 0.0f;
    switch (m_ImagePosition)
    {
        case kImageLeft: height = std::max(th, ih); break;
        case kImageAbove: height = th + ih; break;
        case kImageOnly: height = ih; break;
        default: height = th; break;
    }
    return height + float(m_Padding.top + m_Padding.bottom);
}

// Gives layout a range: the maximum fits the text without wrapping, the minimum is what the
// control can be squeezed to. A fixed width sets both and returns before padding is added.
void GUIStyle::CalcMinMaxWidth(GUIContent& content, float& minWidth, float& maxWidth)
{
    if (m_FixedWidth != 0.0f)
    {
        minWidth = maxWidth = m_FixedWidth;
        return;
    }
    float w = 0.0f;
    if (!content.text.IsEmpty())
    {
        Font* own = PPtr<Font>(m_Font.instanceID);
        // A wrap width of 0 measures the text unwrapped; the colour is a constant because just the
        // width is read.
        if (TextMeshGenerator* text = TextMeshGenerator::Get(content.text.text, content.text.length, GetCurrentFont(), m_Alignment, 3, 0.0f,
                float(kTabSize), 1.0f, m_RichText, true, ColorRGBA32(255, 255, 255, 255),
                own != nullptr ? m_FontSize : 0, own != nullptr ? m_FontStyle : 0))
            w = text->GetTextRect().width;
    }
    maxWidth = w;
    // Wrapping text may shrink to 32 but is never widened to it: w = 200 gives 32..200, while w =
    // 20 gives 20 for both. Without word wrap the two are equal.
    minWidth = m_WordWrap && w >= 32.0f ? 32.0f : w;
    if (Texture* image = ContentImage(content))
    {
        const float iw = float(image->GetDataWidth());
        // The image width replaces the text width here, since the text is not shown.
        if (m_ImagePosition == kImageOnly)
            minWidth = maxWidth = iw;
        else if (m_ImagePosition == kImageAbove)
        {
            minWidth = std::max(minWidth, iw);
            maxWidth = std::max(maxWidth, iw);
        }
        else if (m_ImagePosition == kImageLeft)
        {
            // An image beside the text adds to both ends: wrapped text 200 wide, a 16-wide image
            // and a padding of 10 give 58..226.
            minWidth += iw;
            maxWidth += iw;
        }
    }
    const float padding = float(m_Padding.left + m_Padding.right);
    minWidth += padding;
    maxWidth += padding;
}

// Returns 0 when no font can be found, so code that steps by this height needs its own lower
// bound.
float GUIStyle::GetLineHeight() const
{
    const Font* font = GetCurrentFont();
    return font != nullptr ? font->LineSpacingForSize(m_FontSize) : 0.0f;
}
