/*
 * Runs text entry as a chain of notifications: the delegate fills one of its two input views and
 * makes it first responder, then the system keyboard object posts a frame around which the
 * delegate lays out its toolbar and text view. Closing clears the layout and gives up the first
 * responder. The keyboard object borrows the responder's pointer, and that pointer being non-null
 * is what counts as shown. The engine's entries read the delegate's flags and text, which stay
 * readable after closing until the next show. The hide-input choice lives in file globals, so it
 * outlasts a destroyed delegate.
 */
#include "Classes/UI/Keyboard.h"

#include "Classes/Nerra/NotificationCenter.h"
#include "Classes/Nerra/ShellAssert.h"
#include "Classes/NerraAppController.h"
#include "Classes/RunLoop.h"
#include "Classes/UI/NerraView.h"
#include "Kits/UIKit/UIKit.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Input/OnScreenKeyboard.h"

#include <SDL2/SDL.h>

#include <algorithm>

namespace Nerra
{
    const char* const UIKeyboardDidShowNotification = "UIKeyboardDidShowNotification";
    const char* const UIKeyboardWillHideNotification = "UIKeyboardWillHideNotification";
    const char* const UIKeyboardDidChangeFrameNotification = "UIKeyboardDidChangeFrameNotification";

    namespace
    {
        KeyboardDelegate* g_Instance = nullptr;
        bool g_HideInput = false;
        // Set when the engine changes g_HideInput and cleared once updateInputHidden has applied
        // it, so a change made while no keyboard is active is kept.
        bool g_HideInputChanged = false;

        // The main GL view's bounds, or a phone's screen before it exists.
        CGRect MainViewBounds()
        {
            if (NerraView* view = GetAppControllerNerraView())
                return view->bounds();
            CGRect bounds;
            bounds.width = 320.0f;
            bounds.height = 480.0f;
            return bounds;
        }

        CGRect Union(const CGRect& a, const CGRect& b)
        {
            const float left = std::min(a.x, b.x), top = std::min(a.y, b.y);
            const float right = std::max(a.x + a.width, b.x + b.width);
            const float bottom = std::max(a.y + a.height, b.y + b.height);
            return MakeRect(left, top, right - left, bottom - top);
        }

        UIBarButtonItem SystemItem(int item, std::function<void()> action)
        {
            UIBarButtonItem button;
            button.systemItem = item;
            button.action = std::move(action);
            return button;
        }

        // One UTF-8 character off the end.
        void DropLastCharacter(std::string& text)
        {
            // Steps back over UTF-8 continuation bytes (10xxxxxx) to the lead byte, then erases
            // from there. For 61 E2 82 AC, at goes 3, 2, 1 and stops at E2, which leaves the
            // single byte 61. Erasing one byte alone would leave a broken sequence.
            if (text.empty())
                return;
            size_t at = text.size() - 1;
            while (at > 0 && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80)
                --at;
            text.erase(at);
        }
    }

    void FramedView::setFrame(const CGRect& frame)
    {
        m_Frame = frame;
        // The bounds keep the frame's size but start at zero, so a frame of (0, 196, 320, 48)
        // gives bounds of (0, 0, 320, 48).
        setBounds(MakeRect(0.0f, 0.0f, frame.width, frame.height));
    }

    UITextInputView::~UITextInputView()
    {
        // The keyboard holds a raw pointer to its first responder, so a view that dies while
        // holding the keyboard must be let go here. For another view detach does nothing.
        SystemKeyboard::shared().detach(this);
    }

    bool UITextInputView::isFirstResponder() const { return SystemKeyboard::shared().firstResponder() == this; }
    void UITextInputView::becomeFirstResponder() { SystemKeyboard::shared().attach(this); }

    void UITextInputView::resignFirstResponder()
    {
        if (isFirstResponder())
            SystemKeyboard::shared().detach(this);
    }

    bool UIToolbar::tapSystemItem(int systemItem) const
    {
        for (const UIBarButtonItem& item : items)
        {
            if (item.systemItem == systemItem)
            {
                item.tap();
                // Returns right after the action, so the loop does not go on over items that the
                // action may have changed. A matching item without an action still counts as
                // tapped.
                return true;
            }
        }
        return false;
    }

    SystemKeyboard& SystemKeyboard::shared()
    {
        static SystemKeyboard keyboard;
        return keyboard;
    }

    CGRect SystemKeyboard::frame() const
    {
        // Computed afresh from the current bounds, so a rotation is picked up by the next call.
        // With the default height of 216 in a 320 by 480 view this gives (0, 264, 320, 216). A
        // frame given to moveTo is announced but does not change this result.
        const CGRect bounds = MainViewBounds();
        return MakeRect(0.0f, bounds.height - m_Height, bounds.width, m_Height);
    }

