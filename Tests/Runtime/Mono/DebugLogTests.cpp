/*
 * Calls static methods of the managed Debug class through the Mono embedding API and checks what
 * arrives in the log. CallDebug looks a method up by name and parameter count, invokes it and
 * hands back the exception it threw, or nullptr. The tests open a LogCapture before the calls and
 * then query it for type, text and count. StartScriptingRuntime has to succeed first, since the
 * class lookup goes through the MonoManager.
 */
#include <gtest/gtest.h>

#include <mono/metadata/class.h>
#include <mono/metadata/object.h>

#include "Runtime/Mono/ManagedWrappers.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/ScriptingUtility.h"
#include "Tests/Common/ScriptingTestSupport.h"

namespace
{
    MonoClass* DebugClass()
    {
        return GetMonoManager().FindClass(nullptr, "NerraEngine", "Debug");
    }

    // Calls a static method of Debug with the arguments; answers the exception, if any.
    MonoObject* CallDebug(const char* name, int argumentCount, void** arguments)
    {
        MonoMethod* method = mono_class_get_method_from_name(DebugClass(), name, argumentCount);
        // A failed lookup is recorded here because the nullptr returned for it reads the same as a
        // call that threw nothing.
        EXPECT_NE(method, nullptr) << name;
        if (method == nullptr)
            return nullptr;
        MonoObject* exception = nullptr;
        // The method is static, so there is no instance; with the last argument set, Mono stores a
        // managed exception there.
        mono_runtime_invoke(method, nullptr, arguments, &exception);
        return exception;
    }

    TEST(DebugLog, TheLevelChoosesTheLogTypeAndTheBindingsFileIsNamed)
    {
        ASSERT_TRUE(NerraTest::StartScriptingRuntime().started);
        ASSERT_NE(DebugClass(), nullptr);
        const struct
        {
            int level;
            // Level 7 has no type of its own and is expected to log as an error, like 2.
            LogType type;
        } cases[] = { { 0, LogType_Log }, { 1, LogType_Warning }, { 2, LogType_Error }, { 7, LogType_Error } };
        for (const auto& c : cases)
        {
            NerraTest::LogCapture capture;
            int level = c.level;
            // Mono takes a value type such as the int by address, but a reference type as the
            // object pointer itself.
            void* arguments[] = { &level, CStringToScriptingString("fighter ready"), nullptr };
            EXPECT_EQ(CallDebug("Internal_Log", 3, arguments), nullptr);
            EXPECT_TRUE(capture.Has(c.type, "fighter ready")) << c.level;
            EXPECT_EQ(capture.Count(), 1u) << c.level;
            EXPECT_NE(capture.ConsoleText().find("iPhonePlayer-armv7Generated/NerraEngineDebug Line: 49"),
                std::string::npos) << capture.ConsoleText();
        }
    }

    TEST(DebugLog, ANullMessageLogsThePlaceholderWhereTheFormAllowsIt)
    {
        ASSERT_TRUE(NerraTest::StartScriptingRuntime().started);
        {
            NerraTest::LogCapture capture;
            void* arguments[] = { nullptr };
            EXPECT_EQ(CallDebug("Log", 1, arguments), nullptr);
            EXPECT_EQ(CallDebug("LogError", 1, arguments), nullptr);
            EXPECT_TRUE(capture.Has(LogType_Log, "Null"));
            EXPECT_TRUE(capture.Has(LogType_Error, "Null"));
        }
        // A fresh capture starts here, after the block above closed its own.
        NerraTest::LogCapture capture;
        void* arguments[] = { nullptr };
        MonoObject* exception = CallDebug("LogWarning", 1, arguments);
        ASSERT_NE(exception, nullptr);
        EXPECT_STREQ(mono_class_get_name(mono_object_get_class(exception)), "NullReferenceException");
        EXPECT_EQ(capture.Count(LogType_Warning), 0u);
    }
}
