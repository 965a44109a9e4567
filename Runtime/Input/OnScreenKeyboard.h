#pragma once
// The engine's side of the on-screen keyboard: one OnScreenKeyboard per script keyboard, all driving the
// system's one keyboard through the calls the shell installs.

#include <string>

struct KeyboardShellCalls
{
    void (*show)(int type, bool autocorrection, bool multiline, bool secure, bool alert, const char* text,
        const char* placeholder) = nullptr;
    void (*hide)() = nullptr;
    void (*setText)(const char* text) = nullptr;
    std::string (*getText)() = nullptr;
    bool (*isActive)() = nullptr;
    bool (*isDone)() = nullptr;
    bool (*wasCanceled)() = nullptr;
    void (*setInputHidden)(bool hide) = nullptr;
};
// Without installed calls the keyboard shows nothing and answers "" and false.
void SetKeyboardShellCalls(const KeyboardShellCalls& calls);

class OnScreenKeyboard
{
public:
    // Opens the keyboard with the text.
    OnScreenKeyboard(int keyboardType, bool autocorrection, bool multiline, bool secure, bool alert,
        const std::string& text, const std::string& placeholder);

    std::string GetText() const;
    void SetText(const std::string& text);
    static void SetInputHidden(bool hidden);
    bool IsActive() const;
    bool IsDone() const;
    bool WasCanceled() const;
    static bool IsVisible();
    // True opens the keyboard again with this keyboard's settings and no text; false hides it.
    void SetActive(bool active);
    // The level loader hides the keyboard when a level has loaded.
    static void Hide();

private:
    int m_KeyboardType;
    std::string m_Placeholder;
    bool m_Autocorrection;
    bool m_Multiline;
    bool m_Secure;
    bool m_Alert;
};