    void SystemKeyboard::Post(const char* name, const CGRect& frame)
    {
        // The payload points at this member rather than at the caller's argument, which may be a
        // temporary. The next post overwrites it, so an observer that needs the frame later must
        // copy it.
        m_Frame = frame;
        Notification notification;
        notification.name = name;
        notification.payload = &m_Frame;
        NotificationCenter::defaultCenter().post(notification);
    }

    void SystemKeyboard::moveTo(const CGRect& frame)
    {
        Post(UIKeyboardDidChangeFrameNotification, frame);
    }

    void SystemKeyboard::attach(UITextInputView* view)
    {
        const bool wasShown = isShown();
        m_FirstResponder = view;
        // Moving from one input view to another while the keyboard is up just swaps the pointer
        // and posts nothing. To force a new layout the old responder has to resign first, as
        // FinishReorientation does.
        if (wasShown)
            return;
        if (GetMainDisplayWindow() && GetMainDisplayWindow()->sdlWindow())
            SDL_StartTextInput();
        Post(UIKeyboardDidShowNotification, frame());
    }

    void SystemKeyboard::detach(UITextInputView* view)
    {
        // Resigning a view that is not the first responder, or a null one, must not close the
        // keyboard for the view that is using it.
        if (m_FirstResponder != view || view == nullptr)
            return;
        // Posted before the pointer is cleared, so the view is still the first responder at this
        // point. keyboardWillHide does not resign it, which keeps this from recursing.
        Post(UIKeyboardWillHideNotification, frame());
        m_FirstResponder = nullptr;
        if (SDL_WasInit(SDL_INIT_VIDEO))
            SDL_StopTextInput();
    }

    void SystemKeyboard::typeText(const std::string& text)
    {
        if (m_FirstResponder)
            m_FirstResponder->text += text;
    }

    void SystemKeyboard::deleteBackward()
    {
        if (m_FirstResponder)
            DropLastCharacter(m_FirstResponder->text);
    }

    void SystemKeyboard::pressReturn()
    {
        UITextInputView* view = m_FirstResponder;
        if (view == nullptr)
            return;
        // A text view takes Return as a line break and stays open. A one-line field leaves its
        // text alone and hands over to its delegate, and KeyboardDelegate answers by hiding the
        // keyboard.
        if (view->isMultiline())
            view->text += "\n";
        else if (view->delegate)
            view->delegate->textFieldShouldReturn();
    }

    void SystemKeyboard::pressDone()
    {
        UITextInputView* view = m_FirstResponder;
        if (view == nullptr)
            return;
        KeyboardDelegate* delegate = KeyboardDelegate::ExistingInstance();
        // The toolbar belongs to the delegate, so it is used only when the delegate's current
        // input is this very view. Otherwise this falls back to Return, which in a text view adds
        // a line break.
        if (view->isMultiline() && delegate != nullptr && delegate->inputView() == view &&
            delegate->toolbar()->tapSystemItem(0))
            return;
        pressReturn();
    }

    void HandleSDLKeyboardEvent(const void* sdlEvent)
    {
        const SDL_Event& event = *static_cast<const SDL_Event*>(sdlEvent);
        SystemKeyboard& keyboard = SystemKeyboard::shared();
        if (!keyboard.isShown())
            return;
        if (event.type == SDL_TEXTINPUT)
            keyboard.typeText(event.text.text);
        else if (event.type == SDL_KEYDOWN)
        {
            // Typed characters arrive as SDL_TEXTINPUT, so just the editing keys are handled here.
            // SDL repeats SDL_KEYDOWN for a held key, so holding Backspace keeps deleting.
            const SDL_Keycode key = event.key.keysym.sym;
            if (key == SDLK_BACKSPACE)
                keyboard.deleteBackward();
            else if (key == SDLK_RETURN || key == SDLK_KP_ENTER)
                keyboard.pressReturn();
            else if (key == SDLK_ESCAPE)
            {
                // The toolbar's Cancel, when the toolbar shows.
                KeyboardDelegate* delegate = KeyboardDelegate::ExistingInstance();
                // With the input hidden the toolbar is hidden too, and Escape then does nothing.
                if (delegate && !delegate->toolbar()->hidden())
                    delegate->toolbar()->tapSystemItem(1);
            }
        }
    }

    void KeyboardDelegate::Initialize()
    {
        if (g_Instance)
            HandleShellAssertionFailure("[KeyboardDelegate Initialize] called after creating keyboard");
        g_Instance = new KeyboardDelegate();
    }

