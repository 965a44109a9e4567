/*
 * Checks the native side of the Mono scripting layer against a live runtime: string conversion,
 * UTF-8 and ASCII helpers, arrays, class queries, raised exceptions and stack trace parsing. Tests
 * that touch managed objects first start the runtime and stop there if it did not start; the pure
 * text tests run without it. For exceptions, control goes from the test through CallRaise into
 * managed code, back into the native RaiseFromNative, and returns as a "type|message" string. A
 * counter shared by the guard and the exception test shows whether the native frame was unwound.
 * The stack trace test changes the global base folder and puts it back.
 */
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/ScriptingExceptions.h"
#include "Runtime/Mono/ScriptingUtility.h"
#include "Tests/Common/ScriptingTestSupport.h"

#include <gtest/gtest.h>

#include <mono/metadata/loader.h>

namespace
{
    // The internal call behind ScriptProbe.CallRaise: raises one exception of the family by kind,
    // then lets a local with a destructor go out of scope as the function returns.
    int s_GuardsDestroyed = 0;
    struct Guard
    {
        // At 64 characters the text is too long for the usual small-string storage, so it lives on
        // the heap and a skipped destructor would also leak memory.
        std::string text = std::string(64, 'g');
        ~Guard() { ++s_GuardsDestroyed; }
    };

    void RaiseFromNative(int kind)
    {
        // Constructed before the switch so that it is alive whichever raise is chosen; each case
        // then leaves by a plain return, which destroys it.
        Guard guard;
        switch (kind)
        {
        case 0: RaiseNullException("null %d", 7); return;
        case 1: RaiseArgumentException("argument %s", "x"); return;
        case 2: RaiseIndexOutOfRangeException("index %d", 3); return;
        case 3: RaiseSecurityException("not allowed"); return;
        case 4: RaiseNerraException("engine %s", "trouble"); return;
        case 5: RaiseNullExceptionForObject(); return;
        // The cast gives the argument a pointer type, since a bare nullptr has a type of its own.
        case 6: CheckNotNullOrRaise(static_cast<void*>(nullptr)); return;
        case 7: RaiseSystemException("InvalidOperationException", "system"); return;
        case 8: RaiseManagedException("System.IO", "IOException", "io"); return;
        // The temporary string lives until the end of the full expression, so the pointer from
        // c_str() stays valid for the whole call.
        case 9: RaiseNerraException("%s", std::string(6000, 'm').c_str()); return;
        // The counterpart of case 6: a value that is not null must raise nothing, so the managed
        // caller reports "returned".
        case 10: CheckNotNullOrRaise(5); return;
        default: return;
        }
    }

    std::string CallRaise(int kind)
    {
        static bool registered = false;
        if (!registered)
        {
            // Has to happen before the first invoke, because Mono looks the native function up by
            // this type and method name when managed code calls it. The static flag limits it to
            // one registration per process.
            mono_add_internal_call("Nerra.Tests.ScriptProbe::RaiseFromNative",
                reinterpret_cast<const void*>(&RaiseFromNative));
            registered = true;
        }
        MonoMethod* method = mono_class_get_method_from_name(NerraTest::TestScriptClass("ScriptProbe"), "CallRaise", 1);
        // Mono takes value-type arguments as pointers to the value, hence the address of kind. The
        // method is static, so the instance passed to the invoke is null.
        void* arguments[] = { &kind };
        MonoObject* exception = nullptr;
        MonoObject* result = mono_runtime_invoke(method, nullptr, arguments, &exception);
        // An exception that escaped the managed method would land here. It must stay null: the
        // managed side is expected to catch what was raised and describe it in the returned
        // string.
        EXPECT_EQ(exception, nullptr);
        return ScriptingStringToStdString(reinterpret_cast<MonoString*>(result));
    }

    // Passes an explicit length in UTF-16 units, so embedded zeros and unpaired surrogates reach
    // the managed string unchanged.
    MonoString* ManagedString(const std::u16string& text)
    {
        return mono_string_new_utf16(mono_domain_get(), reinterpret_cast<const mono_unichar2*>(text.data()),
            int32_t(text.size()));
    }
}

