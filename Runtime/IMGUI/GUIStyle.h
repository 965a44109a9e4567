#pragma once
// The immediate-mode GUI's style record: its serialized fields and their defaults.

#include <cstdint>
#include <string>

#include "Runtime/Math/Color.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector2.h"

struct GUIContent;

// A reference held as an instance id whose type-tree name is fixed by the referenced class.
template<const char* const& TypeName>
struct TypedReferenceID
{
    int32_t instanceID = 0;

    static const char* GetTypeString() { return TypeName; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer) { transfer.TransferPPtrInstanceID(instanceID); }
};

inline constexpr const char* kTexture2DReferenceType = "PPtr<Texture2D>";
inline constexpr const char* kFontReferenceType = "PPtr<Font>";
typedef TypedReferenceID<kTexture2DReferenceType> Texture2DReference;
typedef TypedReferenceID<kFontReferenceType> FontReference;

struct RectOffset
{
    int32_t left = 0;
    int32_t right = 0;
    int32_t top = 0;
    int32_t bottom = 0;

    static const char* GetTypeString() { return "RectOffset"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(left, "m_Left");
        transfer.Transfer(right, "m_Right");
        transfer.Transfer(top, "m_Top");
        transfer.Transfer(bottom, "m_Bottom");
    }
};

struct GUIStyleState
{
    Texture2DReference background;
    ColorRGBAf textColor{ 0.0f, 0.0f, 0.0f, 1.0f };

    static const char* GetTypeString() { return "GUIStyleState"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(background, "m_Background");
        transfer.Transfer(textColor, "m_TextColor");
    }
};

class Font;
class GUIState;
class TextMeshGenerator;
class Texture;

// Where CalcContentRects places the image and the text, and the space both take.
struct GUIContentRects
{
    Rectf image;
    Rectf text;
    float totalWidth = 0.0f;
    float totalHeight = 0.0f;
};

class GUIStyle
{
public:
    enum { kStateCount = 8 };
    enum { kNormal = 0, kHover, kActive, kFocused, kOnNormal, kOnHover, kOnActive, kOnFocused };
    enum ImagePosition { kImageLeft = 0, kImageAbove = 1, kImageOnly = 2, kTextOnly = 3 };

    std::string m_Name;
    GUIStyleState m_States[kStateCount];
    RectOffset m_Border;
    RectOffset m_Margin;
    RectOffset m_Padding;
    RectOffset m_Overflow;
    FontReference m_Font;
    int32_t m_FontSize = 0;
    int32_t m_FontStyle = 0;
    int32_t m_Alignment = 0;
    bool m_WordWrap = false;
    bool m_RichText = true;
    int32_t m_TextClipping = 0;
    int32_t m_ImagePosition = 0;
    Vector2f m_ContentOffset;
    float m_FixedWidth = 0.0f;
    float m_FixedHeight = 0.0f;
    bool m_StretchWidth = true;
    bool m_StretchHeight = false;
    // Not serialized: the scroll of a text field's content.
    Vector2f clipOffset;

    // The own font while it resolves, else the default GUI font.
    Font* GetCurrentFont() const;
    // The rectangle less the padding.
    Rectf GetContentRect(const Rectf& position) const;
    // The state drawn: only states whose background resolves count.
    const GUIStyleState& GetStyleState(bool hover, bool active, bool on, bool keyboardFocus, const GUIState& state) const;

    // Background and content in the state the flags choose; edges snapped, nothing outside the clip's rows.
    void Draw(const Rectf& position, GUIContent& content, bool hover, bool active, bool on, bool keyboardFocus);
    // Hover, active and keyboard focus from the GUI state for control id: marks the mouse used when it
    // is over the control and takes the content's tooltip, then draws.
    void DrawWithControlID(const Rectf& position, GUIContent& content, int id, bool on);
    // A text field's drawing: the background, the composition underline, the selection or the cursor, then
    // the content. first and last are character indices.
    void DrawWithTextSelection(const Rectf& position, GUIContent& content, bool hover, bool active, bool on,
        bool keyboardFocus, bool composition, int first, int last, const ColorRGBAf& cursorColor,
        const ColorRGBAf& selectionColor);
    // A 1 x line-height bar at the cursor of the index; only while the GUI is enabled.
    void DrawCursor(const Rectf& position, GUIContent& content, int index, const ColorRGBAf& cursorColor);

