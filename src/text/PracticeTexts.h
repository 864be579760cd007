#pragma once
// Where a numbered practice text lives.
#include <QString>
#include <optional>

namespace lerno {

constexpr int PracticeTextCount = 950;
constexpr int TextsPerPage = 100;

// Page q (0 to 9) and 1-based line i of practice text n.
struct PracticeTextAddress {
  int page = 0;
  int line = 0;
  bool operator==(const PracticeTextAddress&) const = default;
};

// Nothing for numbers outside 1 to 950.
std::optional<PracticeTextAddress> practiceTextAddress(int n);
// The number the box shows after text n was asked for: the next one, wrapping after 949.
int nextPracticeTextNumber(int n);
// "P0" to "P9".
QString practicePageFileName(int page);
// The box word that switches the speed bars to fast mode instead of loading a text.
bool isFastModeWord(const QString& boxText);

} // namespace lerno