TEST(ScriptingConversions, StringsConvertBothWays)
{
    ASSERT_TRUE(NerraTest::StartScriptingRuntime().started);
    struct Case
    {
        std::u16string managed;
        std::string expected;
    };
    // Lengths 256 and 257 sit on either side of a power of two, and 255 letters plus an accented
    // one make 256 units but 257 bytes. The last row crosses the UTF-8 size steps: U+07FF takes
    // two bytes, U+0800 and U+FFFF three, and the emoji four.
    const Case cases[] = {
        { u"", "" },
        { u"Player", "Player" },
        { std::u16string(256, u'a'), std::string(256, 'a') },
        { std::u16string(257, u'b'), std::string(257, 'b') },
        { u"caf\u00e9", "caf\xc3\xa9" },
        { std::u16string(255, u'c') + u"\u00e9", std::string(255, 'c') + "\xc3\xa9" },
        { u"\u65e5\u672c", "\xe6\x97\xa5\xe6\x9c\xac" },
        { u"\U0001F600 x\u07FF\u0800\uFFFF", "\xf0\x9f\x98\x80 x\xdf\xbf\xe0\xa0\x80\xef\xbf\xbf" },
    };
    for (const Case& c : cases)
    {
        MonoString* managed = ManagedString(c.managed);
        EXPECT_EQ(ScriptingStringToStdString(managed), c.expected);
        // Length counts UTF-16 units, not characters or bytes: the emoji row has 7 units, two of
        // them for the emoji, and 14 bytes of UTF-8.
        EXPECT_EQ(GetScriptingStringLength(managed), int(c.managed.size()));
        MonoString* back = ScriptingStringNew(c.expected.c_str());
        EXPECT_EQ(ScriptingStringToStdString(back), c.expected);
        EXPECT_EQ(GetScriptingStringLength(back), int(c.managed.size()));
    }
    EXPECT_EQ(ScriptingStringToStdString(nullptr), "");
    // Each unpaired surrogate becomes U+FFFD; the rest of the text stays.
    const Case broken[] = {
        { u"a\xd800" u"b", "a\xef\xbf\xbd" "b" },
        { u"tail\xd83d", "tail\xef\xbf\xbd" },
        { u"\xde00" u"lead", "\xef\xbf\xbd" "lead" },
        { u"\xdc00\xd800", "\xef\xbf\xbd\xef\xbf\xbd" },
        { u"\xd800\xd83d\xde00!", "\xef\xbf\xbd\xf0\x9f\x98\x80!" },
        { std::u16string(300, u'\xdfff'), [] { std::string s; for (int i = 0; i < 300; ++i) s += "\xef\xbf\xbd"; return s; }() },
    };
    for (const Case& c : broken)
    {
        EXPECT_EQ(ScriptingStringToStdString(ManagedString(c.managed)), c.expected);
        std::string out;
        // False reports that something was replaced, yet the output is still filled with the
        // repaired text.
        EXPECT_FALSE(ConvertUTF16ToUTF8(reinterpret_cast<const uint16_t*>(c.managed.data()), c.managed.size(), out));
        EXPECT_EQ(out, c.expected);
    }
    std::string converted;
    EXPECT_TRUE(ConvertUTF16ToUTF8(reinterpret_cast<const uint16_t*>(u"\U0001F600"), 2, converted));
    EXPECT_EQ(converted, "\xf0\x9f\x98\x80");

    // The explicit 5 keeps the zero and what follows it. ScriptingStringToStdString preserves all
    // five units, while the result of ScriptingStringToCpp ends at the zero.
    const std::u16string withZero(u"ab\0cd", 5);
    EXPECT_EQ(ScriptingStringToStdString(ManagedString(withZero)), std::string("ab\0cd", 5));
    EXPECT_EQ(ScriptingStringToCpp(ManagedString(withZero)), "ab");
    std::string out = "old";
    ScriptingStringToCppOut(ManagedString(u"new"), out);
    EXPECT_EQ(out, "new");
}

TEST(ScriptingConversions, TextThatCannotBeConvertedBecomesAnEmptyString)
{
    ASSERT_TRUE(NerraTest::StartScriptingRuntime().started);
    // Malformed UTF-8 and null sources, even null with a length of 3, must give a real empty
    // managed string and not a null reference.
    for (MonoString* string : { ScriptingStringNew("bad \xe9 byte"), ScriptingStringNew(nullptr),
             ScriptingStringNewLength(nullptr, 3), ScriptingStringNewUTF16(nullptr) })
    {
        ASSERT_NE(string, nullptr);
        EXPECT_EQ(GetScriptingStringLength(string), 0);
    }
    EXPECT_EQ(ScriptingStringToStdString(ScriptingStringNewLength("abcdef", 3)), "abc");
    const uint16_t utf16[] = { 'h', 0xe9, 0 };
    EXPECT_EQ(ScriptingStringToStdString(ScriptingStringNewUTF16(utf16)), "h\xc3\xa9");
}

TEST(ScriptingConversions, RecognisesWellFormedUTF8)
{
    struct Case
    {
        std::string bytes;
        bool valid;
    };
    // The rejected rows cover a lead byte without its continuation, overlong forms (C0 AF and E0
    // 80 AF both spell a slash), an encoded surrogate (ED A0 80), a value above U+10FFFF (F4 90 80
    // 80), a stray continuation byte and a sequence cut off at the end.
    const Case cases[] = {
        { "", true },
        { "plain", true },
        { "caf\xc3\xa9 \xe6\x97\xa5 \xf0\x9f\x98\x80", true },
        { "\xe9", false },
        { "\xc3", false },
        { "\xc0\xaf", false },
        { "\xe0\x80\xaf", false },
        { "\xed\xa0\x80", false },
        { "\xf4\x90\x80\x80", false },
        { "\x80", false },
        { "ok\xe6\x97", false },
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsValidUTF8(c.bytes.data(), c.bytes.size()), c.valid) << c.bytes;
}

