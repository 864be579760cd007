/*
 * Shows the learning record's statistics: a sortable table per character, the confusions, the
 * characters sent wrong, progress over days, a summary line, and an export of every answer as CSV.
 * refresh() reads the quick figures at once through the store it is given, fills the tables with
 * placeholders in the memory model's four columns, and starts a thread that opens its own
 * read-only store and works those figures out. They come back to the GUI thread as a queued call,
 * and memoryRequest_ numbers each refresh so that a result from an older one is dropped.
 */
#include "record/StatisticsWindow.h"

#include "platform/Dialogs.h"
#include "platform/Errors.h"
#include "practice/PracticeHost.h"
#include "practice/PracticeWindows.h"
#include "record/LearningRecord.h"
#include "record/ProgressOverDays.h"
#include "review/CharacterMemory.h"

#include <QAction>
#include <QCoreApplication>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QSaveFile>
#include <QTableWidget>
#include <QVBoxLayout>

using namespace lerno::record;

namespace {

// Every table is read-only, selects whole rows, has no row numbers and rows a font line plus 6
// pixels high; columns fit their contents and the last takes the rest.
QTableWidget* table(const QString& name, const QStringList& headers, QWidget* parent) {
  auto* t = new QTableWidget(0, static_cast<int>(headers.size()), parent);
  t->setObjectName(name);
  t->setAccessibleName(name);
  t->setHorizontalHeaderLabels(headers);
  t->setEditTriggers(QAbstractItemView::NoEditTriggers);
  t->setSelectionBehavior(QAbstractItemView::SelectRows);
  t->verticalHeader()->hide();
  t->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
  t->horizontalHeader()->setStretchLastSection(true);
  t->verticalHeader()->setDefaultSectionSize(t->fontMetrics().height() + 6);
  return t;
}

// A cell that sorts by its number; an empty one when there is no figure.
QTableWidgetItem* number(std::optional<double> value, int decimals = 0) {
  // The figure goes in as a number, not text, so sorting puts 9 before 10. Any nonzero decimals
  // gives one place: 2.46 becomes 24.6, rounds to 25, then 2.5. Without a value the cell has no
  // data and shows empty.
  auto* item = new QTableWidgetItem;
  if (value)
    item->setData(Qt::DisplayRole,
                  decimals == 0 ? QVariant(qRound(*value)) : QVariant(std::round(*value * 10) / 10));
  item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
  return item;
}

// Holds a table's column widths while its cells are set: fitting the columns to their contents
// after every cell of a shown table took over a second for forty rows.
class ColumnsHeld {
public:
  // Interactive stops the header refitting as each cell is set; the destructor brings
  // ResizeToContents back, so the columns are fitted once, after the filling.
  explicit ColumnsHeld(QTableWidget* table) : header_(table->horizontalHeader()) {
    header_->setSectionResizeMode(QHeaderView::Interactive);
  }
  ~ColumnsHeld() { header_->setSectionResizeMode(QHeaderView::ResizeToContents); }
  ColumnsHeld(const ColumnsHeld&) = delete;
  ColumnsHeld& operator=(const ColumnsHeld&) = delete;

private:
  QHeaderView* header_;
};

QTableWidgetItem* text(const QString& value) {
  return new QTableWidgetItem(value);
}

// Shown in upper case whatever case the character has.
QString shown(QChar c) {
  return QString(c).toUpper();
}

constexpr int RecallColumn = 7; // the memory model's columns follow

// A cell of the memory model's columns while its figures are worked out.
QTableWidgetItem* beingWorkedOut() {
  auto* item = new QTableWidgetItem(QStringLiteral("…"));
  item->setToolTip(QStringLiteral("Being worked out from every answer"));
  item->setData(Qt::AccessibleTextRole, QStringLiteral("being worked out"));
  item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
  return item;
}

// A share as a percentage, e.g. 0.873 gives 87.3; none stays none.
std::optional<double> percent(std::optional<double> share) {
  return share ? std::optional<double>(*share * 100) : std::nullopt;
}

} // namespace

