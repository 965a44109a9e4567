#pragma once
// The on-screen keyboard: the shell's one KeyboardDelegate with its one-line text field, multi-line text
// view and Done / Cancel toolbar above the system keyboard, and the C entries that the engine's
// OnScreenKeyboard (Runtime/Input) calls.

#include "Classes/Nerra/ShellViews.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace Nerra
{
    extern const char* const UIKeyboardDidShowNotification;
    extern const char* const UIKeyboardWillHideNotification;
    extern const char* const UIKeyboardDidChangeFrameNotification;

    // A view placed inside its superview by a frame.
    class FramedView : public UIView
    {
    public:
        explicit FramedView(const CGRect& frame) : UIView(frame), m_Frame(frame) {}
        CGRect frame() const { return m_Frame; }
        void setFrame(const CGRect& frame);

    private:
        CGRect m_Frame;
    };

    class UITextInputDelegate
    {
    public:
        virtual ~UITextInputDelegate() = default;
        // The return key of a one-line field; true lets it go on.
        virtual bool textFieldShouldReturn() = 0;
    };

    // What a text field and a text view share: the text, the keyboard traits and the first-responder state.
    class UITextInputView : public FramedView
    {
    public:
        explicit UITextInputView(const CGRect& frame) : FramedView(frame) {}
        ~UITextInputView() override;
        virtual bool isMultiline() const = 0;

        std::string text;
        int keyboardType = 0;
        int autocorrectionType = 0;
        int keyboardAppearance = 0;
        bool secureTextEntry = false;
        int returnKeyType = 0;
        float fontSize = 0.0f;
        UITextInputDelegate* delegate = nullptr;

        bool isFirstResponder() const;
        // The system keyboard shows for the first responder and hides when it resigns.
        void becomeFirstResponder();
        void resignFirstResponder();
    };

    class UITextField : public UITextInputView
    {
    public:
        explicit UITextField(const CGRect& frame) : UITextInputView(frame) {}
        bool isMultiline() const override { return false; }
        std::string placeholder;
        int borderStyle = 0;
        int clearButtonMode = 0;
    };

    class UITextView : public UITextInputView
    {
    public:
        explicit UITextView(const CGRect& frame) : UITextInputView(frame) {}
        bool isMultiline() const override { return true; }
    };

    struct UIBarButtonItem
    {
        int systemItem = -1;            // 0 Done, 1 Cancel; -1 for an item showing a view
        UIView* customView = nullptr;
        std::function<void()> action;
        void tap() const
        {
            if (action)
                action();
        }
    };

    class UIToolbar : public FramedView
    {
    public:
        explicit UIToolbar(const CGRect& frame) : FramedView(frame) {}
        std::vector<UIBarButtonItem> items;
        // Taps the item with that system item (0 Done, 1 Cancel); false when the toolbar has none.
        bool tapSystemItem(int systemItem) const;
    };

    // The operating system's keyboard: it appears below the first responder and tells the keyboard
    // notifications; typed text goes into the first responder. In a window SDL2 text input types; tests
    // type through typeText and pressReturn.
    class SystemKeyboard
    {
    public:
        static SystemKeyboard& shared();
        UITextInputView* firstResponder() const { return m_FirstResponder; }
        bool isShown() const { return m_FirstResponder != nullptr; }
        // The keyboard's frame in the main view (its height at the bottom of the main view's bounds).
        CGRect frame() const;
        void setHeight(float height) { m_Height = height; }
        // The keyboard moves to a new frame (posts the frame-change notification).
        void moveTo(const CGRect& frame);

        void typeText(const std::string& text);
        void deleteBackward();
        void pressReturn();
        // The keyboard's Done: a one-line field returns, a text view takes its toolbar's Done.
        void pressDone();

        void attach(UITextInputView* view);
        void detach(UITextInputView* view);

    private:
        void Post(const char* name, const CGRect& frame);
        UITextInputView* m_FirstResponder = nullptr;
        float m_Height = 216.0f;
        CGRect m_Frame;
    };
    // SDL2 text and key events of a window reach the system keyboard through this.
    void HandleSDLKeyboardEvent(const void* sdlEvent);

    struct KeyboardShowParam
    {
        const char* text = nullptr;
        const char* placeholder = "";
        int keyboardType = 0;
        int autocorrectionType = 0;
        int appearance = 0;
        bool multiline = false;
        bool secure = false;
    };

    class KeyboardDelegate : public UITextInputDelegate
    {
    public:
        static void Initialize();
        static KeyboardDelegate* Instance();
        static KeyboardDelegate* ExistingInstance();
        static void StartReorientation();
        static void FinishReorientation();
        // Tests and the shell's clean-up: drops the one instance.
        static void Destroy();

        KeyboardDelegate();
        ~KeyboardDelegate() override;
        KeyboardDelegate(const KeyboardDelegate&) = delete;
        KeyboardDelegate& operator=(const KeyboardDelegate&) = delete;

        void show(const KeyboardShowParam& param);
        void hide();
        bool textFieldShouldReturn() override;
        void textInputDone();
        void textInputCancel();
        std::string getText() const;
        void setText(const std::string& text);
        void shouldHideInput(bool hide);
        void updateInputHidden();
        void positionInput(const CGRect& keyboardRect, float x, float y);
        CGRect queryArea() const;

        // The return key every later keyboard shows (a UIReturnKeyType number); none gives back the key the
        // input mode picks (9 while the text field is hidden, else the default 0). Kept for the process.
        void setReturnKeyType(std::optional<int> type);
        std::optional<int> returnKeyType() const { return m_ReturnKeyType; }

        void keyboardDidShow(const CGRect* endFrame);
        void keyboardWillHide();
        void keyboardDidChangeFrame(const CGRect& endFrame);

        bool active() const { return _active; }
        bool done() const { return _done; }
        bool canceled() const { return _canceled; }
        CGRect area() const { return _area; }
        bool inputHidden() const { return _inputHidden; }
        UITextView* textView() const { return m_TextView; }
        UITextField* textField() const { return m_TextField; }
        UITextInputView* inputView() const { return m_InputView; }
        UIToolbar* toolbar() const { return m_Toolbar; }

    private:
        void showUI();
        int fieldReturnKeyType() const;

        UITextView* m_TextView;
        UITextField* m_TextField;
        UITextInputView* m_InputView = nullptr;
        UIToolbar* m_Toolbar;
        CGRect _area;
        std::vector<UIBarButtonItem> m_ViewToolbarItems;
        std::vector<UIBarButtonItem> m_FieldToolbarItems;
        std::string m_InitialText;
        int m_KeyboardType = 0;
        std::optional<int> m_ReturnKeyType;
        bool m_Multiline = false;
        bool _inputHidden = false;
        bool _active = false;
        bool _done = false;
        bool _canceled = false;
        std::vector<int> m_Observers;
    };

    // The C entries for the engine.
    void KeyboardShow(int type, bool autocorrection, bool multiline, bool secure, bool alert, const char* text,
        const char* placeholder);
    void KeyboardHide();
    void KeyboardSetText(const char* text);
    std::string KeyboardGetText();
    bool KeyboardIsActive();
    bool KeyboardIsDone();
    bool KeyboardWasCanceled();
    void KeyboardSetInputHidden(bool hide);

    // Makes the engine's OnScreenKeyboard drive this keyboard (the app controller does it at creation).
    void InstallKeyboardShellCalls();
}