TEST(ScriptingConversions, ASCIIChecksStopAtTheFirstWideUnit)
{
    const uint16_t units[] = { 'a', 'b', 200, 'c' };
    EXPECT_TRUE(IsPureASCII(units, 2));
    EXPECT_FALSE(IsPureASCII(units, 4));
    char copied[4] = { 'x', 'x', 'x', 'x' };
    // Copying stops at 200, the first unit above 127: "ab" is already written and the last two
    // characters keep their "x". A failed copy therefore leaves a partial result.
    EXPECT_FALSE(CopyASCII(copied, units, 4));
    EXPECT_EQ(std::string(copied, 4), "abxx");
    EXPECT_TRUE(CopyASCII(copied, units, 0));
    std::string path = "C:\\Data\\file.cs";
    ConvertSeparatorsToUnix(path);
    EXPECT_EQ(path, "C:/Data/file.cs");
}

TEST(ScriptingConversions, ArraysAndClassQueries)
{
    ASSERT_TRUE(NerraTest::StartScriptingRuntime().started);
    MonoArray* ints = CreateScriptingArray(mono_get_int32_class(), 3);
    EXPECT_EQ(GetScriptingArrayLength(ints), 3);
    EXPECT_EQ(GetScriptingArrayLengthChecked(nullptr), 0);
    // The accessor yields a reference, so the assignment writes into the managed array; the next
    // line reads it back through Mono's own macro.
    GetScriptingArrayElement<int32_t>(ints, 2) = 9;
    EXPECT_EQ(mono_array_get(ints, int32_t, 2), 9);
    MonoArray* objects = CreateScriptingArray(mono_get_object_class(), 2);
    MonoObject* value = reinterpret_cast<MonoObject*>(ScriptingStringNew("element"));
    SetScriptingArrayElementObject(objects, 1, value);
    EXPECT_EQ(GetScriptingArrayElementObject(objects, 1), value);
    EXPECT_EQ(GetScriptingArrayElementObject(objects, 0), nullptr);

    MonoClass* settings = NerraTest::TestScriptClass("ScriptableSettings");
    MonoClass* scriptable = GetMonoManager().GetCommonClasses().scriptableObject;
    EXPECT_STREQ(GetScriptingClassName(settings), "ScriptableSettings");
    EXPECT_STREQ(GetScriptingClassNamespace(settings), "Nerra.Tests");
    EXPECT_STREQ(GetScriptingClassImageName(settings), "MonoTestScripts");
    EXPECT_EQ(GetScriptingClassParent(settings), scriptable);
    EXPECT_TRUE(ScriptingClassIsSubclassOf(settings, GetMonoManager().GetCommonClasses().engineObject));
    // Implementing an interface counts as being a subclass here, not just inheriting from a class.
    EXPECT_TRUE(ScriptingClassIsSubclassOf(NerraTest::TestScriptClass("Square"), NerraTest::TestScriptClass("IShape")));
    EXPECT_FALSE(ScriptingClassIsEnum(settings));
    EXPECT_EQ(GetSystemTypeForClass(nullptr), nullptr);
    EXPECT_EQ(GetScriptingClassFromSystemType(GetSystemTypeForClass(settings)), settings);

    // The backtick and 1 belong to the metadata name of a generic type with one parameter; this is
    // the open definition, not a list of a particular element type.
    MonoClass* list = mono_class_from_name(mono_get_corlib(), "System.Collections.Generic", "List`1");
    ASSERT_NE(list, nullptr);
    EXPECT_TRUE(IsGenericList(list));
    EXPECT_FALSE(IsGenericList(settings));
    EXPECT_EQ(GetListItemsField(settings), nullptr);
    ASSERT_NE(GetListItemsField(list), nullptr);
    EXPECT_STREQ(mono_field_get_name(GetListItemsField(list)), "_items");

    MonoClass* serializeField = GetMonoManager().GetCommonClasses().serializeField;
    MonoClass* attributeUsage = mono_class_from_name(mono_get_corlib(), "System", "AttributeUsageAttribute");
    EXPECT_TRUE(ClassHasAttribute(serializeField, attributeUsage));
    EXPECT_FALSE(ClassHasAttribute(settings, attributeUsage));
    EXPECT_FALSE(IsBoxedBooleanTrue(nullptr));
    mono_bool yes = 1, no = 0;
    EXPECT_TRUE(IsBoxedBooleanTrue(mono_value_box(mono_domain_get(), mono_get_boolean_class(), &yes)));
    EXPECT_FALSE(IsBoxedBooleanTrue(mono_value_box(mono_domain_get(), mono_get_boolean_class(), &no)));
    // A boxed int holding 1 must not pass, so the boxed type matters as well as the value.
    int one = 1;
    EXPECT_FALSE(IsBoxedBooleanTrue(mono_value_box(mono_domain_get(), mono_get_int32_class(), &one)));
    EXPECT_TRUE(IsPublicField(0x6 | 0x10));
    EXPECT_FALSE(IsPublicField(0x1));
}

