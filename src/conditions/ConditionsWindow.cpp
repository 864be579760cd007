/*
 * Builds the Conditions dialog: four switched sections of spin boxes, a seed and the export's
 * answer mode, filled from the live settings when it opens. Every switch or value change goes
 * through guarded into changed(), which reads all widgets back through WithinLimits, hands the
 * result to liveConditions, tells the sound unit, corrects the offset box, refreshes the status
 * note and saves the file. The showing_ flag marks the window's own writes to its widgets so they
 * are not taken for the learner's changes. A failed save is reported at most once per opening.
 */
#include "conditions/ConditionsWindow.h"

#include "conditions/ConditionsFile.h"
#include "conditions/LiveConditions.h"
#include "platform/Errors.h"
#include "practice/PracticeHost.h"
#include "sound/SoundUnit.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QMainWindow>
#include <QStatusBar>
#include <QSpinBox>
#include <QVBoxLayout>
#include <type_traits>

namespace lerno {
namespace {

using L = ConditionLimits;

// A switch heading a group of values; the values are greyed while it is off.
QCheckBox* section(QVBoxLayout* page, const char* objectName, const QString& caption, QFormLayout*& values) {
  // The widgets are made without a parent; adding the box to the page's layout, which is set on
  // the dialog, gives the dialog their ownership.
  auto* box = new QGroupBox;
  auto* layout = new QVBoxLayout(box);
  auto* on = new QCheckBox(caption);
  on->setObjectName(QLatin1String(objectName));
  on->setAccessibleName(caption);
  layout->addWidget(on);
  auto* holder = new QWidget;
  values = new QFormLayout(holder);
  values->setContentsMargins(24, 0, 0, 0);
  layout->addWidget(holder);
  // Starts greyed to match the unchecked switch: toggled fires only on a change, so without this
  // the values would stay usable until the first toggle.
  holder->setEnabled(false);
  QObject::connect(on, &QCheckBox::toggled, holder, &QWidget::setEnabled);
  page->addWidget(box);
  return on;
}

// A labelled value: the label is the spin box's buddy and its accessible name.
template <typename Box>
Box* value(QFormLayout* values, const char* objectName, const QString& caption, double low, double high,
           double step) {
  auto* box = new Box;
  box->setObjectName(QLatin1String(objectName));
  // decltype(box->value()) is int for a QSpinBox and double for a QDoubleSpinBox, so one template
  // serves both; the int boxes take the limits truncated.
  box->setRange(static_cast<decltype(box->value())>(low), static_cast<decltype(box->value())>(high));
  box->setSingleStep(static_cast<decltype(box->value())>(step));
  box->setAccessibleName(caption);
  if constexpr (std::is_same_v<Box, QDoubleSpinBox>)
    box->setDecimals(1);
  auto* label = new QLabel(caption);
  label->setBuddy(box);
  values->addRow(label, box);
  return box;
}

// The other station's offset: the steps jump over the offsets too close to the tone, so that
// the box never shows an offset that does not play.
class OffsetBox final : public QSpinBox {
public:
  // Example with the step of 10: from 50, one step down gives 40, under the nearest offset, so it
  // becomes -50; from -50, one step up gives -40 and becomes 50. Only stepping is handled here; a
  // typed offset is corrected in changed().
  void stepBy(int steps) override {
    const int from = value();
    int to = from + steps * singleStep();
    const int nearest = static_cast<int>(L::MinOffset);
    if (std::abs(to) < nearest)
      to = to < from ? -nearest : nearest;
    setValue(to);
  }
};

} // namespace

void ShowConditionsState(QMainWindow& window, const ConditionSettings& settings) {
  auto* note = window.statusBar()->findChild<QLabel*>(QStringLiteral("ConditionsIndicator"));
  if (!note) {
    note = new QLabel;
    note->setObjectName(QStringLiteral("ConditionsIndicator"));
    note->setContentsMargins(0, 0, 8, 0);
    window.statusBar()->addPermanentWidget(note);
  }
  // Hidden, it says nothing either: a screen reader walking the status line reads hidden
  // items' names too.
  const bool on = settings.anyOn();
  note->setText(on ? QStringLiteral("Band conditions on") : QString());
  note->setToolTip(on ? QStringLiteral("Noise, fading, another station or the receiver filter is on "
                                       "(Advanced > Conditions…)")
                      : QString());
  note->setVisible(on);
}

// The main window is the parent, which changed() finds through parentWidget() to update the status
// note.
ConditionsWindow::ConditionsWindow(PracticeHost& host, const QString& settingsPath)
    : QDialog(&host.mainWindow()), host_(host), settingsPath_(settingsPath) {
  setObjectName(QStringLiteral("ConditionsWindow"));
  setWindowTitle(QStringLiteral("Conditions"));
  auto* page = new QVBoxLayout(this);
  QFormLayout* values = nullptr;

  noise_ = section(page, "NoiseOn", QStringLiteral("Noise"), values);
  snr_ = value<QDoubleSpinBox>(values, "NoiseSnr", QStringLiteral("Signal-to-noise ratio in 500 Hz, dB"),
                               L::MinSnr, L::MaxSnr, 1);
  fading_ = section(page, "FadingOn", QStringLiteral("Fading (QSB)"), values);
  fadingDepth_ = value<QDoubleSpinBox>(values, "FadingDepth", QStringLiteral("Depth, dB"), L::MinFadingDepth,
                                       L::MaxFadingDepth, 1);
  fadingPeriod_ = value<QDoubleSpinBox>(values, "FadingPeriod", QStringLiteral("Period, seconds"),
                                        L::MinFadingPeriod, L::MaxFadingPeriod, 1);
  interference_ = section(page, "InterferenceOn", QStringLiteral("Interference (QRM)"), values);
  offset_ = value<OffsetBox>(values, "InterferenceOffset", QStringLiteral("Pitch offset, Hz"), -L::MaxOffset,
                             L::MaxOffset, 10);
  offset_->setKeyboardTracking(false); // a typed offset counts once it is complete
  interferenceWpm_ = value<QSpinBox>(values, "InterferenceWpm", QStringLiteral("Speed, words per minute"),
                                     L::MinInterferenceWpm, L::MaxInterferenceWpm, 1);
  interferenceLevel_ =
      value<QDoubleSpinBox>(values, "InterferenceLevel", QStringLiteral("Level against the signal, dB"),
                            L::MinInterferenceLevel, L::MaxInterferenceLevel, 1);
  filter_ = section(page, "FilterOn", QStringLiteral("Receiver filter"), values);
  filterWidth_ = value<QSpinBox>(values, "FilterWidth", QStringLiteral("Bandwidth, Hz"), L::MinFilterWidth,
                                 L::MaxFilterWidth, 50);

  auto* general = new QFormLayout;
  // A QSpinBox holds an int and cannot reach 4294967295, so the seed uses a double box with no
  // decimals; every 32-bit value is exact in a double.
  seed_ = value<QDoubleSpinBox>(general, "ConditionsSeed", QStringLiteral("Seed (the same seed, the same band)"),
                                L::MinSeed, L::MaxSeed, 1);
  seed_->setDecimals(0);
  page->addLayout(general);
  answerMode_ = new QCheckBox(QStringLiteral("Export: send each group again after a pause"));
  answerMode_->setObjectName(QStringLiteral("AnswerMode"));
  answerMode_->setAccessibleName(answerMode_->text());
  page->addWidget(answerMode_);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::close);
  page->addWidget(buttons);

