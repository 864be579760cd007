#pragma once
// The sound engine: a never-shown window that owns the wave table, the sample buffer and
// the audio output, and plays one character at a time.
#include "sound/AudioBackend.h"

#include <QWidget>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>

class TfrmSoundUnit : public QWidget {
  Q_OBJECT

public:
  TfrmSoundUnit();
  ~TfrmSoundUnit() override;

  void FormCreate();
  void FormDestroy();
  // Renders the character and returns once it has sounded.
  void PlayChar(char ch);
  // Three silent '(' characters: a timing aid.
  void PlayNote();
  // Rebuilds the wave table from the main window's harmonics and square-wave boxes.
  void MakeWaveTable();

  std::uint32_t Phase = 0;
  std::unique_ptr<std::int16_t[]> WaveTable; // 32768 entries
  std::unique_ptr<std::uint8_t[]> SampleBuffer;
  std::int32_t BufferSize = 0;               // bytes
  std::atomic<bool> Playing{false};
  std::int32_t DitLen = 0;                   // samples
  std::int32_t DahLen = 0;                   // samples
  std::int32_t WordGapLen = 0;               // samples
  std::int32_t CharGapLen = 0;               // samples
  std::int32_t Frequency = 0;                // Hz

  // Which output the next FormCreate opens; tests install a capture.
  using BackendFactory = std::function<std::unique_ptr<lerno::AudioBackend>()>;
  static void setBackendFactory(BackendFactory factory);

private:
  std::unique_ptr<lerno::AudioBackend> backend_;
  bool silent_ = false;
};
