#pragma once

// Sizes and margins of the toolkit's layout, in pixels.
namespace glui_layout {

constexpr int kXOff = 3;     // margin left and right of a control
constexpr int kYOffTop = 3;  // margin above a control
constexpr int kYOffBot = 3;  // margin below a control

// A frameless panel: controls side by side keep clear of their neighbours above and below.
constexpr int kPanelInsetTop = 8;
constexpr int kPanelInsetBottom = 8;

// The main panel of a window.
constexpr int kMainInsetSide = 10;
constexpr int kMainInsetTop = 3;
constexpr int kMainInsetBottom = 3;
// A sub-window keeps a one-pixel dark edge toward the view at its left.
constexpr int kSubwindowEdge = 1;

constexpr int kRolloutTitleHeight = 18;
constexpr int kRolloutInsetSide = 3;
constexpr int kRolloutInsetTop = kRolloutTitleHeight + 4;
constexpr int kRolloutInsetBottom = 4;

// The slider's track reaches below its height: room left after a slider.
constexpr int kAfterSlider = 5;

constexpr int kButtonHeight = 20;
constexpr int kButtonPadding = 16;  // a button is its label's width plus this
constexpr int kDefaultWidth = 100;  // buttons, edit texts and separators before a size update
constexpr int kCheckboxSize = 13;
constexpr int kCheckboxTextX = 18;
constexpr int kEditHeight = 18;
constexpr int kEditNameGap = 4;     // between an edit text's name and its box
constexpr int kEditMinBox = 40;     // narrowest box of a natural-width edit text
constexpr int kEditTextInset = 3;   // text inside the box
constexpr int kSpinnerArrows = 12;  // width of a spinner's arrows
constexpr int kSpinnerGap = 2;      // between the edit box and the arrows
constexpr int kSeparatorWidth = 100;
constexpr int kSeparatorHeight = 8;

}  // namespace glui_layout
