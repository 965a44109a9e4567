/*
 * Checks that a property name arriving as a script string gets the same ID as its UTF-8 text
 * interned natively. Each case goes through the native conversion directly and through the managed
 * call, with InternPropertyName as the reference.
 */
#include "Runtime/ScriptBindings/BindingSupport.h"
#include "Runtime/Shaders/Properties/FastPropertyName.h"
#include "Tests/Common/ScriptingTestSupport.h"

#include <gtest/gtest.h>

#include <mono/metadata/object.h>

#include <string>
#include <vector>

namespace
{
    MonoString* NewUTF16(const std::u16string& text)
    {
        return mono_string_new_utf16(mono_domain_get(), reinterpret_cast<const mono_unichar2*>(text.data()),
            int(text.size()));
    }

    // Through the script API's internal call.
    int PropertyToID(MonoString* name)
    {
        void* arguments[] = { name };
        MonoObject* exception = nullptr;
        MonoObject* boxed = CallStaticMethodByClassName("Shader", "PropertyToID", arguments, &exception);
        EXPECT_EQ(exception, nullptr);
        // -2 marks a call that returned nothing, distinct from the -1 expected for a null name.
        return boxed ? *static_cast<int*>(mono_object_unbox(boxed)) : -2;
    }
}

TEST(ShaderPropertyID, ScriptStringsInternTheirTextOnEitherPath)
{
    ASSERT_TRUE(NerraTest::StartScriptingRuntime().started);
    struct Case
    {
        std::u16string text;
        std::string utf8;
    };
    const std::vector<Case> cases = {
        { std::u16string(255, u'a'), std::string(255, 'a') },                  // stack copy
        { std::u16string(256, u'a'), std::string(256, 'a') },                  // heap conversion
        { u"_Caf\u00e9", "_Caf\xc3\xa9" },                                      // not ASCII
        { u"_MainTex", "_MainTex" },
        { u"nerra_MatrixV", "nerra_MatrixV" },
        { u"", "" },
    };
    for (const Case& c : cases)
    {
        const int expected = InternPropertyName(c.utf8.c_str());
        EXPECT_EQ(ShaderPropertyIDFromScriptingString(NewUTF16(c.text)), expected) << c.utf8;
        EXPECT_EQ(PropertyToID(NewUTF16(c.text)), expected) << c.utf8;
    }
    EXPECT_EQ(ShaderPropertyIDFromScriptingString(nullptr), -1);
    EXPECT_EQ(PropertyToID(nullptr), -1);
    // Compared as unsigned because the top bit is set: as an int this ID is -1073741824.
    EXPECT_EQ(uint32_t(PropertyToID(NewUTF16(u"white"))), 0xC0000000u);
}
