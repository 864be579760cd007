#pragma once
// The main window: every control, the menu, the two timers and the trainer state.
// Its handlers live in the folder of the subsystem they belong to; the window itself only
// builds the layout (TesterNew.cpp) and the small view handlers (ViewHandlers.cpp).
#include <QMainWindow>
#include <array>

class QAction;
class QButtonGroup;
class QCheckBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QScrollBar;
class QSpinBox;
class QTimer;
class ProgressChart;
class ClickableImage;
namespace lerno::record {
class DrillRecorder;
}

class TfrmTester : public QMainWindow {
  Q_OBJECT

public:
  explicit TfrmTester(QWidget* parent = nullptr);
  ~TfrmTester() override;

  // Designed client area below the menu bar, in pixels.
  static constexpr int DesignedClientWidth = 786;
  static constexpr int DesignedClientHeight = 582;

  // ---- Trainer state, in declaration order. Every field is zero until FormCreate. ----
  QString SentText;                  // text sent so far in the current run
  int SendPos = 0;                   // 1-based position of the next character to send
  double DitMs = 0.0;                // milliseconds
  double CharSpeed = 0.0;            // words per minute
  double CharGap = 0.0;              // samples
  double WordGap = 0.0;              // samples
  double OverallSpeed = 0.0;         // words per minute
  bool Sending = false;
  bool DrillActive = false;
  bool DrillSending = false;
  bool AwaitingAnswer = false;
  bool SpeedsSynchronised = false;
  bool ShowTime = false;
  bool FastMode = false;
  QString GroupChars;
  bool Paused = false;
  double FCompression = 0.0;         // 0 to 10
  double CharSpaceFactor = 0.0;
  double WordSpaceFactor = 0.0;
  double FarnsworthRatio = 0.0;
  std::array<double, 41> ErrorWeight{}; // indexed 1..40; element 0 unused
  double AnswerCountdown = 0.0;      // ticks of Timer1
  double AnswerAllowance = 0.0;      // ticks of Timer1
  double MaxWeight = 0.0;
  double WeightFloor = 0.0;
  double MaxWeightLimit = 0.0;
  double AverageWeightLimit = 0.0;
  int CharsInUse = 0;                // characters
  int MaxChars = 0;                  // characters
  double WeightStep = 0.0;
  QString CharOrder;
  QString VardenOrder;
  QString KochOrder;
  int CurrentChar = 0;               // 1-based position in CharOrder
  double AverageWeight = 0.0;
  double HighestWeight = 0.0;
  double RepeatCount = 0.0;          // characters
  char LastKey = 0;
  bool ShowUppercase = false;

  // Set once the window has been told to close; a text run then ends after its character.
  bool ClosingDown = false;
  // A drill character could not be played and the learner has been told; further failures
  // stay silent until a character plays again.
  bool DrillPlaybackFailing = false;

  // ---- Controls, named as in the window design. ----
  QFrame* Panel1 = nullptr;
  QPushButton* btnLoadFile = nullptr;
  QPushButton* btnLoadText = nullptr;
  QLabel* Label1 = nullptr;
  QLineEdit* edTextNumber = nullptr;
  QCheckBox* cbQuickscreen = nullptr;
  QCheckBox* cbShowText = nullptr;
  QPushButton* btnSendText = nullptr;
  QCheckBox* CheckBox3 = nullptr;
  QSpinBox* SpinEdit3 = nullptr;
  QLabel* Label17 = nullptr;
  QSpinBox* SpinEdit2 = nullptr;
  QLabel* Label16 = nullptr;
  ClickableImage* Image1 = nullptr;
  QPushButton* btnPause = nullptr;
  QPushButton* btnAbort_Show = nullptr;
  QPushButton* btnFont = nullptr;
  QPlainTextEdit* Memo1 = nullptr;
  QPlainTextEdit* Memo2 = nullptr;
  QPushButton* LernoButton = nullptr;
  QPushButton* LernoSendButton = nullptr;
  QPushButton* LernoStopButton = nullptr;
  QGroupBox* rgLernoMethod = nullptr;
  QButtonGroup* rgLernoMethodItems = nullptr;
  QLabel* Label12 = nullptr;
  QLineEdit* edit2 = nullptr;
  QLabel* StartNumLabel = nullptr;
  QLineEdit* StartNumEdit = nullptr;
  QLabel* Label15 = nullptr;
  QLineEdit* Edit3 = nullptr;
  QPushButton* Button3 = nullptr;
  QSpinBox* SpinEdit1 = nullptr;
  QLabel* Label14 = nullptr;
  QLineEdit* UsingEdit = nullptr;
  QLabel* Label11 = nullptr;
  QPushButton* btnPlayNote = nullptr;
  QPlainTextEdit* Memo3 = nullptr;
  QLabel* Label6 = nullptr;
  QLabel* Label2 = nullptr;
  QLabel* Label3 = nullptr;
  QScrollBar* CSpeedScrollbar = nullptr;
  QLineEdit* CSpeedEdit = nullptr;
  QPushButton* btnSynchonise = nullptr;
  QLabel* Label7 = nullptr;
  QLabel* Label4 = nullptr;
  QLabel* Label5 = nullptr;
  QScrollBar* SpeedScrollBar = nullptr;
  QLineEdit* SpeedEdit = nullptr;
  QLabel* Label8 = nullptr;
  QLabel* Label10 = nullptr;
  QLabel* Label9 = nullptr;
  QScrollBar* FreqScrollbar = nullptr;
  QLineEdit* FreqEdit = nullptr;
  QFrame* Panel2 = nullptr;
  ProgressChart* Chart1 = nullptr;
  QTimer* Timer1 = nullptr;
  QTimer* Timer2 = nullptr;

