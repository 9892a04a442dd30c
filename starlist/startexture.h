#pragma once

// The arithmetic of the star textures, apart from GL and from the star list. Images are
// packed rows of `channels` bytes per pixel.

// Generated textures are this many pixels on a side.
constexpr int kStarTextureSide = 64;

// Airy diffraction intensity at angle theta (radians) of a circular aperture of the given
// diameter at the given wavelength (both metres): pi a^2 (J1(x) / x)^2 with a = D / lambda and
// x = pi a |theta|; theta below 1e-12 is taken as 1e-12.
double airyIntensity(double theta, double diameter, double wavelength);

// The power of two nearest n; halfway between two, the lower one (96 -> 64). 0 gives 2, and
// values from 2^31 on give 2^31.
unsigned nearestPowerOfTwo(unsigned n);

// Mean of n bytes; 0 for n below 1.
float pixelMean(const unsigned char* p, int n);

// Radius around the image centre, as a fraction of the image side, that holds the given
// fraction of the light (pixel weight: the mean of its channels), found by bisection to
// 1 / max(w, h). An image without light gives the upper end of the search, about 0.707.
float textureEnergyRadius(const unsigned char* img, int w, int h, int channels, double fraction);

// Alpha from the brightness (mean of R, G, B): 0 below lo, 255 above hi, linear between.
// Pixels are four bytes; with fewer channels there is no alpha and nothing is done.
void alphaFromLuminance(unsigned char* img, int w, int h, int channels, int lo, int hi);

// Blurs count random 3 x 3 blocks to their mean plus a little noise. Unused; images smaller
// than 3 x 3 or with more than 4 channels are left alone.
void speckleTexture(unsigned char* img, int w, int h, int channels, int count);
