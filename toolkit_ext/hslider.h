#pragma once

// A horizontal track with an arrow at each end and a bar showing one value or, in range
// mode, a range of two values between the control's limits. Values are written straight
// into the live variable (one value, or low then high); the label is a separate static
// text placed before the control in its panel.

#include "toolkit/glui.h"

class GLUI_HSlider : public GLUI_Control {
public:
    GLUI_HSlider();

    int mouse_down_handler(int x, int y) override;
    int mouse_up_handler(int x, int y, int inside) override;
    int mouse_held_down_handler(int x, int y, int inside) override;
    int key_handler(unsigned char key, int modifiers) override { return 0; }
    int special_handler(int key, int modifiers) override;
    void update_size() override {}
    void idle() override;
    int mouse_over(int state, int x, int y) override;
    void draw() override;
    // Sets the label to " " followed by the text.
    void set_text(const char* text) override;
    int needs_idle() override { return repeating; }
    // Reads the live variable; 1 when a value changed. No clamping, no redraw.
    int sync_from_live() override;

    void set_limits(float min, float max);
    void set_limits_int(int min, int max);
    float get_value() const { return low; }
    void set_value(float v);
    void set_range(float new_low, float new_high);
    void set_range_int(int new_low, int new_high);

    // The part under a point in window coordinates: 0 none, 1 right arrow, 2 left arrow,
    // 3 bar, 4 track right of the bar, 5 track left of it, 6 low end, 7 high end.
    int find_part(int x, int y);
    // One step of the pressed part, then the live variable is written.
    void auto_repeat();
    void clamp_to_limits();
    // Writes the values; when one differed, calls back and redisplays the main window.
    void output_live();

    // Track geometry in control coordinates.
    int low_pixel(float v) const;
    int high_pixel(float v) const;
    float value_at_low_end(int x) const;
    float value_at_high_end(int x) const;

    int part = 0;
    int range_mode = 0;
    float low = 8.0f;
    float high = 18.0f;
    int page_target_x = 0;
    int drag_x = 0, prev_drag_x = 0;
    int data_type = GLUI_EDITTEXT_FLOAT;
    int repeating = 0;
    GLUI_StaticText* label = nullptr;
    float min_value = 0.0f, max_value = 0.0f;
    unsigned int last_step_ms = 0;

private:
    // Values at the last output, for a control without a live variable.
    float out_low_ = 0.0f, out_high_ = 0.0f;
    int out_valid_ = 0;
};

// The millisecond tick count that paces the range slider's repeats (wraps like a 32-bit
// counter); from the platform's counter, which tests can replace.
unsigned int gluiTickMillis();
