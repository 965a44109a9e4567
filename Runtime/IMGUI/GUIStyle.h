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

class GUIStyle
{
public:
    enum { kStateCount = 8 };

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

    // Draws the content in the state the flags choose. Text and images are not drawn yet.
    void Draw(const Rectf& position, GUIContent& content, bool hover, bool active, bool on, bool keyboardFocus);
    // Hover, active and keyboard focus from the GUI state for control id: marks the mouse used when it
    // is over the control and takes the content's tooltip, then draws.
    void DrawWithControlID(const Rectf& position, GUIContent& content, int id, bool on);

    // The font of styles without one: the font given, or with null the built-in "Arial.ttf" (none when it is
    // missing).
    static void SetDefaultFont(Font* font);
    // The font behind the default font id; null when none is set or it is gone.
    static Font* GetDefaultFont();
    // The built-in font, looked up again when it is gone; null (logged) when there is none.
    static Font* LoadDefaultFont();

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