    Vector2f GetCursorPixelPosition(const Rectf& position, GUIContent& content, int index);
    int GetCursorStringIndex(const Rectf& position, GUIContent& content, const Vector2f& point);
    Vector2f CalcSize(GUIContent& content);
    float CalcHeight(GUIContent& content, float width);
    void CalcMinMaxWidth(GUIContent& content, float& minWidth, float& maxWidth);
    float GetLineHeight() const;

    // The laid-out content text for drawing (the colour given) and for measuring (the normal text colour).
    // Null for an image-only style with word wrap, or without a font.
    TextMeshGenerator* GetGenerator(const Rectf& contentRect, GUIContent& content, ColorRGBA32 color);
    TextMeshGenerator* GetMetricsGenerator(const Rectf& contentRect, GUIContent& content);

    static GUIContentRects CalcContentRects(const Rectf& contentRect, float imageWidth, float imageHeight,
        float textWidth, float textHeight, int imagePosition, int alignment, const Vector2f& contentOffset);

    // The font of styles without one: the font given, or with null the built-in "Arial.ttf" (none when it is
    // missing).
    static void SetDefaultFont(Font* font);
    // The font behind the default font id; null when none is set or it is gone.
    static Font* GetDefaultFont();
    // The built-in font, looked up again when it is gone; null (logged) when there is none.
    static Font* LoadDefaultFont();

private:
    void DrawBackground(const Rectf& position, const GUIStyleState& state) const;
    void DrawContent(const Rectf& position, GUIContent& content, const GUIStyleState& state);
    void DrawTextWithClip(const Rectf& textRect, TextMeshGenerator& text, const ColorRGBAf& color) const;
    // Selection, cursor and underline bars of the white texture.
    void DrawBar(const Rectf& rect, const ColorRGBAf& color) const;
    float WrapWidth(const Rectf& contentRect, Texture* image) const;
    ColorRGBAf MetricsColor() const;

public:
    static const char* GetTypeString() { return "GUIStyle"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        static const char* const kStateNames[kStateCount] = { "m_Normal", "m_Hover", "m_Active", "m_Focused",
            "m_OnNormal", "m_OnHover", "m_OnActive", "m_OnFocused" };
        transfer.Transfer(m_Name, "m_Name");
        transfer.Align();
        for (int i = 0; i < kStateCount; ++i)
            transfer.Transfer(m_States[i], kStateNames[i]);
        transfer.Transfer(m_Border, "m_Border");
        transfer.Transfer(m_Margin, "m_Margin");
        transfer.Transfer(m_Padding, "m_Padding");
        transfer.Transfer(m_Overflow, "m_Overflow");
        transfer.Transfer(m_Font, "m_Font");
        transfer.Transfer(m_FontSize, "m_FontSize");
        transfer.Transfer(m_FontStyle, "m_FontStyle");
        transfer.Transfer(m_Alignment, "m_Alignment");
        transfer.Transfer(m_WordWrap, "m_WordWrap");
        transfer.Transfer(m_RichText, "m_RichText");
        transfer.Align();
        transfer.Transfer(m_TextClipping, "m_TextClipping");
        transfer.Transfer(m_ImagePosition, "m_ImagePosition");
        transfer.Transfer(m_ContentOffset, "m_ContentOffset", 0x200000);
        transfer.Transfer(m_FixedWidth, "m_FixedWidth");
        transfer.Transfer(m_FixedHeight, "m_FixedHeight");
        transfer.Transfer(m_StretchWidth, "m_StretchWidth");
        transfer.Transfer(m_StretchHeight, "m_StretchHeight");
        transfer.Align();
    }
};

// Passes the eight state backgrounds, then the font, to the remap transfer's functor.
template<class RemapTransfer>
void GUIStyleRemapReferences(GUIStyle& style, RemapTransfer& transfer)
{
    for (int i = 0; i < GUIStyle::kStateCount; ++i)
        transfer.TransferPPtrInstanceID(style.m_States[i].background.instanceID);
    transfer.TransferPPtrInstanceID(style.m_Font.instanceID);
}
