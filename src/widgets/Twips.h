#pragma once

#include <QRect>
#include <QSize>

// Window layouts are designed in twips; 15 twips make one pixel at 96 dpi (Qt scales logical
// pixels for other densities). Rounded to the nearest pixel.
namespace Twips {

constexpr int px(int twips)
{
    return (twips + 7) / 15;
}

constexpr QSize size(int width, int height)
{
    return {px(width), px(height)};
}

constexpr QRect rect(int left, int top, int width, int height)
{
    return {px(left), px(top), px(width), px(height)};
}

} // namespace Twips