    KeyboardDelegate* KeyboardDelegate::Instance()
    {
        if (g_Instance == nullptr)
            g_Instance = new KeyboardDelegate();
        return g_Instance;
    }

    KeyboardDelegate* KeyboardDelegate::ExistingInstance() { return g_Instance; }

    void KeyboardDelegate::Destroy()
    {
        delete g_Instance;
        g_Instance = nullptr;
    }

    KeyboardDelegate::KeyboardDelegate()
    {
        if (g_Instance)
            HandleShellAssertionFailure("You can have only one instance of KeyboardDelegate");
        // These frames are starting values. positionInput later replaces those of the toolbar and
        // the text view, while the field keeps its x, y and height and gets a new width.
        m_TextView = new UITextView(MakeRect(0, 480, 480, 30));
        m_TextView->fontSize = 18.0f;
        m_TextView->setHidden(true);
        m_TextField = new UITextField(MakeRect(0, 0, 120, 30));
        m_TextField->borderStyle = 3;
        m_TextField->fontSize = 20.0f;
        m_TextField->clearButtonMode = 1;
        m_TextView->delegate = this;
        m_TextField->delegate = this;

        m_Toolbar = new UIToolbar(MakeRect(0, 160, 320, 64));
        m_Toolbar->setHidden(true);
        const UIBarButtonItem done = SystemItem(0, [this] { textInputDone(); });
        const UIBarButtonItem cancel = SystemItem(1, [this] { textInputCancel(); });
        m_ViewToolbarItems = { done, cancel };
        UIBarButtonItem field;
        // The field is shown as a toolbar item and is not added to the main view itself, so hiding
        // the toolbar hides the field. The item borrows the pointer; the delegate deletes the
        // field.
        field.customView = m_TextField;
        m_FieldToolbarItems = { field, done, cancel };

        NotificationCenter& center = NotificationCenter::defaultCenter();
        // Registered with this as owner, which is how the destructor removes the observers.
        m_Observers.push_back(center.addObserver(UIKeyboardDidShowNotification,
            [this](const Notification& n) { keyboardDidShow(static_cast<const CGRect*>(n.payload)); }, this));
        m_Observers.push_back(center.addObserver(UIKeyboardWillHideNotification,
            [this](const Notification&) { keyboardWillHide(); }, this));
        m_Observers.push_back(center.addObserver(UIKeyboardDidChangeFrameNotification,
            [this](const Notification& n) {
                if (n.payload)
                    keyboardDidChangeFrame(*static_cast<const CGRect*>(n.payload));
            },
            this));
    }

    KeyboardDelegate::~KeyboardDelegate()
    {
        // Observers go first, so the hide notification that detach may post does not reach a
        // half-destroyed delegate. Detaching comes before the deletes because m_InputView points
        // at one of the two views.
        NotificationCenter::defaultCenter().removeObserversOwnedBy(this);
        SystemKeyboard::shared().detach(m_InputView);
        delete m_TextView;
        delete m_TextField;
        delete m_Toolbar;
    }

    void KeyboardDelegate::show(const KeyboardShowParam& param)
    {
        // An input still open is closed first. That sets _done, so the flags are reset further
        // down, after this call.
        if (_active)
            hide();
        // Copied now because the caller's pointers need not outlive this call, while the views
        // appear later. The copy is also what getText gives back after a cancel.
        m_InitialText = param.text ? param.text : "";
        m_Multiline = param.multiline;
        m_KeyboardType = param.keyboardType;
        UITextInputView* view = m_TextField;
        if (m_Multiline)
            view = m_TextView;
        else
            m_TextField->placeholder = param.placeholder ? param.placeholder : "";
        view->text = m_InitialText;
        view->keyboardType = param.keyboardType;
        view->autocorrectionType = param.autocorrectionType;
        view->secureTextEntry = param.secure;
        view->keyboardAppearance = param.appearance;
        m_InputView = view;
        m_TextView->returnKeyType = m_ReturnKeyType.value_or(0);
        m_Toolbar->items = m_Multiline ? m_ViewToolbarItems : m_FieldToolbarItems;

        // Reads m_Multiline and m_KeyboardType, so both must be set by now. The field's return key
        // in turn depends on the _inputHidden that this sets.
        shouldHideInput(g_HideInput);
        m_TextField->returnKeyType = fieldReturnKeyType();
        m_Toolbar->setHidden(true);
        _done = false;
        _canceled = false;
        // Active from the call on, before anything is on screen, so an engine that polls right
        // after showing does not take the keyboard for closed.
        _active = true;

        // Posted to the main run loop: the views appear after this call returns.
        NSRunLoop::currentRunLoop().performAfterDelay([this] {
            // The delegate may be destroyed before the delayed call runs. The captured pointer is
            // compared before any member is touched.
            if (g_Instance == this)
                showUI();
        });
    }

