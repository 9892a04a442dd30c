/*
 * Paints a slider's track in two passes over one rectangle, with a stipple pattern that is built
 * on first use and then kept.
 */
#include "toolkit_ext/trough.h"

#include "toolkit/draw.h"
#include "toolkit/glui.h"

#include <GL/gl.h>

const unsigned char* sliderStipple()
{
    static const auto pattern = [] {
        struct Pattern {
            unsigned char bytes[128];
        } p{};
        // 0xAA is 10101010 and 0x55 is 01010101, so neighbouring rows are offset by one pixel.
        for (int row = 0; row < 32; ++row)
            for (int b = 0; b < 4; ++b)
                p.bytes[row * 4 + b] = row % 2 == 0 ? 0xAA : 0x55;
        return p;
    }();
    return pattern.bytes;
}

void drawSliderTrough(GLUI_Main* glui, int enabled, int x1, int y1, int x2, int y2)
{
    glui_draw::color(glui->bkgd_color, enabled ? 0.8f : 0.9f);
    glui_draw::fillRect(x1, y1, x2, y2);
    glEnable(GL_POLYGON_STIPPLE);
    glPolygonStipple(sliderStipple());
    glui_draw::grey(enabled ? 160 : 180);
    glui_draw::fillRect(x1, y1, x2, y2);
    glDisable(GL_POLYGON_STIPPLE);
}
