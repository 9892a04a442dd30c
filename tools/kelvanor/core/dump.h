#pragma once

// Frames of the main window as images.

// Swaps row i with row height - 1 - i of an RGB image (3 bytes per pixel, rows packed).
void myUpsidedownImage(unsigned char* pixels, int width, int height);