StatisticsWindow::StatisticsWindow(StoreSource store, std::function<QString()> order,
                                   std::function<std::int64_t()> wallClock, QWidget* parent)
    : QMainWindow(parent, Qt::Window), store_(std::move(store)), order_(std::move(order)),
      wallClock_(std::move(wallClock)) {
  setObjectName(QStringLiteral("StatisticsWindow"));
  // The program ends when the main window closes, this one open or not.
  setAttribute(Qt::WA_QuitOnClose, false);
  auto* content = new QWidget(this);
  setCentralWidget(content);
  setWindowTitle(QStringLiteral("Statistics"));
  // Columns 0 to 6 come from loadStatistics() at once, columns RecallColumn to RecallColumn + 3
  // from the memory model's thread.
  characters_ = table(QStringLiteral("Character statistics"),
                      {QStringLiteral("Character"), QStringLiteral("Answers"), QStringLiteral("Last 20 %"),
                       QStringLiteral("All %"), QStringLiteral("Median ms"), QStringLiteral("Median dits"),
                       QStringLiteral("Trend"), QStringLiteral("Recall %"), QStringLiteral("Next review"),
                       QStringLiteral("Recognition ms"), QStringLiteral("In noise %")},
                      this);
  // The medians come from a character's latest answers only, so that they follow the learner.
  const QString median = QStringLiteral("Median reaction time of the right answers among the last %1 "
                                        "answers to the character, %2")
                             .arg(LatestPerCharacter);
  // The first arg() filled %1 with LatestPerCharacter; each call here fills %2 with its column's
  // unit.
  characters_->horizontalHeaderItem(4)->setToolTip(median.arg(QStringLiteral("in milliseconds")));
  characters_->horizontalHeaderItem(5)->setToolTip(
      median.arg(QStringLiteral("in dit lengths at the speed each was sent at")));
  characters_->horizontalHeaderItem(RecallColumn)
      ->setToolTip(QStringLiteral("The chance of recognising the character tomorrow without noise, as the "
                                  "memory model reckons it from every answer (right after practice it "
                                  "would read 100 %)"));
  characters_->horizontalHeaderItem(RecallColumn + 1)
      ->setToolTip(QStringLiteral("The day the recall falls below 90 %, when Daily Practice asks the "
                                  "character again"));
  characters_->horizontalHeaderItem(RecallColumn + 2)
      ->setToolTip(QStringLiteral("Median time to recognise the character over its last %1 right answers "
                                  "without noise: the reaction time less the time a key press takes")
                       .arg(lerno::review::KnownRightAnswers));
  characters_->horizontalHeaderItem(RecallColumn + 3)
      ->setToolTip(QStringLiteral("The chance of recognising the character tomorrow in noise, fading or "
                                  "interference; empty when never heard in them"));
  // Rows come in the order of the characters until the learner sorts by a column.
  characters_->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
  characters_->setSortingEnabled(true);
  confusions_ = table(QStringLiteral("Confusions"),
                      {QStringLiteral("Sent"), QStringLiteral("Typed"), QStringLiteral("Count")}, this);
  // Sending is judged apart from receiving: its own table, never in the columns above.
  sending_ = table(QStringLiteral("Sending"),
                   {QStringLiteral("Character"), QStringLiteral("Sent"), QStringLiteral("Wrong"),
                    QStringLiteral("Decoded as")},
                   this);
  sending_->setToolTip(QStringLiteral("Characters of sending practice's last %1 days that were decoded "
                                      "wrong or not at all")
                           .arg(ProgressDays));
  auto* sendingCaption = new QLabel(QStringLiteral("&Sending: characters sent wrong"), this);
  sendingCaption->setBuddy(sending_);
  progress_ = new ProgressOverDays(this);
  progress_->setObjectName(QStringLiteral("Progress"));
  progress_->setAccessibleName(QStringLiteral("Progress"));
  summary_ = new QLabel(this);
  summary_->setObjectName(QStringLiteral("Summary"));
  typingNote_ = new QLabel(this);
  typingNote_->setObjectName(QStringLiteral("TypingNote"));
  typingNote_->setWordWrap(true);
  export_ = new QPushButton(QStringLiteral("Export CSV…"), this);
  export_->setObjectName(QStringLiteral("ExportCsvButton"));
  // Kept in a member so the file can be chosen other than by the dialog; an empty name means none
  // was chosen.
  chooseExportFile = [this] {
    return QFileDialog::getSaveFileName(this, QStringLiteral("Export CSV"),
                                        QStringLiteral("lerno-answers.csv"),
                                        QStringLiteral("CSV files (*.csv)"));
  };
  // exportCsv() reports what goes wrong through lerno::raise and is run inside lerno::guarded.
  connect(export_, &QPushButton::clicked, this, [this] { lerno::guarded([this] { exportCsv(); }); });

  auto* tables = new QVBoxLayout;
  tables->addWidget(confusions_, 1);
  tables->addWidget(sendingCaption);
  tables->addWidget(sending_, 1);
  auto* lower = new QHBoxLayout;
  lower->addLayout(tables, 1);
  lower->addWidget(progress_, 2);
  auto* bottom = new QHBoxLayout;
  bottom->addWidget(summary_, 1);
  bottom->addWidget(export_);
  auto* layout = new QVBoxLayout(content);
  layout->addWidget(characters_, 2);
  layout->addWidget(typingNote_);
  layout->addLayout(lower, 2);
  layout->addLayout(bottom);
  resize(1080, 740);
}