  // Filled before any signal is connected below, so opening the window neither changes the sound
  // nor saves the file; the answer mode is likewise read before its own connection.
  display(liveConditions().settings());
  answerMode_->setChecked(LoadAnswerMode(settingsPath_));

  // The signal's value is ignored: every change reads all widgets again, so one path serves every
  // box.
  const auto onChange = [this] { guarded([this] { changed(); }); };
  for (QCheckBox* box : {noise_, fading_, interference_, filter_})
    connect(box, &QCheckBox::toggled, this, onChange);
  for (QDoubleSpinBox* box : {snr_, fadingDepth_, fadingPeriod_, interferenceLevel_, seed_})
    connect(box, &QDoubleSpinBox::valueChanged, this, onChange);
  for (QSpinBox* box : {offset_, interferenceWpm_, filterWidth_})
    connect(box, &QSpinBox::valueChanged, this, onChange);
  // The answer mode bypasses changed(): saving it leaves the live conditions as they are, and a
  // failure goes to the same once-per-opening report.
  connect(answerMode_, &QCheckBox::toggled, this,
          [this](bool on) { guarded([&] { saved(SaveAnswerMode(settingsPath_, on)); }); });
}

void ConditionsWindow::display(const ConditionSettings& s) {
  // Each setValue or setChecked below emits its signal; with showing_ set, changed() returns at
  // once instead of reading widgets that are only half written.
  showing_ = true;
  noise_->setChecked(s.noise);
  snr_->setValue(s.snrDb);
  fading_->setChecked(s.fading);
  fadingDepth_->setValue(s.fadingDepthDb);
  fadingPeriod_->setValue(s.fadingPeriodSeconds);
  interference_->setChecked(s.interference);
  offset_->setValue(static_cast<int>(s.interferenceOffsetHz));
  interferenceWpm_->setValue(static_cast<int>(s.interferenceWpm));
  interferenceLevel_->setValue(s.interferenceLevelDb);
  filter_->setChecked(s.filter);
  filterWidth_->setValue(static_cast<int>(s.filterWidthHz));
  seed_->setValue(s.seed);
  showing_ = false;
}

