// An ordinary user's file-system rights for a test run as root (as CI runs).
#pragma once

#include <sys/fsuid.h>
#include <sys/types.h>
#include <unistd.h>

constexpr uid_t ORDINARY_USER = 65534;  // nobody

// Makes the file-system checks of this thread an ordinary user's while it lives, when
// the tests run as root; otherwise they are an ordinary user's already.
struct OrdinaryUser {
    bool switched = false;
    explicit OrdinaryUser(bool wanted) : switched(wanted && geteuid() == 0)
    {
        if (!switched) return;
        setfsgid(ORDINARY_USER);
        setfsuid(ORDINARY_USER);
    }
    ~OrdinaryUser()
    {
        if (!switched) return;
        setfsuid(0);
        setfsgid(0);
    }
};
