// Placeholder engine until the renderer and the audio output land: plays nothing.
#include "sound/SoundUnit.h"

namespace {
TfrmSoundUnit::BackendFactory backendFactory;
}

void TfrmSoundUnit::setBackendFactory(BackendFactory factory) { backendFactory = std::move(factory); }

TfrmSoundUnit::TfrmSoundUnit() {
  setObjectName(QStringLiteral("frmSoundUnit"));
  setWindowTitle(QStringLiteral("Zadav Udididu"));
  setFixedSize(124, 61);
}

TfrmSoundUnit::~TfrmSoundUnit() = default;

void TfrmSoundUnit::FormCreate() {
  BufferSize = 128000;
  SampleBuffer = std::make_unique<std::uint8_t[]>(static_cast<std::size_t>(BufferSize));
  WaveTable = std::make_unique<std::int16_t[]>(32768);
  Playing = false;
  if (backendFactory)
    backend_ = backendFactory();
  DitLen = 1200;
  Frequency = 800;
  MakeWaveTable();
}

void TfrmSoundUnit::FormDestroy() {
  if (backend_)
    backend_->close();
}

void TfrmSoundUnit::PlayChar(char) {}
void TfrmSoundUnit::PlayNote() {}
void TfrmSoundUnit::MakeWaveTable() {}
