// Window classes, window records, creation and destruction, window words and text.
#include "platform/internal.h"