    void KeyboardDelegate::showUI()
    {
        if (NerraView* main = GetAppControllerNerraView())
        {
            main->addSubview(m_Toolbar);
            if (m_Multiline)
                main->addSubview(m_InputView);
        }
        // The views are added first, since this posts the did-show notification whose handler
        // places them and decides whether the toolbar shows.
        m_InputView->becomeFirstResponder();
    }

    void KeyboardDelegate::hide()
    {
        // Called directly as well, because resigning posts nothing when the input is not the first
        // responder, for instance before showUI has run. Running it twice changes nothing more.
        keyboardWillHide();
        if (m_InputView)
        {
            m_InputView->resignFirstResponder();
            if (m_Multiline)
                m_InputView->removeFromSuperview();
        }
        m_Toolbar->removeFromSuperview();
        _done = true;
    }

    bool KeyboardDelegate::textFieldShouldReturn()
    {
        hide();
        return true;
    }

    void KeyboardDelegate::textInputDone() { hide(); }

    void KeyboardDelegate::textInputCancel()
    {
        // Cancel also ends in hide(), so done and canceled are both true afterwards. A caller that
        // needs to tell them apart must check canceled too.
        _canceled = true;
        hide();
    }

    std::string KeyboardDelegate::getText() const
    {
        if (_canceled)
            return m_InitialText;
        return m_Multiline ? m_TextView->text : m_TextField->text;
    }

    void KeyboardDelegate::setText(const std::string& text)
    {
        // Goes to the view of the latest mode, the one-line field before any show. The next show
        // overwrites that text with its own.
        if (m_Multiline)
            m_TextView->text = text;
        else
            m_TextField->text = text;
    }

    void KeyboardDelegate::shouldHideInput(bool hide)
    {
        const int type = m_KeyboardType;
        const bool hasReturnKey = (type >= 0 && type <= 3) || type == 7;
        // Hiding needs a one-line input and a keyboard type counted as having a return key, since
        // the toolbar's Done goes away with the field. With hide true, type 7 hides the input and
        // type 4 keeps it; a text view always keeps it.
        _inputHidden = !m_Multiline && hide && hasReturnKey;
    }

    void KeyboardDelegate::updateInputHidden()
    {
        if (g_HideInputChanged)
        {
            shouldHideInput(g_HideInput);
            g_HideInputChanged = false;
        }
        m_TextField->returnKeyType = fieldReturnKeyType();
        m_Toolbar->setHidden(_inputHidden);
    }

    int KeyboardDelegate::fieldReturnKeyType() const
    {
        if (m_ReturnKeyType)
            return *m_ReturnKeyType;
        return _inputHidden ? 9 : 0;
    }

    void KeyboardDelegate::setReturnKeyType(std::optional<int> type)
    {
        // Only stored here. The field picks it up at the next show or updateInputHidden, the text
        // view at the next show.
        m_ReturnKeyType = type;
    }

    void KeyboardDelegate::positionInput(const CGRect& keyboardRect, float x, float y)
    {
        const float width = keyboardRect.width;
        if (m_Multiline)
        {
            // The toolbar sits on the keyboard's top edge and the text view on the toolbar. With y
            // = 264 the toolbar starts at 216 and the text view at 116, or at 141 when the DPI is
            // above 300. Without a screen manager the height is 100.
            m_Toolbar->setFrame(MakeRect(0, y - 48, width, 48));
            const ScreenManagerIPhone* screen = GetScreenManagerPtr();
            const float height = screen && screen->GetDPI() > 300.0f ? 75.0f : 100.0f;
            m_TextView->setFrame(MakeRect(0, y - 48 - height, width, height));
            m_TextView->setHidden(false);
        }
        else
        {
            const Kit::UIApplication& application = Kit::UIApplication::sharedApplication();
            const float statusBar = float(int(application.statusBarHidden ? 0.0f : 20.0f));
            // A visible status bar lifts the toolbar by 20 more points: y = 264 gives 196, against
            // 216 when it is hidden. At a width of 320 the field becomes 166 wide.
            m_Toolbar->setFrame(MakeRect(0, y - 48 - statusBar, width, 48));
            const CGRect field = m_TextField->frame();
            m_TextField->setFrame(MakeRect(field.x, field.y, width - 54 - 100, field.height));
        }
        _area = MakeRect(x, y, width, keyboardRect.height);
        updateInputHidden();
    }

