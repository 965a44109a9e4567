#pragma once
// An app controller with only its main GL view (no window, display or device), for the shell's input
// tests.

#include "Classes/NerraAppController.h"
#include "Classes/UI/NerraView.h"
#include "Runtime/Graphics/ScreenManager.h"

namespace NerraTest
{
    class ViewOnlyAppController : public Nerra::NerraAppController
    {
    public:
        explicit ViewOnlyAppController(float width = 320.0f, float height = 480.0f)
        {
            Nerra::CGRect frame;
            frame.width = width;
            frame.height = height;
            _nerraView = new Nerra::NerraView(frame);
            Nerra::CreateScreenManager();
        }
    };
}
