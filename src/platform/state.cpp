// The layer's state (platform/state.h), made once and kept for the program's life.
#include "platform/state.h"

namespace platform {

constinit State* madeState = nullptr;

State& MakeState()
{
    if (!madeState) madeState = new State;
    return *madeState;
}

}  // namespace platform
