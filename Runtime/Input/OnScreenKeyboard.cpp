/*
 * Forwards keyboard requests to a table of function pointers, testing each pointer before its
 * call. An OnScreenKeyboard stores only its settings; text and status come from the shared calls,
 * so two objects report the same answers.
 */
#include "Runtime/Input/OnScreenKeyboard.h"

namespace
{
    KeyboardShellCalls s_Calls;

    void Show(int type, bool autocorrection, bool multiline, bool secure, bool alert, const char* text,
        const char* placeholder)
    {
        if (s_Calls.show)
            s_Calls.show(type, autocorrection, multiline, secure, alert, text, placeholder);
    }
}

void SetKeyboardShellCalls(const KeyboardShellCalls& calls)
{
    // Replaces the whole table, so a pointer left null in the new one switches that call off.
    s_Calls = calls;
}

OnScreenKeyboard::OnScreenKeyboard(int keyboardType, bool autocorrection, bool multiline, bool secure, bool alert,
    const std::string& text, const std::string& placeholder)
    : m_KeyboardType(keyboardType)
    , m_Placeholder(placeholder)
    , m_Autocorrection(autocorrection)
    , m_Multiline(multiline)
    , m_Secure(secure)
    , m_Alert(alert)
{
    // The text is passed on but not kept; later reads go through GetText.
    Show(keyboardType, autocorrection, multiline, secure, alert, text.c_str(), m_Placeholder.c_str());
}

std::string OnScreenKeyboard::GetText() const
{
    return s_Calls.getText ? s_Calls.getText() : std::string();
}

void OnScreenKeyboard::SetText(const std::string& text)
{
    if (s_Calls.setText)
        s_Calls.setText(text.c_str());
}

void OnScreenKeyboard::SetInputHidden(bool hidden)
{
    if (s_Calls.setInputHidden)
        s_Calls.setInputHidden(hidden);
}

bool OnScreenKeyboard::IsActive() const
{
    // A missing call counts as false, as && stops before calling it.
    return s_Calls.isActive && s_Calls.isActive();
}

bool OnScreenKeyboard::IsDone() const
{
    return s_Calls.isDone && s_Calls.isDone();
}

bool OnScreenKeyboard::WasCanceled() const
{
    return s_Calls.wasCanceled && s_Calls.wasCanceled();
}

bool OnScreenKeyboard::IsVisible()
{
    return s_Calls.isActive && s_Calls.isActive();
}

void OnScreenKeyboard::SetActive(bool active)
{
    // Null text, unlike the constructor's string, tells the shell that none is supplied.
    if (active)
        Show(m_KeyboardType, m_Autocorrection, m_Multiline, m_Secure, m_Alert, nullptr, m_Placeholder.c_str());
    else
        Hide();
}

void OnScreenKeyboard::Hide()
{
    if (s_Calls.hide)
        s_Calls.hide();
}
