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

        bool multipleTouchEnabled = false;
        bool exclusiveTouch = false;
        bool isAccessibilityElement = false;

    private:
        CGSize _surfaceSize;
        int _curOrientation = 1;
        bool _recreateView = false;
    };
}
