#pragma once
// The main menu's "Practice" menu, shared by the practice windows: each adds its own line.
class QMainWindow;
class QMenu;

namespace lerno {

// The window's "Practice" menu, made on first use and placed before "Help".
QMenu& PracticeMenu(QMainWindow& window);

} // namespace lerno
