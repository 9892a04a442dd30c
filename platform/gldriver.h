#pragma once

// Keeps the GL driver libraries loaded until the process ends. The GL library unloads its
// driver at exit; the sanitizer's leak report then cannot name the driver's own allocations
// (and so cannot suppress them). Call before the first GLUT call; harmless elsewhere.
void platformPinGlDriver();
