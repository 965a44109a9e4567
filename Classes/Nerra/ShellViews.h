#pragma once
// The shell's screens, windows, views, drawable layers and GL contexts over EGL (and SDL2 for a
// real window). Sizes are in points; a view's contentScaleFactor turns them into pixels.

#include <cstdint>
#include <string>
#include <vector>

#include "Kits/UIKit/UIKit.h"
#include "Runtime/Input/TouchInput.h"

namespace Nerra
{
    struct CGSize
    {
        float width = 0.f;
        float height = 0.f;
    };

    struct CGRect
    {
        float x = 0.f;
        float y = 0.f;
        float width = 0.f;
        float height = 0.f;
        CGSize size() const { return CGSize{width, height}; }
    };

    inline CGRect MakeRect(float x, float y, float width, float height) { return CGRect{ x, y, width, height }; }

    struct CGAffineTransform
    {
        float a = 1.f, b = 0.f, c = 0.f, d = 1.f, tx = 0.f, ty = 0.f;
        static CGAffineTransform Rotation(float angle);
        CGAffineTransform Concat(const CGAffineTransform& other) const;  // this, then other
        CGAffineTransform Invert() const;
    };

    enum { kUIViewAutoresizingFlexibleWidthHeight = 18 };
    enum UIUserInterfaceIdiom { kUIUserInterfaceIdiomPhone = 0, kUIUserInterfaceIdiomPad = 1 };

    class UIScreen
    {
    public:
        // A screen of bounds (points) and scale. windowed: shown in a real window (SDL2) rather than off-screen.
        UIScreen(float width, float height, float scale, bool windowed = false);

        CGRect bounds() const { return m_Bounds; }
        float scale() const { return m_Scale; }
        float nativeScale() const { return m_Scale; }
        bool windowed() const { return m_Windowed; }
        CGSize currentModeSize() const { return CGSize{m_Bounds.width * m_Scale, m_Bounds.height * m_Scale}; }
        int overscanCompensation() const { return m_Overscan; }
        void setOverscanCompensation(int value) { m_Overscan = value; }
        UIUserInterfaceIdiom idiom() const { return m_Idiom; }
        void setIdiom(UIUserInterfaceIdiom idiom) { m_Idiom = idiom; }
        // A rotated device: the bounds swap sides.
        void setBounds(float width, float height) { m_Bounds.width = width; m_Bounds.height = height; }

        static UIScreen* mainScreen();
        static const std::vector<UIScreen*>& screens();
        // The screen list. The first registered screen becomes the main screen; connecting and
        // disconnecting post UIScreenDidConnectNotification and UIScreenDidDisconnectNotification.
        static void setMainScreen(UIScreen* screen);
        static void connect(UIScreen* screen);
        static void disconnect(UIScreen* screen);
        static void resetScreens();

    private:
        CGRect m_Bounds;
        float m_Scale;
        bool m_Windowed;
        int m_Overscan = 0;
        UIUserInterfaceIdiom m_Idiom = kUIUserInterfaceIdiomPhone;
    };

    class UIViewController;
    class CAEAGLLayer;
    class UIWindow;

    // Touches are measured in views: every view is a touch view.
    class UIView : public TouchView
    {
    public:
        explicit UIView(const CGRect& frame);
        virtual ~UIView();
        UIView(const UIView&) = delete;
        UIView& operator=(const UIView&) = delete;

        CGRect bounds() const { return m_Bounds; }
        Vector2f GetTouchBoundsSize() const override { return Vector2f(m_Bounds.width, m_Bounds.height); }
        virtual void setBounds(const CGRect& bounds) { m_Bounds = bounds; }
        float contentScaleFactor() const { return m_ContentScale; }
        void setContentScaleFactor(float scale) { m_ContentScale = scale; }
        int autoresizingMask() const { return m_AutoresizingMask; }
        void setAutoresizingMask(int mask) { m_AutoresizingMask = mask; }
        const CGAffineTransform& transform() const { return m_Transform; }
        void setTransform(const CGAffineTransform& t) { m_Transform = t; }
        bool hidden() const { return m_Hidden; }
        void setHidden(bool hidden) { m_Hidden = hidden; }