TEST(ScriptingConversions, RaisedExceptionsReachManagedCodeAfterTheInternalCallReturns)
{
    ASSERT_TRUE(NerraTest::StartScriptingRuntime().started);
    struct Case
    {
        int kind;
        std::string expected;
    };
    // Kinds 5 and 9 are checked after the loop, as they need a different comparison.
    const Case cases[] = {
        { 0, "System.NullReferenceException|null 7" },
        { 1, "System.ArgumentException|argument x" },
        { 2, "System.IndexOutOfRangeException|index 3" },
        { 3, "System.Security.SecurityException|not allowed" },
        { 4, "NerraEngine.NerraException|engine trouble" },
        { 6, "System.NullReferenceException|(null)" },
        { 7, "System.InvalidOperationException|system" },
        { 8, "System.IO.IOException|io" },
        { 10, "returned" },
    };
    for (const Case& c : cases)
    {
        // Reset for each call, so a count of 1 means exactly one guard was destroyed by that call.
        s_GuardsDestroyed = 0;
        EXPECT_EQ(CallRaise(c.kind), c.expected) << c.kind;
        // The raising function returned: the native frame's locals were destroyed.
        EXPECT_EQ(s_GuardsDestroyed, 1) << c.kind;
    }
    // Searching backwards from position 0 can match only at the start, making this a prefix test
    // that leaves the message text open.
    EXPECT_EQ(CallRaise(5).rfind("System.NullReferenceException|", 0), 0u);
    // Messages are cut to the 5120-byte buffer.
    EXPECT_EQ(CallRaise(9), "NerraEngine.NerraException|" + std::string(5119, 'm'));
}

TEST(ScriptingConversions, StackTraceFramesGiveTheFileAndLine)
{
    NerraTest::TemporaryFolder base;
    const std::string previous = GetBaseFolder();
    SetBaseFolder(base.Path());
    const std::string inside = base.Path() + "/Engine/Inside.cs";
    struct Case
    {
        std::string trace;
        bool answer;
        std::string file;
        int line;
    };
    // The answer is true in the rows whose first frame has a path starting with a slash outside
    // the base folder. The result is then the first later frame that is not such a path, or the
    // first frame again if there is none, as with Lib.cs:40. Backslashes come back as forward
    // slashes.
    const Case cases[] = {
        { "Game:Update() (at Assets/Game.cs:12)\n", false, "Assets/Game.cs", 12 },
        { "Lib:Run() (at /usr/src/Lib.cs:40)\nGame:Update() (at Assets\\Game.cs:12)\n", true, "Assets/Game.cs", 12 },
        { "Lib:Run() (at /usr/src/Lib.cs:40)\nMore:Run() (at /opt/More.cs:41)\n", true, "/usr/src/Lib.cs", 40 },
        { "Own:Run() (at " + inside + ":5)\nGame:Update() (at Assets/Game.cs:12)\n", false, inside, 5 },
        { "Lib:Run() (at /usr/src/Lib.cs:40)\nWin:Run() (at C:\\Proj\\Win.cs:8)\nGame:Run() (at Game.cs:3)\n", true,
            "C:/Proj/Win.cs", 8 },
        { "Game:Update() (at :7)\n", false, "", 7 },
    };
    for (const Case& c : cases)
    {
        std::string file = "unset";
        int line = -5;
        EXPECT_EQ(ParseStackTraceFileAndLine(c.trace, line, file), c.answer) << c.trace;
        EXPECT_EQ(file, c.file) << c.trace;
        EXPECT_EQ(line, c.line) << c.trace;
    }
    // Without a complete location the outputs keep their old values. Since false is also the
    // answer for a usable first frame, the return value alone does not tell whether a location was
    // found.
    for (const std::string& trace : { std::string("Game:Update()\n"), std::string("Game:Update() (at Game.cs") })
    {
        std::string file = "unset";
        int line = -5;
        EXPECT_FALSE(ParseStackTraceFileAndLine(trace, line, file));
        EXPECT_EQ(file, "unset");
        EXPECT_EQ(line, -5);
    }
    // The checks above are EXPECTs, which do not leave the test on failure, so the restore is
    // still reached.
    SetBaseFolder(previous);
}
