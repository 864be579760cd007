#pragma once
// The picture of a keyed word: the ideal marks of the word at the learner's own speed on top,
// the learner's marks under them on the same time scale, so that long dahs, clipped dits and
// cramped gaps show at a glance. Its accessible description states the figures.
#include "sending/SendingFeedback.h"

#include <QWidget>

namespace lerno {

class KeyingPicture : public QWidget {
  Q_OBJECT
public:
  explicit KeyingPicture(QWidget* parent = nullptr);

  void setWord(const WordFeedback& feedback);
  const std::vector<KeyedMark>& ideal() const { return ideal_; }
  const std::vector<KeyedMark>& learner() const { return learner_; }

  static constexpr int Margin = 60; // pixels left of the marks, for the row captions
  // Where the rows lie: the ideal above, the learner's below.
  QRect idealRow() const;
  QRect learnerRow() const;
  // The horizontal position of a sample time.
  int xOf(std::int64_t at) const;

  QSize sizeHint() const override { return {480, 90}; }

protected:
  void paintEvent(QPaintEvent* event) override;

private:
  std::vector<KeyedMark> ideal_;
  std::vector<KeyedMark> learner_;
  std::int64_t span_ = 1; // samples drawn across the width
};

} // namespace lerno