        void addSubview(UIView* view);
        void removeFromSuperview();
        void bringSubviewToFront(UIView* view);
        UIView* superview() const { return m_Superview; }
        const std::vector<UIView*>& subviews() const { return m_Subviews; }
        UIWindow* window() const;

        virtual CAEAGLLayer* glLayer() { return nullptr; }
        virtual bool isNerraView() const { return false; }
        virtual void layoutSubviews() {}

    protected:
        UIWindow* m_OwnWindow = nullptr;  // set on windows

    private:
        CGRect m_Bounds;
        float m_ContentScale = 1.f;
        int m_AutoresizingMask = 0;
        CGAffineTransform m_Transform;
        bool m_Hidden = false;
        UIView* m_Superview = nullptr;
        std::vector<UIView*> m_Subviews;
    };

    // One finger (or the mouse) on a view, from its touch-down to its end. Views of the window share its
    // origin, so a location is the same in every view.
    class UITouch : public OSTouch
    {
    public:
        explicit UITouch(const UIView* view) : m_View(view) {}
        const TouchView* GetView() const override { return m_View; }
        int GetPhase() const override { return m_Phase; }
        int GetTapCount() const override { return m_TapCount; }
        double GetTimestamp() const override { return m_Timestamp; }
        Vector2f GetLocationInView(const TouchView&) const override { return m_Location; }
        Vector2f GetPreviousLocationInView(const TouchView&) const override { return m_Previous; }
        // The next event of this touch: its phase, where it is (points, origin top left) and when.
        void update(int phase, Vector2f location, double timestamp, int tapCount);

    private:
        const UIView* m_View;
        int m_Phase = kTouchBegan;
        int m_TapCount = 1;
        double m_Timestamp = 0.0;
        Vector2f m_Location;
        Vector2f m_Previous;
    };

    // The platform services present their controllers on it (the root controller presents the movie).
    class UIViewController : public Kit::UIViewController
    {
    public:
        UIView* view() const { return m_View; }
        void setView(UIView* view) { m_View = view; }
        int interfaceOrientation() const { return m_InterfaceOrientation; }
        void setInterfaceOrientation(int orientation) { m_InterfaceOrientation = orientation; }
        bool wantsFullScreenLayout() const { return m_WantsFullScreenLayout; }
        void setWantsFullScreenLayout(bool wants) { m_WantsFullScreenLayout = wants; }
        virtual bool shouldAutorotate() const { return false; }
        virtual unsigned supportedInterfaceOrientations() const { return 30; }
        virtual void willRotateToInterfaceOrientation(int, double) {}
        virtual void didRotateFromInterfaceOrientation(int) {}

    private:
        UIView* m_View = nullptr;
        int m_InterfaceOrientation = 1;
        bool m_WantsFullScreenLayout = false;
    };

    // A window on a screen: off-screen, or an SDL2 window for a windowed screen.
    class UIWindow : public UIView
    {
    public:
        UIWindow(const CGRect& frame, UIScreen* screen);
        ~UIWindow() override;

        UIScreen* screen() const { return m_Screen; }
        void setScreen(UIScreen* screen) { m_Screen = screen; }
        void makeKeyAndVisible();
        bool isKeyAndVisible() const { return m_KeyAndVisible; }
        UIViewController* rootViewController() const { return m_RootController; }
        void setRootViewController(UIViewController* controller);
        // The platform services' views in this window (the movie's touch catcher, the web view, banners),
        // over the window's own views; while this window is key they are the application's key window.
        Kit::UIView& serviceViews() { return m_ServiceViews; }
        // The native window (an X11 window id) once shown, 0 off-screen.
        uintptr_t nativeWindow() const { return m_NativeWindow; }
        void* sdlWindow() const { return m_SDLWindow; }

    private:
        UIScreen* m_Screen;
        bool m_KeyAndVisible = false;
        UIViewController* m_RootController = nullptr;
        Kit::UIView m_ServiceViews;
        void* m_SDLWindow = nullptr;
        uintptr_t m_NativeWindow = 0;
    };

