#pragma once

// A labelled value field with a track below it: arrows at both ends and a thumb between
// its limits. The edit field (a child) holds the value, the limits and the live variable;
// the slider keeps copies of the value for its callbacks.

#include "toolkit/glui.h"

enum { GLUI_SLIDER_INT = GLUI_EDITTEXT_INT, GLUI_SLIDER_FLOAT = GLUI_EDITTEXT_FLOAT };

class GLUI_Slider : public GLUI_Control {
public:
    GLUI_Slider();

    void set_int_val(int new_int) override;
    void set_float_val(float new_float) override;
    float get_float_val() override;
    int get_int_val() override;
    int mouse_down_handler(int x, int y) override;
    int mouse_up_handler(int x, int y, int inside) override;
    int mouse_held_down_handler(int x, int y, int inside) override;
    int key_handler(unsigned char key, int modifiers) override { return 0; }
    int special_handler(int key, int modifiers) override;
    void update_size() override;
    void idle() override;
    void draw() override;
    int needs_idle() override;
    void measure() override;

    void set_speed(float speed) { user_speed = speed; }
    void set_float_limits(float low, float high);
    void set_int_limits(int low, int high);
    const char* get_text() const;

    // The part under a point in control coordinates: 0 none, 1 right arrow, 2 left arrow,
    // 4 thumb, 5 track right of the thumb, 6 track left of it.
    int find_part(int x, int y);
    // Thumb position 1 .. w - 23; its left edge is drawn at thumb_pos + 7.
    int thumb_pos();
    void set_from_thumb(int pos);
    void reset_growth();
    void increase_growth();
    void do_click();
    void do_callbacks();
    void draw_front();

    int state = 0;  // part being pressed
    int last_x = -1, last_y = -1;
    int grab_offset = 0;
    float growth = 0.0f;
    float growth_exp = 1.05f;
    int data_type = GLUI_SLIDER_FLOAT;
    int callback_count = 0;
    int last_int_val = 0;
    float last_float_val = 0.0f;
    int first_callback = 1;
    float user_speed = 1.0f;
    GLUI_EditText* edittext = nullptr;

private:
    // The limits that the value moves between, as floats.
    float range_low() const;
    float range_high() const;
};
