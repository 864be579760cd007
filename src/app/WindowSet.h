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

namespace lerno {
class PracticeHost;
}

// Makes the sound engine, the main window, the learning record and the practice host, installs
// the practice modes, then runs the main window's FormCreate, makes the notepad and the about
// box and last opens the sound engine's output (its FormCreate).
void CreateWindowSet();
// The host the practice modes were given; none outside CreateWindowSet .. DestroyWindowSet.
lerno::PracticeHost* WindowSetHost();
// Closes and destroys the main window's other windows (the practice windows), then the four
// in reverse order; the sound engine's FormDestroy closes the audio output.
void DestroyWindowSet();
