#pragma once

// The toolkit with the controls this system adds to it: the slider and the range slider.

#include "toolkit/glui.h"
#include "toolkit_ext/hslider.h"
#include "toolkit_ext/slider.h"
