/*
 * Lets GoogleTest take its own flags from the command line first, then starts the application and
 * the dialog watchdog before any test runs.
 */
#include <gtest/gtest.h>

#include "platform/testing.h"

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    testing_hooks::StartTestApplication(argc, argv);
    testing_hooks::SetDialogWatchdog(20000);
    return RUN_ALL_TESTS();
}
