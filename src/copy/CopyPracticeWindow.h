#pragma once
// Practice > "Copy Practice…": items of the chosen material are played through the
// non-blocking player at the listening settings and band conditions; the learner types each
// copy, sees it scored character by character, and every item goes into the record. The run's
// rules live in CopyRun; this window plays, shows and forwards.
#include "copy/CopyRun.h"
#include "material/Material.h"
#include "sound/NonBlockingPlayer.h"

#include <QTimer>
#include <QDialog>

#include <memory>
#include <optional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTextEdit;
class TfrmSoundUnit;

namespace lerno {

class CopyRecorder;
class PracticeHost;

class CopyPracticeWindow : public QDialog {
  Q_OBJECT

public:
  explicit CopyPracticeWindow(PracticeHost& host);
  ~CopyPracticeWindow() override;

  // The handlers, public for the tests.
  void startClicked();
  void stopClicked();
  void pauseClicked();
  void repeatClicked();
  void copyEntered();
  void materialChosen();
  // The run's clock: the answer time and the pause before the next item.
  void tick();

  const std::optional<CopyRun>& run() const { return run_; }
  // While a run goes on.
  NonBlockingPlayer* player() { return player_.get(); }
  CopyRecorder& recorder() { return *recorder_; }
  static constexpr int TickMs = 100;

protected:
  void keyPressEvent(class QKeyEvent* event) override;
  void closeEvent(class QCloseEvent* event) override;

private:
  void playItem();
  void itemHeard(std::uint32_t tick);
  void handIn(bool timedOut);
  void finishRun();
  void endRun();
  void showState();
  std::vector<QString> makeItems();
  MaterialKind materialKind() const;

  PracticeHost& host_;
  TfrmSoundUnit& sound_;
  std::unique_ptr<NonBlockingPlayer> player_; // during a run
  std::unique_ptr<CopyRecorder> recorder_;
  QTimer ticker_;
  std::optional<CopyRun> run_;
  QStringList myList_;                              // the items of the list file picked last
  int lastId_ = 0;                                  // the player's id of the current item's last character
  double itemCharWpm_ = 0.0, itemOverallWpm_ = 0.0; // what the current item plays at

  QComboBox* material_;
  QSpinBox* items_;
  QComboBox* spacing_;
  QCheckBox* speedMode_;
  QSpinBox* answerTime_;
  QCheckBox* headCopy_;
  QCheckBox* knownOnly_;
  QPushButton* start_;
  QPushButton* stop_;
  QPushButton* pause_;
  QPushButton* repeat_;
  QLabel* progress_;
  QLabel* status_;
  QLineEdit* copy_;
  QLabel* result_;
  QTextEdit* results_;
  QLabel* score_;
};

// Adds Practice > "Copy Practice…"; the window is made when first opened.
void installCopyPractice(PracticeHost& host);

} // namespace lerno
