#pragma once
// The view the game is drawn in: reports its size and orientation to the screen manager and decides
// when the main rendering surface must be rebuilt.

#include "Classes/Nerra/ShellViews.h"

namespace Nerra
{
    extern const char* const kNerraViewWillRotate;
    extern const char* const kNerraViewDidRotate;

    class NerraView : public GLView
    {
    public:
        NerraView(const CGRect& frame, float scale);
        explicit NerraView(const CGRect& frame) : NerraView(frame, 1.0f) {}
        static NerraView* initFromMainScreen();

        bool isNerraView() const override { return true; }
        void onUpdateSurfaceSize(CGSize size);
        void layoutSubviews() override;
        void willRotateTo(int orientation);
        void didRotate();
        int contentOrientation() const { return _curOrientation; }
        void recreateGLESSurfaceIfNeeded();
        void recreateGLESSurface();
        bool needsRecreate() const { return _recreateView; }

        // The OS touch events of this view: touches that changed, and every touch the event knows.
        void touchesBegan(const std::vector<const OSTouch*>& touches, const std::vector<const OSTouch*>& all);
        void touchesMoved(const std::vector<const OSTouch*>& touches, const std::vector<const OSTouch*>& all);
        void touchesEnded(const std::vector<const OSTouch*>& touches, const std::vector<const OSTouch*>& all);
        void touchesCancelled(const std::vector<const OSTouch*>& touches, const std::vector<const OSTouch*>& all);

        bool multipleTouchEnabled = false;
        bool exclusiveTouch = false;
        bool isAccessibilityElement = false;

    private:
        CGSize _surfaceSize;
        int _curOrientation = 1;
        bool _recreateView = false;
    };

    // A window's SDL2 mouse and finger events as touches of the view: the left mouse button is one touch,
    // each finger another. Answers whether the event was one of those.
    bool DispatchSDLTouchEvent(const void* sdlEvent, NerraView* view);
    // One touch of the OS's by id, at a location in the view's points, as a window's events send it.
    void SendViewTouch(NerraView* view, int64_t id, int phase, Vector2f location, double timestamp, int taps);
}