// The widgets' ranges already hold most values; WithinLimits still moves an offset typed closer to
// the tone than 50 Hz out to at least 50, keeping its sign.
ConditionSettings ConditionsWindow::read() const {
  ConditionSettings s;
  s.noise = noise_->isChecked();
  s.snrDb = snr_->value();
  s.fading = fading_->isChecked();
  s.fadingDepthDb = fadingDepth_->value();
  s.fadingPeriodSeconds = fadingPeriod_->value();
  s.interference = interference_->isChecked();
  s.interferenceOffsetHz = offset_->value();
  s.interferenceWpm = interferenceWpm_->value();
  s.interferenceLevelDb = interferenceLevel_->value();
  s.filter = filter_->isChecked();
  s.filterWidthHz = filterWidth_->value();
  s.seed = static_cast<std::uint32_t>(seed_->value()); // whole, within range
  return WithinLimits(s);
}

void ConditionsWindow::changed() {
  if (showing_)
    return;
  const ConditionSettings settings = read();
  liveConditions().setSettings(settings);
  host_.sound().outputSoundChanged(); // noise switched on is heard at once
  // The offset in use: one typed too close to the tone moves away from it.
  if (offset_->value() != static_cast<int>(settings.interferenceOffsetHz)) {
    showing_ = true;
    offset_->setValue(static_cast<int>(settings.interferenceOffsetHz));
    showing_ = false;
  }
  if (auto* window = qobject_cast<QMainWindow*>(parentWidget()))
    ShowConditionsState(*window, settings);
  // Saved last, so the sound and the note already follow the change even when the file cannot be
  // written.
  saved(SaveConditions(settingsPath_, settings));
}

void ConditionsWindow::saved(const QString& failure) {
  // An empty string is success; saveFailureShown_ keeps every later failure quiet until the window
  // is shown again.
  if (failure.isEmpty() || saveFailureShown_)
    return;
  saveFailureShown_ = true;
  lerno::raise(failure);
}

void ConditionsWindow::showEvent(QShowEvent* event) {
  // Reset before each opening, so a file that still cannot be written is reported once more.
  saveFailureShown_ = false;
  QDialog::showEvent(event);
}

} // namespace lerno
