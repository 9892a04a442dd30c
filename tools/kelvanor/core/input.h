#pragma once

// The main window's input callbacks: rolling-ball and translation drags, the flick that
// starts a spin, movie scrubbing and frame keys, the log-scale keys and the keys that run
// numbered actions. Each offers its event to the scene's hook first.

// GLUT callbacks; coordinates as GLUT gives them (y from the top).
void mouse(int button, int state, int x, int y);
void motion(int x, int y);
void passiveMotion(int x, int y);
void keyboard(unsigned char key, int x, int y);
void special(int key, int x, int y);

// Where mouse() and the miniature windows' mouse read the modifier keys (GLUT: 1 SHIFT, 2 CTRL,
// 4 ALT); glutGetModifiers by default. Tests drive the callbacks outside GLUT's event loop and
// supply their own.
using ModifierSource = int (*)();
void setModifierSource(ModifierSource source);  // nullptr restores glutGetModifiers
int currentModifiers();
