// Rectangle arithmetic. A rectangle holds left..right-1 and top..bottom-1.
#include <algorithm>

#include "platform/user.h"

// Sets, grows, shifts, tests and combines rectangles held as four 16-bit edges. The procedures
// that write through a pointer do nothing when it is null, and the tests answer FALSE for null,
// except that IsRectEmpty counts null as empty. IntersectRect and UnionRect both rest on
// IsRectEmpty and report through their result whether anything is left.
void SetRect(RECT* rect, int16_t left, int16_t top, int16_t right, int16_t bottom)
{
    if (rect) *rect = RECT{left, top, right, bottom};
}

void SetRectEmpty(RECT* rect)
{
    if (rect) *rect = RECT{0, 0, 0, 0};
}

void InflateRect(RECT* rect, int16_t dx, int16_t dy)
{
    if (!rect) return;
    // Each side moves, so the width changes by twice dx: left 10, right 20 with dx 2 becomes 8 and
    // 22. Negative amounts shrink.
    rect->left = static_cast<int16_t>(rect->left - dx);
    rect->top = static_cast<int16_t>(rect->top - dy);
    rect->right = static_cast<int16_t>(rect->right + dx);
    rect->bottom = static_cast<int16_t>(rect->bottom + dy);
}

void OffsetRect(RECT* rect, int16_t dx, int16_t dy)
{
    if (!rect) return;
    rect->left = static_cast<int16_t>(rect->left + dx);
    rect->top = static_cast<int16_t>(rect->top + dy);
    rect->right = static_cast<int16_t>(rect->right + dx);
    rect->bottom = static_cast<int16_t>(rect->bottom + dy);
}

BOOL PtInRect(const RECT* rect, POINT point)
{
    return rect && point.x >= rect->left && point.x < rect->right && point.y >= rect->top &&
                   point.y < rect->bottom
               ? TRUE
               : FALSE;
}

BOOL IsRectEmpty(const RECT* rect)
{
    // Edges that are equal or crossed both count as empty.
    return !rect || rect->right <= rect->left || rect->bottom <= rect->top ? TRUE : FALSE;
}

BOOL IntersectRect(RECT* result, const RECT* a, const RECT* b)
{
    if (!result || !a || !b) return FALSE;
    // Built apart from result, so result may be the same rectangle as a or b. Spans 0..10 and
    // 10..20 give left 10 and right 10, which is empty: rectangles that only touch do not meet.
    RECT meet{std::max(a->left, b->left), std::max(a->top, b->top), std::min(a->right, b->right),
              std::min(a->bottom, b->bottom)};
    if (IsRectEmpty(&meet)) {
        SetRectEmpty(result);
        return FALSE;
    }
    *result = meet;
    return TRUE;
}

BOOL UnionRect(RECT* result, const RECT* a, const RECT* b)
{
    if (!result || !a || !b) return FALSE;
    bool aEmpty = IsRectEmpty(a);
    bool bEmpty = IsRectEmpty(b);
    if (aEmpty && bEmpty) {
        SetRectEmpty(result);
        return FALSE;
    }
    // An empty rectangle must not stretch the union towards its own corner, so the other one is
    // taken unchanged.
    if (aEmpty) {
        *result = *b;
        return TRUE;
    }
    if (bEmpty) {
        *result = *a;
        return TRUE;
    }
    *result = RECT{std::min(a->left, b->left), std::min(a->top, b->top), std::max(a->right, b->right),
                   std::max(a->bottom, b->bottom)};
    return TRUE;
}

BOOL EqualRect(const RECT* a, const RECT* b)
{
    return a && b && a->left == b->left && a->top == b->top && a->right == b->right && a->bottom == b->bottom
               ? TRUE
               : FALSE;
}
