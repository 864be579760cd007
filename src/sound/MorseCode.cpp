/*
 * Translates a numeric result code from the wave output into a fixed English message. Only the low
 * 16 bits of the code are looked at, and any value without a case of its own gets a generic
 * message rather than an empty one.
 */
#include "sound/MorseCode.h"

#include <cstdint>

namespace lerno {

QString WaveErrorText(int code) {
  const char* text = nullptr;
  // The cast keeps only the low 16 bits. So 65540 (65536 + 4) gives the text for 4, and -1 becomes
  // 65535, which falls to the default.
  switch (static_cast<std::uint16_t>(code)) {
  case 0: text = "no error"; break;
  case 1: text = "unspecified error"; break;
  case 2: text = "device ID out of range"; break;
  case 3: text = "driver failed enable"; break;
  case 4: text = "device already allocated"; break;
  case 5: text = "device handle is invalid"; break;
  case 6: text = "no device driver present"; break;
  case 7: text = " memory allocation error"; break;
  case 8: text = "function isn't supported"; break;
  case 9: text = "error value out of range"; break;
  case 10: text = "invalid flag passed"; break;
  case 11: text = "invalid parameter passed"; break;
  case 32: text = "unsupported wave format"; break;
  case 33: text = "still something playing"; break;
  case 34: text = "header not prepared"; break;
  case 35: text = "device is synchronous"; break;
  case 64: text = "header not prepared"; break;
  case 65: text = "still something playing"; break;
  case 66: text = "no current map"; break;
  case 67: text = "hardware is still busy"; break;
  case 68: text = "port no longer connected"; break;
  case 69: text = "invalid setup"; break;
  case 97: text = "request not completed"; break;
  case 129: text = "time struct size"; break;
  case 165: text = "bad parameters"; break;
  case 166: text = "request not completed"; break;
  case 167: text = "joystick is unplugged"; break;
  case 257: text = "file not found"; break;
  case 258: text = "out of memory"; break;
  case 259: text = "cannot open"; break;
  case 260: text = "cannot close"; break;
  case 261: text = "cannot read"; break;
  case 262: text = "cannot write"; break;
  case 263: text = "cannot seek"; break;
  case 264: text = "cannot expand file"; break;
  case 265: text = "chunk not found"; break;
  case 266: text = "file is unbuffered"; break;
  default: text = "invalid parameter passed to error translation routine!"; break;
  }
  // Every branch sets the pointer, the default included, so it is never null here. Each text is
  // plain ASCII, so Latin-1 decoding keeps it unchanged.
  return QString::fromLatin1(text);
}

} // namespace lerno
