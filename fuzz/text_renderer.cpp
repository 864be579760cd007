// The text renderer of the export, with band conditions and answer mode: the first bytes
// choose the settings, the rest is the text.
#include "FuzzInput.h"
#include "export/TextExport.h"
#include "platform/Errors.h"

#include <array>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  lerno::fuzz::Reader in(data, size);
  const auto switches = in.take<std::uint8_t>();
  const auto speeds = in.take<std::uint8_t>();
  lerno::ExportSettings settings;
  lerno::ListeningSettings& listening = settings.listening;
  static const std::array<const char*, 4> speedTexts = {"12", "20", "35", "5"};
  listening.charSpeedText = QString::fromLatin1(speedTexts[speeds % 4]);
  listening.overallSpeedText = QString::fromLatin1(speedTexts[(speeds / 4) % 4]);
  listening.compression = (speeds / 16) % 11;
  listening.pitchHz = 500 + in.take<std::uint8_t>() * 2;
  listening.harmonics = switches >> 6;
  listening.squareWave = switches & 0x20;
  settings.answerMode = switches & 0x10;
  settings.lineBreaks = (speeds & 0x80) ? lerno::LineBreaks::Pause : lerno::LineBreaks::Space;
  lerno::ConditionSettings& band = listening.conditions;
  band.noise = switches & 1;
  band.fading = switches & 2;
  band.interference = switches & 4;
  band.filter = switches & 8;
  band.seed = in.take<std::uint32_t>();
  // A short text keeps each run quick: the sound of one byte is thousands of samples.
  const std::size_t length = std::min<std::size_t>(in.restSize(), 200);
  std::size_t samples = 0;
  try {
    lerno::TextRenderer renderer(settings,
                                 [&](std::span<const std::int16_t> piece) { samples += piece.size(); });
    renderer.feed(std::string_view(reinterpret_cast<const char*>(in.rest()), length));
    renderer.finish();
  } catch (const lerno::AppError&) {
    // Speeds the export refuses with a message: a refusal, not a fault.
  }
  return 0;
}
