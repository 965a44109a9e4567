/*
 * Pins down the default values of an InputEvent and the ownership of its command name. Copy
 * construction and assignment carry the plain fields over but give the new record its own string.
 * Either record can then be destroyed or reassigned without touching the other's name.
 */
#include "Runtime/Utilities/InputEvent.h"

#include <gtest/gtest.h>

#include <cstring>

TEST(InputEvent, NewRecord)
{
    InputEvent e;
    EXPECT_EQ(e.type, 11);
    EXPECT_EQ(e.mousePosition, Vector2f(0, 0));
    EXPECT_EQ(e.delta, Vector2f(0, 0));
    EXPECT_EQ(e.button, 0);
    EXPECT_EQ(e.modifiers, 0);
    EXPECT_EQ(e.pressure, 0.0f);
    EXPECT_EQ(e.clickCount, 0);
    EXPECT_EQ(e.character, 0);
    EXPECT_EQ(e.keyCode, 0);
    EXPECT_EQ(e.commandName, nullptr);
}

TEST(InputEvent, CopiesOwnTheirCommandName)
{
    InputEvent source;
    source.type = 4;
    source.mousePosition = Vector2f(10, 20);
    source.delta = Vector2f(-1, 2);
    source.button = 1;
    source.modifiers = 6;
    source.pressure = 0.5f;
    source.clickCount = 2;
    source.character = 'q';
    source.keyCode = 113;
    source.SetCommandName("Copy");

    {
        InputEvent copy(source);
        EXPECT_EQ(copy.type, 4);
        EXPECT_EQ(copy.mousePosition, Vector2f(10, 20));
        EXPECT_EQ(copy.delta, Vector2f(-1, 2));
        EXPECT_EQ(copy.modifiers, 6);
        EXPECT_EQ(copy.clickCount, 2);
        EXPECT_EQ(copy.keyCode, 113);
        ASSERT_NE(copy.commandName, nullptr);
        // Equal text at a different address: a shared pointer would be released twice, once by
        // each record.
        EXPECT_NE(copy.commandName, source.commandName);
        EXPECT_STREQ(copy.commandName, "Copy");
    }
    // The copy's destruction left the source's name intact.
    EXPECT_STREQ(source.commandName, "Copy");

    InputEvent target;
    target.SetCommandName("Paste");
    // The target already holds "Paste", so assignment has to replace an existing name, not just
    // fill an empty one.
    target = source;
    EXPECT_STREQ(target.commandName, "Copy");
    EXPECT_NE(target.commandName, source.commandName);
    EXPECT_EQ(target.character, 'q');

    // A null name stays null, and replaces the target's old name.
    InputEvent plain;
    target = plain;
    EXPECT_EQ(target.commandName, nullptr);
    EXPECT_EQ(target.type, 11);
    InputEvent plainCopy(plain);
    EXPECT_EQ(plainCopy.commandName, nullptr);

    // Assigning a record to itself keeps its name.
    InputEvent& alias = source;
    // Releasing the old name before copying the new one would read freed memory here, as both are
    // the same string.
    source = alias;
    EXPECT_STREQ(source.commandName, "Copy");
}