    CGRect KeyboardDelegate::queryArea() const
    {
        // The area covered by the keyboard and, when shown, its toolbar. A keyboard at (0, 264,
        // 320, 216) with the toolbar at y = 196 gives (0, 196, 320, 284).
        return m_Toolbar->hidden() ? _area : Union(_area, m_Toolbar->frame());
    }

    void KeyboardDelegate::keyboardDidShow(const CGRect* endFrame)
    {
        if (endFrame == nullptr || m_InputView == nullptr)
            return;
        positionInput(*endFrame, endFrame->x, endFrame->y);
        // Needed after a reorientation, where resigning has just cleared the flag through
        // keyboardWillHide.
        _active = true;
    }

    void KeyboardDelegate::keyboardWillHide()
    {
        _area = CGRect();
        if (m_InputView)
        {
            m_Toolbar->setHidden(true);
            m_TextView->setHidden(true);
            _active = false;
        }
    }

    void KeyboardDelegate::keyboardDidChangeFrame(const CGRect& endFrame)
    {
        _active = true;
        // A keyboard whose top is at or below the view's bottom edge has left the screen: y = 480
        // in a view 480 high ends the input's activity, while y = 264 lays it out again. _done is
        // left as it was.
        if (endFrame.y >= MainViewBounds().height)
        {
            _active = false;
            m_Toolbar->setHidden(true);
            m_TextView->setHidden(true);
        }
        else
            positionInput(endFrame, endFrame.x, endFrame.y);
    }

    void KeyboardDelegate::StartReorientation()
    {
        KeyboardDelegate* delegate = g_Instance;
        if (delegate == nullptr || !delegate->_active)
            return;
        if (delegate->m_Multiline)
            delegate->m_InputView->setHidden(true);
        delegate->m_Toolbar->setHidden(true);
    }

    void KeyboardDelegate::FinishReorientation()
    {
        KeyboardDelegate* delegate = g_Instance;
        if (delegate == nullptr || !delegate->_active)
            return;
        if (delegate->m_Multiline)
            delegate->m_InputView->setHidden(false);
        delegate->m_Toolbar->setHidden(false);
        // attach posts nothing while the keyboard is up, so the input resigns and takes it again.
        // The new did-show notification carries a frame from the rotated bounds, and positionInput
        // then hides the toolbar again if the input is hidden.
        delegate->m_InputView->resignFirstResponder();
        delegate->m_InputView->becomeFirstResponder();
    }

    void KeyboardShow(int type, bool autocorrection, bool multiline, bool secure, bool alert, const char* text,
        const char* placeholder)
    {
        KeyboardShowParam param;
        param.text = text;
        param.placeholder = placeholder;
        param.keyboardType = type;
        // The flag turns round here: true gives 0 and false gives 1.
        param.autocorrectionType = autocorrection ? 0 : 1;
        param.appearance = alert ? 1 : 0;
        param.multiline = multiline;
        param.secure = secure;
        KeyboardDelegate::Instance()->show(param);
    }

    void KeyboardHide()
    {
        if (g_Instance)
            g_Instance->hide();
    }

    // Creates the delegate when there is none, unlike the reading entries below, which then answer
    // with an empty string or false.
    void KeyboardSetText(const char* text) { KeyboardDelegate::Instance()->setText(text ? text : ""); }

    std::string KeyboardGetText() { return g_Instance ? g_Instance->getText() : std::string(); }

    bool KeyboardIsActive() { return g_Instance && g_Instance->active(); }
    bool KeyboardIsDone() { return g_Instance && g_Instance->done(); }
    bool KeyboardWasCanceled() { return g_Instance && g_Instance->canceled(); }

    void KeyboardSetInputHidden(bool hide)
    {
        g_HideInput = hide;
        g_HideInputChanged = true;
        // Applied at once to an active keyboard. Otherwise the next show reads g_HideInput itself.
        if (g_Instance && g_Instance->active())
            g_Instance->updateInputHidden();
    }

    void InstallKeyboardShellCalls()
    {
        // The entries are plain functions that find the delegate when called, so installing them
        // creates no keyboard.
        KeyboardShellCalls calls;
        calls.show = &KeyboardShow;
        calls.hide = &KeyboardHide;
        calls.setText = &KeyboardSetText;
        calls.getText = &KeyboardGetText;
        calls.isActive = &KeyboardIsActive;
        calls.isDone = &KeyboardIsDone;
        calls.wasCanceled = &KeyboardWasCanceled;
        calls.setInputHidden = &KeyboardSetInputHidden;
        SetKeyboardShellCalls(calls);
    }
}
