// The layer's conversions between the program's values and Qt's, in one place: text,
// rectangles, colours and the case folding used for names matched without regard to case.
#pragma once

#include <QColor>
#include <QRect>
#include <QString>
#include <algorithm>
#include <cctype>
#include <string>

#include "platform/types.h"

namespace platform {

// ---- Text -----------------------------------------------------------------------------
// The program's text (titles, file names, menu, box and dialog texts) is bytes as the
// system gives them, shown as UTF-8: the one conversion to Qt and back, so that a text
// given to Qt reads back as the same bytes.
inline QString TextToQt(const char* text, qsizetype length = -1)
{
    return text ? QString::fromUtf8(text, length) : QString();
}
inline QString TextToQt(const std::string& text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}
inline std::string TextFromQt(const QString& text)
{
    const QByteArray bytes = text.toUtf8();
    return std::string(bytes.constData(), static_cast<size_t>(bytes.size()));
}

// Names (class names, profile sections and keys) are matched without regard to case.
inline std::string Folded(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}
inline std::string Folded(const char* text)
{
    return Folded(std::string(text ? text : ""));
}

// ---- Rectangles -----------------------------------------------------------------------
inline QRect ToQRect(const RECT& rect)
{
    return QRect(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
}
inline RECT ToRect(const QRect& rect)
{
    if (rect.isEmpty()) return RECT{0, 0, 0, 0};
    return RECT{static_cast<int16_t>(rect.left()), static_cast<int16_t>(rect.top()),
                static_cast<int16_t>(rect.left() + rect.width()),
                static_cast<int16_t>(rect.top() + rect.height())};
}

// ---- Colours --------------------------------------------------------------------------
// A palette-relative colour on a true-colour display is the exact colour.
inline QColor ToQColor(COLORREF colour)
{
    return QColor(GetRValue(colour), GetGValue(colour), GetBValue(colour));
}
inline COLORREF ToColorRef(const QColor& colour)
{
    return RGB(colour.red(), colour.green(), colour.blue());
}

}  // namespace platform