  // The learning record: the drill hands it every judged answer.
  lerno::record::DrillRecorder* LearningRecord = nullptr;

  QMenu* MenuItem1 = nullptr; // "Advanced"
  QAction* MenuItem3 = nullptr;
  QAction* MenuItem5 = nullptr;
  QAction* MenuItem6 = nullptr;
  QAction* MenuItem7 = nullptr;
  QAction* MenuItem8 = nullptr;
  QAction* MenuItem9 = nullptr;
  QAction* MenuItem10 = nullptr;
  QAction* MenuItem11 = nullptr;
  QAction* MenuItem12 = nullptr;
  QAction* MenuItem15 = nullptr;
  QAction* MenuItem2 = nullptr; // "Notepad"
  QMenu* MenuItem4 = nullptr;   // "Help"
  QAction* MenuItem13 = nullptr;
  QAction* MenuItem14 = nullptr;

  // The status bar's one line of text.
  QString StatusText() const;
  void SetStatusText(const QString& text);
  // The selected item of the method group: 0 "Varden Method", 1 "Koch Method".
  int LernoMethodIndex() const;
  void SetLernoMethodIndex(int index);
  // The window's height for the chart-panel rule: the client area below the menu bar.
  int ClientHeight() const;

  // ---- Application shell ----
  void FormCreate();
  void FormShow();
  void FormKeyPress(char& key);
  void cbQuickscreenChange();
  void cbShowTextChange();
  void cbShowTextClick();
  void btnFontClick();
  void MenuItem8Click();  // Toggle Progress
  void MenuItem11Click(); // Toggle Tone
  void MenuItem12Click(); // Toggle Uppercase
  void MenuItem15Click(); // Toggle Show Time
  void Image1Click();
  void ShowToggleStates(); // check marks of the "Toggle …" items

  // ---- Tone controls ----
  void SpinEdit3Change();
  void CheckBox3Click();

  // ---- Speed and spacing ----
  void SetSpeed();
  void SpeedScrollBarChange();
  void CSpeedScrollbarChange();
  void FreqScrollbarChange();
  void SpinEdit1Change();
  void btnSynchoniseClick();
  void MenuItem6Click(); // Fast Mode
  void MenuItem7Click(); // Slow Mode
  void btnPlayNoteClick();

  // ---- Character drill ----
  void GenerateCharacter();
  int Floor(double x) const;
  void LernoButtonClick();
  void LernoSendButtonClick();
  void LernoStopButtonClick();
  void Timer1Timer();
  void Timer2Timer();
  void ProcessInput();
  void AverageErrors();
  void SendLernoCharacter();
  void rgLernoMethodClick();
  void ShowHistogram();
  // The chart-panel rule: the window's height follows the panel's visibility.
  void ShowChartPanel();
  void HideChartPanel();

  // ---- Text practice ----
  void btnLoadFileClick();
  void btnLoadTextClick();
  void Button3Click();    // Generate String
  void MenuItem9Click();  // Random Chars
  void MenuItem10Click(); // Dits
  void btnSendTextClick();
  void SendText();
  void btnPauseClick();
  void btnAbort_ShowClick();

  // ---- Settings and side windows ----
  void MenuItem3Click();  // Save Environment
  void MenuItem5Click();  // Load Environment
  void MenuItem2Click();  // Notepad
  void MenuItem13Click(); // Help File
  void MenuItem14Click(); // About

protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void buildLayout();
  void buildMenu();
  void connectHandlers();
  bool shownOnce_ = false;
  QObject* keyboard_ = nullptr; // keyboard use, removed first when the window goes
};