void StatisticsWindow::keyPressEvent(QKeyEvent* event) {
  // Escape alone closes the window; with a modifier, or any other key, the event goes on to
  // QMainWindow.
  if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier)
    close();
  else
    QMainWindow::keyPressEvent(event);
}

StatisticsWindow::~StatisticsWindow() {
  // The worker's thread captures this, so it is joined before the window goes.
  if (memoryWorker_.joinable())
    memoryWorker_.join();
}

void StatisticsWindow::refresh() {
  // Counted up first, so a result still coming from an earlier worker no longer matches and
  // showMemory() drops it.
  ++memoryRequest_;
  // The store source gives null when the record cannot be read: the tables are emptied and only
  // the message is shown.
  RecordStore* record = store_();
  if (!record) {
    figures_ = StatisticsData{};
    fill(figures_);
    summary_->setText(QStringLiteral("The learning record cannot be read."));
    return;
  }
  const std::int64_t now = wallClock_();
  figures_ = loadStatistics(*record, order_(), now);
  memoryPending_ = true;
  fill(figures_);
  startMemory(record->path(), now);
  // fill() has just set the summary, so the note is appended to it.
  summary_->setText(summary_->text() + QStringLiteral(" Working out recall and recognition…"));
}

void StatisticsWindow::startMemory(const QString& path, std::int64_t nowMs) {
  // Assigning to a std::thread that is still joinable ends the program, so the previous worker is
  // waited for first.
  if (memoryWorker_.joinable())
    memoryWorker_.join();
  // A connection of the thread's own, reading only: a damaged record is mended by the window's.
  memoryWorker_ = std::thread([this, path, nowMs, request = memoryRequest_] {
    std::optional<MemoryFigures> memory;
    RecordStore store(path, RecordStore::Access::ReadOnly);
    if (store.open())
      memory = loadMemoryFigures(store, nowMs);
    // Queued, so showMemory() runs on the window's thread, the one allowed to touch the tables;
    // request is the count when this worker started.
    QMetaObject::invokeMethod(
        this, [this, request, memory] { showMemory(request, memory); }, Qt::QueuedConnection);
  });
}

void StatisticsWindow::showMemory(int request, const std::optional<MemoryFigures>& memory) {
  if (request != memoryRequest_)
    return; // a later refresh has its own thread
  // The worker posted its result as its last step, so this join waits only for it to end.
  if (memoryWorker_.joinable())
    memoryWorker_.join();
  memoryPending_ = false;
  // Without them when the record could not be read: nothing left to wait for.
  addMemoryFigures(figures_, memory.value_or(MemoryFigures{}));
  fill(figures_);
}

void StatisticsWindow::finishMemory() {
  if (memoryWorker_.joinable())
    memoryWorker_.join();
  // Joining first makes sure the worker has queued its showMemory() call; sendPostedEvents() then
  // runs it at once, so the figures are in the tables when this returns.
  QCoreApplication::sendPostedEvents(this);
}

