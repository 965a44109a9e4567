#pragma once
// A time manager and an input manager in their slots for the input tests.

#include <gtest/gtest.h>

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Misc/TimeManager.h"
#include "Tests/Common/ObjectModelTestSupport.h"

class InputManagerFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        NerraTest::EnsureObjectModel();
        time = NerraTest::NewObject<TimeManager>(kMemManager);
        input = NerraTest::NewObject<InputManager>(kMemManager);
        SetManagerInContext(ManagerContext::kTimeManager, time);
        SetManagerInContext(ManagerContext::kInputManager, input);
    }
    void TearDown() override
    {
        DeleteObject(input);
        DeleteObject(time);
    }

    // The clock moves by dt, then the axes update (the frame's key bits stay until InputEndFrame).
    void Frame(float dt)
    {
        time->SetTime(time->GetCurTime() + dt);
        input->ProcessInput();
    }

    TimeManager* time = nullptr;
    InputManager* input = nullptr;
};
