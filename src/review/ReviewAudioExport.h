#pragma once
// Practice > "Export Review Audio…": today's due characters as an audio file, each in Morse
// at the main window's listening settings, a pause, then its name spoken.
class TfrmTester;

namespace lerno::review {

// Adds the menu line to the main window's "Practice" menu. After the learning record.
void AddReviewAudioMenu(TfrmTester& tester);

// Asks for a file and writes it; says so when nothing is due today.
void ExportReviewAudioFile(TfrmTester& tester);

} // namespace lerno::review