void StatisticsWindow::fill(const StatisticsData& figures) {
  const ColumnsHeld heldCharacters(characters_), heldConfusions(confusions_), heldSending(sending_);
  // Sorting is off while cells are set, or a sorted table could move a row as it is filled;
  // turning it back on sorts by the learner's column, if one was chosen.
  characters_->setSortingEnabled(false);
  characters_->setRowCount(static_cast<int>(figures.characters.size()));
  int answers = 0;
  for (int row = 0; row < static_cast<int>(figures.characters.size()); ++row) {
    const CharacterStats& c = figures.characters[static_cast<std::size_t>(row)];
    answers += c.answers;
    characters_->setItem(row, 0, text(shown(c.character)));
    characters_->setItem(row, 1, number(c.answers));
    characters_->setItem(row, 2, number(percent(c.recentAccuracy)));
    characters_->setItem(row, 3, number(percent(c.overallAccuracy)));
    characters_->setItem(row, 4, number(c.reaction.ms));
    characters_->setItem(row, 5, number(c.reaction.dits, 1));
    characters_->setItem(row, 6, text(trendName(c.trend)));
    // Placeholders in the four memory columns while the thread works; continue skips the figures
    // below.
    if (memoryPending_) {
      for (int column = RecallColumn; column < RecallColumn + 4; ++column)
        characters_->setItem(row, column, beingWorkedOut());
      continue;
    }
    characters_->setItem(row, RecallColumn, number(percent(c.memory.recall)));
    characters_->setItem(row, RecallColumn + 1,
                         text(c.memory.nextReview ? dayText(*c.memory.nextReview) : QString()));
    characters_->setItem(row, RecallColumn + 2, number(c.memory.recognitionMs));
    characters_->setItem(row, RecallColumn + 3, number(percent(c.memory.recallInNoise)));
  }
  characters_->setSortingEnabled(true);

  confusions_->setRowCount(static_cast<int>(figures.confusions.size()));
  for (int row = 0; row < static_cast<int>(figures.confusions.size()); ++row) {
    const Confusion& c = figures.confusions[static_cast<std::size_t>(row)];
    confusions_->setItem(row, 0, text(shown(c.sent)));
    confusions_->setItem(row, 1, text(shown(c.typed)));
    confusions_->setItem(row, 2, number(c.count));
  }
  sending_->setRowCount(static_cast<int>(figures.sending.size()));
  for (int row = 0; row < static_cast<int>(figures.sending.size()); ++row) {
    const SendingMistake& m = figures.sending[static_cast<std::size_t>(row)];
    sending_->setItem(row, 0, text(shown(m.character)));
    sending_->setItem(row, 1, number(m.sent));
    sending_->setItem(row, 2, number(m.wrong));
    // A null mostOftenAs means the character was not decoded at all.
    sending_->setItem(row, 3, text(m.mostOftenAs.isNull() ? QStringLiteral("missed") : shown(m.mostOftenAs)));
  }
  progress_->setDays(figures.days);
  // With a calibration its typing time is shown, else the default latency the recognition times
  // take away.
  typingNote_->setText(
      figures.typingLatencyMs
          ? QStringLiteral("Recognition times take away your typing time of %1 ms.")
                .arg(qRound(*figures.typingLatencyMs))
          : QStringLiteral("Recognition times take away %1 ms for the key press, the default until you "
                           "calibrate your typing: Practice > \"Calibrate Typing…\".")
                .arg(qRound(lerno::review::DefaultTypingLatencyMs)));
  // Summed over the character rows above: 0 asks for a drill, 1 takes the singular.
  summary_->setText(answers == 0   ? QStringLiteral("Nothing recorded yet: run a drill.")
                    : answers == 1 ? QStringLiteral("1 answer recorded.")
                                   : QStringLiteral("%1 answers recorded.").arg(answers));
}

void StatisticsWindow::exportCsv() {
  const QString fileName = chooseExportFile();
  if (fileName.isEmpty())
    return;
  RecordStore* record = store_();
  if (!record)
    lerno::raise(QStringLiteral("The learning record cannot be read."));
  // QSaveFile writes to a temporary file and puts it in place of fileName only at commit().
  QSaveFile file(fileName);
  if (!file.open(QIODevice::WriteOnly))
    lerno::raise(lerno::createFailedMessage(fileName));
  // The header, then one line per answer in the order made, each written as UTF-8.
  file.write(csvHeader().toUtf8());
  const bool read =
      record->forEachAnswer([&file](const AnswerRecord& a) { file.write(csvLine(a).toUtf8()); });
  if (!read)
    lerno::raise(QStringLiteral("The learning record cannot be read."));
  if (!file.commit())
    lerno::raise(lerno::createFailedMessage(fileName));
  summary_->setText(QStringLiteral("Answers written to %1.").arg(fileName));
}

namespace lerno::record {

void installStatistics(PracticeHost& host) {
  // The menu line opens a window built on the host's record: its reader as the store source, the
  // host's character order and the record's clock; the last function handed over refreshes the
  // window.
  OpenPracticeWindowOn(
      host, host.addMenuBarLine(QStringLiteral("&Statistics"), "StatisticsMenuItem"),
      [&host] {
        LearningRecord& record = host.record();
        return new StatisticsWindow([&record] { return record.reader(); }, [&host] { return host.characterOrder(); },
                                    [&record] { return record.wallClock(); }, &host.mainWindow());
      },
      Placement::Centred, [](QWidget& window) { static_cast<StatisticsWindow&>(window).refresh(); });
}

} // namespace lerno::record
