// The file-system checks of this thread made an ordinary user's while it lives, when the
// tests run as root (as CI does), whom no folder or file refuses; otherwise they are an
// ordinary user's already.
#pragma once

#include <sys/fsuid.h>
#include <unistd.h>

namespace test_support {

constexpr uid_t ORDINARY_USER = 65534;  // nobody

struct OrdinaryUser {
    bool switched;
    explicit OrdinaryUser(bool wanted = true) : switched(wanted && geteuid() == 0)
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
    OrdinaryUser(const OrdinaryUser&) = delete;
    OrdinaryUser& operator=(const OrdinaryUser&) = delete;
};

}  // namespace test_support
