#pragma once
// The dot-dash patterns the renderer plays, and the texts of the wave-output error codes.
#include <QString>
#include <array>
#include <string_view>

namespace lerno {

// Patterns for the character codes 32 (space) to 90 ('Z'); an entry may be empty.
class MorseCodeTable {
public:
  static constexpr int First = 32;
  static constexpr int Last = 90;
  constexpr std::string_view operator[](int code) const { return patterns_[static_cast<std::size_t>(code - First)]; }
  static constexpr bool contains(int code) { return code >= First && code <= Last; }

private:
  static constexpr std::array<std::string_view, Last - First + 1> patterns_{
      " ",      ".-...",  "",       "-.--.",  "...-.-", "...-.",  "-.-.-",  "",      // space ! " # $ % & '
      "",       "",       "...-.-", ".-.-.",  "--..--", "-....-", ".-.-.-", "-..-.", // ( ) * + , - . /
      "-----",  ".----",  "..---",  "...--",  "....-",  ".....",  "-....",  "--...", // 0 - 7
      "---..",  "----.",  "",       "",       "",       "-...-",  "",       "..--..", // 8 9 : ; < = > ?
      ".-.-",   ".-",     "-...",   "-.-.",   "-..",    ".",      "..-.",   "--.",   // @ A - G
      "....",   "..",     ".---",   "-.-",    ".-..",   "--",     "-.",     "---",   // H - O
      ".--.",   "--.-",   ".-.",    "...",    "-",      "..-",    "...-",   ".--",   // P - W
      "-..-",   "-.--",   "--..",                                                   // X Y Z
  };
};

inline constexpr MorseCodeTable MorseCodes;

// The fixed text of a multimedia result code, taken as a 16-bit number.
QString WaveErrorText(int code);

} // namespace lerno
