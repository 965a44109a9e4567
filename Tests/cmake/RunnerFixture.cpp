// Tests that must look like failures to ctest although they leave with status 0. ctest runs each one
// through the GoogleTest runner and expects it to fail; none of them is part of the ordinary test set.
#include <gtest/gtest.h>

#include <cstdlib>
#include <thread>

#include <mono/jit/jit.h>
#include <mono/metadata/appdomain.h>
#include <mono/metadata/class.h>
#include <mono/metadata/mono-config.h>

TEST(RunnerFixture, Passes)
{
    SUCCEED();
}

TEST(RunnerFixture, EndsMidTestWithStatusZero)
{
    std::_Exit(0);
}

// The runtime aborts a thread it does not know; its crash handler then ends the process.
TEST(RunnerFixture, AbortsInsideTheRuntimeOnAWorkerThread)
{
    mono_config_parse(nullptr);
    ASSERT_NE(mono_jit_init("RunnerFixture"), nullptr);
    std::thread worker([] { mono_class_get_method_from_name(mono_get_object_class(), "ToString", 0); });
    worker.join();
    // A runtime that let the thread through still ends the test the same way.
    std::_Exit(0);
}
