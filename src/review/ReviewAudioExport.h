#pragma once
// Practice > "Export Review Audio…": today's due characters as an audio file, each in Morse
// at the main window's listening settings, a pause, then its name spoken.
namespace lerno {
class PracticeHost;
}

namespace lerno::review {

// Adds the menu line to the "Practice" menu.
void AddReviewAudioMenu(PracticeHost& host);

// Asks for a file and writes it; says so when nothing is due today.
void ExportReviewAudioFile(PracticeHost& host);

} // namespace lerno::review
