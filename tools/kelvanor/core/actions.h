#pragma once

// The numbered actions that keys, the control panel and the pop-up menus share, the
// menus themselves, the key help and the notice boxes.
//
// Values: 11 help, 12 reset view, 13 frame-rate print, 14 about, 15 quit; 101 to 114
// general display toggles; 201, 202, 2000 + i, 2100 + i the eight lights; with a movie
// 300 play once, 301 loop, 302 dump frames, 303 dump screen, 304 frame number, 305 reload
// the script, 3000 + f go to frame f.

#include <cstddef>
#include <cstdio>

enum class MessageIcon;

// The dispatcher: offers the value to the general, light and (with a movie) movie handlers,
// then runs the few actions of its own. Unknown values do nothing.
void processMenu(int value);

// Each returns 1 when it handled the value, 0 otherwise.
int generalMenuHandler(int value);
int lightMenuHandler(int value);
int movieMenuHandler(int value);

// Stops the spin, orbit and fly motions.
void stopViewMotions();

// The pop-up menus; each builder fills its menu (creating it the first time) so that it
// can also rebuild it after a change.
void createMenus();
void buildGeneralMenu();
void buildMovieMenu();
void buildLightMenu();
void buildLightControlMenu();
void buildLightToggleMenu();
// Removes every entry of the current GLUT menu.
void clearMenu();

// Mouse and key help on standard error; the help hook may replace it.
void printKeyHelp();
void printLightStatus();

// A notice box captioned with the window title, shown on a thread of its own; at most 1023
// characters of text. The box keeps its own copy: the caller may change the text at once.
void showMessageBox(const char* text, MessageIcon icon);

// The questions of "Dump Frames": a file-name head (one word, at most size - 1 characters;
// the rest of its line is dropped) and a frame-number offset, each after its prompt on
// standard error. 1 with both filled in; 0 when cancelled: the word "c", end of input, a
// failed read or a negative offset (head and offset are then left as they were).
int readDumpRequest(std::FILE* in, char* head, std::size_t size, int* offset);
