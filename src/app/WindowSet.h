#pragma once
// The four windows of the program, created once in a fixed order and reached by every
// module through these globals.
class TfrmTester;
class TfrmNotepad;
class TfrmAbout;
class TfrmSoundUnit;

extern TfrmTester* frmTester;
extern TfrmNotepad* frmNotepad;
extern TfrmAbout* frmAbout;
extern TfrmSoundUnit* frmSoundUnit;

// Creates the main window (running its FormCreate), the notepad, the about box and last
// the sound engine (running its FormCreate).
void CreateWindowSet();
// Closes and destroys the main window's other windows (the practice windows), then the four
// in reverse order; the sound engine's FormDestroy closes the audio output.
void DestroyWindowSet();
