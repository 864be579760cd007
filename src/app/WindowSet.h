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
// Destroys them in reverse order; the sound engine's FormDestroy closes the audio output.
void DestroyWindowSet();