    // The drawable of a GL view: its pixels reach the screen when a renderbuffer is presented.
    class CAEAGLLayer
    {
    public:
        explicit CAEAGLLayer(UIView* owner) : m_Owner(owner) {}
        ~CAEAGLLayer();
        CAEAGLLayer(const CAEAGLLayer&) = delete;
        CAEAGLLayer& operator=(const CAEAGLLayer&) = delete;

        CGRect bounds() const;
        bool opaque = false;
        bool retainedBacking = true;
        bool colorFormatRGBA8 = true;   // else RGB565

        // The layer's size in pixels (bounds times the view's content scale, rounded).
        int pixelWidth() const;
        int pixelHeight() const;

        // The EGL surface that presented frames go to, made for the given API on first use.
        void* drawableSurface(int api);
        int presentCount() const { return m_PresentCount; }
        void notePresented() { ++m_PresentCount; }
        // Reads back what was last presented (RGBA, bottom row first); the context must share with it.
        bool readPresentedPixels(std::vector<uint8_t>& rgba, int& width, int& height);
        void releaseDrawable();
        bool presentsToWindow() const { return m_Surface && m_SurfaceIsWindow; }

    private:
        UIView* m_Owner;
        void* m_Surface = nullptr;
        int m_SurfaceApi = 0;
        int m_SurfaceW = 0;
        int m_SurfaceH = 0;
        bool m_SurfaceIsWindow = false;
        int m_PresentCount = 0;
        friend class EAGLContext;
    };

    // A UIView whose layer is drawn with OpenGL ES.
    class GLView : public UIView
    {
    public:
        explicit GLView(const CGRect& frame) : UIView(frame), m_Layer(this) {}
        CAEAGLLayer* glLayer() override { return &m_Layer; }

    private:
        CAEAGLLayer m_Layer;
    };

    class EAGLContext
    {
    public:
        // null when a context of that API cannot be made.
        static EAGLContext* create(int api, EAGLContext* share);
        ~EAGLContext();
        EAGLContext(const EAGLContext&) = delete;
        EAGLContext& operator=(const EAGLContext&) = delete;

        int API() const { return m_Api; }
        const void* sharegroup() const { return m_Sharegroup; }
        void* eglContext() const { return m_Context; }

        static bool setCurrentContext(EAGLContext* context);
        static EAGLContext* currentContext();

        // Gives the bound renderbuffer storage of the layer's size and format (null layer: detaches).
        bool renderbufferStorageFromDrawable(CAEAGLLayer* layer);
        // Copies the bound renderbuffer's image to the layer's drawable and swaps it: by a framebuffer blit
        // where the context has one, else by drawing the image, copied into a texture, over the drawable.
        bool presentRenderbuffer(uint32_t renderbuffer);
        // Whether presenting draws a texture copy (the context has no framebuffer blit, or the old present was
        // asked for on ES 2); known after the first present.
        bool presentsByCopy() const
        {
            return m_Blit == BlitKind::kNone || (s_PresentAsBefore && m_Api < 3);
        }
        // Every context presents as it did before the ES 2 blit (the benchmarks' baseline): ES 2 by the texture
        // copy, ES 3 by the blit with the device's render state forgotten after it.
        static void setPresentAsBefore(bool on) { s_PresentAsBefore = on; }

    private:
        EAGLContext() = default;
        int m_Api = 0;
        void* m_Context = nullptr;
        const void* m_Sharegroup = nullptr;
        CAEAGLLayer* m_Layer = nullptr;
        uint32_t m_LayerRenderbuffer = 0;
        uint32_t m_CopyTexture = 0;
        uint32_t m_CopyFramebuffer = 0;
        uint32_t m_CopyProgram = 0;
        uint32_t m_CopyBuffer = 0;
        enum class BlitKind { kUnknown, kNone, kCore, kNV };
        BlitKind m_Blit = BlitKind::kUnknown;
        static inline bool s_PresentAsBefore = false;
        static BlitKind FramebufferBlitOfContext(int api);
    };

    // Opens the EGL display (and SDL2's video for windowed screens) once for the process.
    bool InitializeShellGraphics(bool windowed, std::string& error);
    void ShutdownShellGraphics();
    bool IsShellWindowed();
}
